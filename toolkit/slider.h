// Progress bar and slider. The slider's thumb geometry, point mapping and press,
// release, step, move and wheel rules are the stepping rules the program relies on.
#pragma once

#include "toolkit/label.h"

namespace DuiLib {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;

  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool b = true);
  bool IsStretchForeImage() const { return m_bStretchForeImage; }
  void SetStretchForeImage(bool b = true) { m_bStretchForeImage = b; Invalidate(); }
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int n);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int n);
  int GetValue() const { return m_nValue; }
  // Ignored when equal to the current value or outside [min, max]; otherwise stores,
  // invalidates and refreshes the text.
  virtual void SetValue(int n);
  bool IsShowText() const { return m_bShowText; }
  void SetShowText(bool b) { m_bShowText = b; UpdateText(); }
  // With show-text on, the text becomes the value in percent of the range.
  virtual void UpdateText();
  DWORD GetForeColor() const { return m_dwForeColor; }
  void SetForeColor(DWORD c) { m_dwForeColor = c; Invalidate(); }

  void SetAttribute(DuiStr name, DuiStr value) override;
  void PaintForeColor(HDC hDC) override;
  void PaintForeImage(HDC hDC) override;

 protected:
  // Stores without the range and equality rules (for subclasses that checked already).
  void StoreValue(int n) { m_nValue = n; }

  bool m_bHorizontal = true;
  bool m_bStretchForeImage = true;
  bool m_bShowText = false;
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
};

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;

  void SetEnabled(bool bEnable = true) override;
  int GetChangeStep() const { return m_nStep; }
  void SetChangeStep(int step) { m_nStep = step; }
  SIZE GetThumbSize() const { return m_szThumb; }  // layout units
  void SetThumbSize(SIZE sz) { m_szThumb = sz; Invalidate(); }
  bool IsSendMove() const { return m_bSendMove; }
  void SetSendMove(bool b) { m_bSendMove = b; }
  // Ignored while the thumb is held.
  void SetValue(int n) override;
  // Thumb rectangle in window coordinates.
  RECT GetThumbRect() const;
  // The value a point maps to.
  int ValueFromPoint(POINT pt) const;
  void SetThumbImage(DuiStr s) { m_sThumbImage = CDuiString(s); Invalidate(); }
  void SetThumbHotImage(DuiStr s) { m_sThumbHotImage = CDuiString(s); Invalidate(); }
  void SetThumbPushedImage(DuiStr s) { m_sThumbPushedImage = CDuiString(s); Invalidate(); }
  void SetThumbColor(DWORD c) { m_dwThumbColor = c; Invalidate(); }

  void DoEvent(TEventUI& event) override;
  void SetAttribute(DuiStr name, DuiStr value) override;
  void PaintForeColor(HDC hDC) override;
  // The thumb is painted after the fill (in PaintForeImage), so that it stands over it.
  void PaintStatusImage(HDC hDC) override;
  void PaintForeImage(HDC hDC) override;

 protected:
  void PaintThumb(HDC hDC);
  void ChangeTo(int v);  // stores, raises "valuechanged", invalidates when v is new and in range

  int m_nStep = 1;
  SIZE m_szThumb{10, 10};
  bool m_bSendMove = false;
  DWORD m_dwThumbColor = 0;
  CDuiString m_sThumbImage, m_sThumbHotImage, m_sThumbPushedImage;
};

}  // namespace DuiLib
