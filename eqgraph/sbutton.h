// A push button with a selected state that only the program sets: a click raises "click"
// and never changes the selection. While selected it paints with its own background,
// images (or parts cut from a strip), fore image, text colours and font.
#pragma once

#include "toolkit/label.h"

namespace DuiLib {

class CSButtonUI : public CButtonUI {
 public:
  CSButtonUI();
  ~CSButtonUI() override;
  static CControlUI* CreateInstance();

  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  // Raises "click" when visible and enabled; the selection stays as it is.
  bool Activate() override;
  // Disabling keeps only the selected look (no hot or pushed).
  void SetEnabled(bool bEnable = true) override;
  void SetAttribute(DuiStr name, DuiStr value) override;
  void PaintBkColor(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintForeImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

  virtual CDuiString GetSelectedStateImage() const { return m_sSelectedStateImage; }
  // A horizontal strip of selectedstatecount parts: selected, hot, pushed.
  virtual void SetSelectedStateImage(DuiStr image);
  // Stores the flag and the selected state bit, repaints; raises nothing.
  virtual void SetSelected(bool bSelected);
  bool IsSelected() const { return m_bSelected; }

  int GetSelectedFont() const { return m_iSelectedFont; }
  void SetSelectedFont(int index) { m_iSelectedFont = index; Invalidate(); }
  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
  void SetSelectedBkColor(DWORD c) { m_dwSelectedBkColor = c; }
  DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
  void SetSelectedTextColor(DWORD c) { m_dwSelectedTextColor = c; }
  DWORD GetSelectedHotTextColor() const { return m_dwSelectedHotTextColor; }
  void SetSelectedHotTextColor(DWORD c) { m_dwSelectedHotTextColor = c; Invalidate(); }
  CDuiString GetSelectedImage() const { return m_sSelectedImage; }
  void SetSelectedImage(DuiStr s) { m_sSelectedImage = CDuiString(s); Invalidate(); }
  CDuiString GetSelectedHotImage() const { return m_sSelectedHotImage; }
  void SetSelectedHotImage(DuiStr s) { m_sSelectedHotImage = CDuiString(s); Invalidate(); }
  CDuiString GetSelectedPushedImage() const { return m_sSelectedPushedImage; }
  void SetSelectedPushedImage(DuiStr s) { m_sSelectedPushedImage = CDuiString(s); Invalidate(); }
  CDuiString GetSelectedForeImage() const { return m_sSelectedForeImage; }
  void SetSelectedForeImage(DuiStr s) { m_sSelectedForeImage = CDuiString(s); Invalidate(); }
  int GetSelectedStateCount() const { return m_nSelectedStateCount; }
  void SetSelectedStateCount(int n) { m_nSelectedStateCount = n; Invalidate(); }

 protected:
  // Cuts the strip into the selected, hot and pushed images once, while no selected image
  // is set.
  void CutSelectedStrip();

  bool m_bSelected = false;
  int m_iSelectedFont = -1;
  DWORD m_dwSelectedBkColor = 0;
  DWORD m_dwSelectedTextColor = 0;
  DWORD m_dwSelectedHotTextColor = 0;
  CDuiString m_sSelectedImage;
  CDuiString m_sSelectedHotImage;
  CDuiString m_sSelectedPushedImage;
  CDuiString m_sSelectedForeImage;
  int m_nSelectedStateCount = 0;
  CDuiString m_sSelectedStateImage;
};

}  // namespace DuiLib
