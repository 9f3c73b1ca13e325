// Text controls and buttons: label, text, button (state images and colours), option
// (grouped selection) and check box.
#pragma once

#include "toolkit/control.h"

namespace DuiLib {

// Holds the format flags, font, colours and padding for drawing a control's text. Derived classes
// change the look by setting these fields in their constructor or by replacing a colour for the
// length of one paint call.
class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;

  void SetTextStyle(UINT uStyle);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextColor(DWORD c);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD c);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetFont(int index);
  int GetFont() const { return m_iFont; }
  RECT GetTextPadding() const;  // scaled
  void SetTextPadding(RECT rc);
  bool IsShowHtml() const { return m_bShowHtml; }
  void SetShowHtml(bool b) { m_bShowHtml = b; Invalidate(); }
  virtual bool GetAutoCalcWidth() const { return m_bAutoCalcWidth; }
  virtual void SetAutoCalcWidth(bool b) { m_bAutoCalcWidth = b; }
  void SetText(DuiStr text) override;

  SIZE EstimateSize(SIZE szAvailable) override;
  void SetAttribute(DuiStr name, DuiStr value) override;
  void PaintText(HDC hDC) override;

 protected:
  // DT_ format flags, used for both measuring and drawing. SetAttribute edits single bits, while
  // SetTextStyle replaces the whole set.
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  // 0 means not set and leads to a default colour, so fully transparent black cannot be chosen
  // here.
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
  // Stored unscaled; GetTextPadding converts it on each call, so the stored value need not change
  // with the scale.
  RECT m_rcTextPadding{};  // layout units
  bool m_bShowHtml = false;
  // Makes EstimateSize measure the text and SetText ask the parent for a new layout.
  bool m_bAutoCalcWidth = false;
};

// A label whose constructor replaces the centred single-line style with word wrapping, so its text
// starts at the top left of the padded rectangle.
class CTextUI : public CLabelUI {
 public:
  CTextUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
};

// A label that can be pressed. DoEvent keeps hover and press as state bits, and the paint
// overrides turn them into a look, falling back to the ordinary one where a state has no image or
// colour.
class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;

  // Raises "click" when visible and enabled.
  bool Activate() override;
  void SetEnabled(bool bEnable = true) override;
  void DoEvent(TEventUI& event) override;

  CDuiString GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(DuiStr s) { m_sNormalImage = CDuiString(s); Invalidate(); }
  CDuiString GetHotImage() const { return m_sHotImage; }
  void SetHotImage(DuiStr s) { m_sHotImage = CDuiString(s); Invalidate(); }
  CDuiString GetPushedImage() const { return m_sPushedImage; }
  void SetPushedImage(DuiStr s) { m_sPushedImage = CDuiString(s); Invalidate(); }
  CDuiString GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(DuiStr s) { m_sFocusedImage = CDuiString(s); Invalidate(); }
  CDuiString GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(DuiStr s) { m_sDisabledImage = CDuiString(s); Invalidate(); }
  CDuiString GetHotForeImage() const { return m_sHotForeImage; }
  void SetHotForeImage(DuiStr s) { m_sHotForeImage = CDuiString(s); Invalidate(); }
  // A horizontal strip of stateCount parts (normal, hot, pushed, disabled).
  void SetStateImage(DuiStr s) { m_sStateImage = CDuiString(s); m_sNormalImage.clear(); Invalidate(); }
  void SetStateCount(int n) { m_nStateCount = n; Invalidate(); }
  void SetHotBkColor(DWORD c) { m_dwHotBkColor = c; Invalidate(); }
  DWORD GetHotBkColor() const { return m_dwHotBkColor; }
  void SetPushedBkColor(DWORD c) { m_dwPushedBkColor = c; Invalidate(); }
  void SetDisabledBkColor(DWORD c) { m_dwDisabledBkColor = c; Invalidate(); }
  void SetHotTextColor(DWORD c) { m_dwHotTextColor = c; }
  DWORD GetHotTextColor() const { return m_dwHotTextColor; }
  void SetPushedTextColor(DWORD c) { m_dwPushedTextColor = c; }
  DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
  void SetFocusedTextColor(DWORD c) { m_dwFocusedTextColor = c; }
  bool IsContextMenuUsed() const { return m_bMenuUsed; }

  void SetAttribute(DuiStr name, DuiStr value) override;
  void PaintBkColor(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;
  // The border, and while the button holds the keyboard focus a ring inside its edge in
  // the focus border colour (the accent when none is set).
  void PaintBorder(HDC hDC) override;
  void PaintForeImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  // Fills the separate state images from the strip. PaintStatusImage calls it before reading them,
  // so a button given just a strip has an empty normal image until it is first painted.
  void CutStateImage();

  // An empty string means the state has no image of its own. Cutting a strip writes into these
  // same fields and replaces what was set for the states it covers.
  CDuiString m_sNormalImage, m_sHotImage, m_sPushedImage, m_sFocusedImage, m_sDisabledImage;
  CDuiString m_sHotForeImage, m_sPushedForeImage;
  CDuiString m_sStateImage;
  // Must be above 0 for the strip to be cut. Parts after the fourth are not shown but still count
  // when the part width is worked out: 400 pixels at 100 % with five parts gives 80 each.
  int m_nStateCount = 0;
  // 0 means that the state has no colour and the ordinary background is painted.
  DWORD m_dwHotBkColor = 0, m_dwPushedBkColor = 0, m_dwDisabledBkColor = 0;
  DWORD m_dwHotTextColor = 0, m_dwPushedTextColor = 0, m_dwFocusedTextColor = 0;
  bool m_bMenuUsed = false;
};

// A button that keeps a selected state. With a group name it acts like a radio button, and without
// one it toggles. The selected images and colours are tried before the button's own.
class COptionUI : public CButtonUI {
 public:
  COptionUI();
  ~COptionUI() override;
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;

  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  CDuiString GetGroup() const { return m_sGroupName; }
  void SetGroup(DuiStr group);
  bool IsSelected() const { return m_bSelected; }
  // Sets the selected state; "selectchanged" is raised only when bTriggerEvent is true
  // and the state changed. Selecting one option of a group deselects the others
  // (silently when bTriggerEvent is false).
  virtual void Selected(bool bSelected, bool bTriggerEvent = true);
  bool Activate() override;

  CDuiString GetSelectedImage() const { return m_sSelectedImage; }
  void SetSelectedImage(DuiStr s) { m_sSelectedImage = CDuiString(s); Invalidate(); }
  void SetSelectedHotImage(DuiStr s) { m_sSelectedHotImage = CDuiString(s); Invalidate(); }
  void SetSelectedTextColor(DWORD c) { m_dwSelectedTextColor = c; Invalidate(); }
  DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
  void SetSelectedBkColor(DWORD c) { m_dwSelectedBkColor = c; Invalidate(); }
  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
  void SetSelectedForeImage(DuiStr s) { m_sSelectedForeImage = CDuiString(s); Invalidate(); }

  void SetAttribute(DuiStr name, DuiStr value) override;
  void PaintBkColor(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintForeImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  // Changes together with UISTATE_SELECTED inside Selected. Writing it directly would skip that
  // bit, the rest of the group and the repaint.
  bool m_bSelected = false;
  // Also the key to the manager's member list, so it must change through SetGroup, which keeps
  // that list in step.
  CDuiString m_sGroupName;
  CDuiString m_sSelectedImage, m_sSelectedHotImage, m_sSelectedPushedImage, m_sSelectedForeImage;
  // 0 leaves the choice to the button's state colours.
  DWORD m_dwSelectedBkColor = 0;
  DWORD m_dwSelectedTextColor = 0;
};

// An option that toggles on click (no group).
class CCheckBoxUI : public COptionUI {
 public:
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  // Silent by default, unlike Selected, so code can set the state without setting off its own
  // "selectchanged" handling.
  void SetCheck(bool bCheck, bool bTriggerEvent = false) { Selected(bCheck, bTriggerEvent); }
  bool GetCheck() const { return IsSelected(); }
};

}  // namespace DuiLib
