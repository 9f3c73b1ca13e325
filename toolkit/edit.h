// The edit box: drawn as a label until it takes the focus, then a QLineEdit is placed
// over it for typing (selection, clipboard and input methods come from Qt). The mouse
// wheel and the arrow keys do not change the text: they raise stepping notifications
// that the owner interprets ("valuechangedup", "valuechangeddown", "valuechangedleft",
// "valuechangedright"); Return raises "return".
#pragma once

#include <memory>

#include "toolkit/label.h"

class QWidget;

namespace DuiLib {

class CEditLine;  // the QLineEdit overlay (internal)

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  ~CEditUI() override;
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;

  void SetEnabled(bool bEnable = true) override;
  void SetText(DuiStr text) override;
  void SetMaxChar(UINT uMax);
  UINT GetMaxChar() const { return m_uMaxChar; }
  void SetReadOnly(bool bReadOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetPasswordMode(bool b) { m_bPasswordMode = b; Invalidate(); }
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetNumberOnly(bool b) { m_bNumberOnly = b; }
  // Selection of the open line edit (or remembered for when it opens); (0, -1) is all.
  void SetSel(long nStartChar, long nEndChar);
  void SetSelAll() { SetSel(0, -1); }
  void SetNativeEditBkColor(DWORD c) { m_dwEditBkColor = c; }
  void SetNativeEditTextColor(DWORD c) { m_dwEditTextColor = c; }
  void SetTipValue(DuiStr s) { m_sTipValue = CDuiString(s); Invalidate(); }
  void SetTipValueColor(DWORD c) { m_dwTipValueColor = c; }
  bool IsEditing() const;
  // Caret position of the open line edit, -1 when closed.
  int GetCaretPos() const;

  // The key handler of the open line edit: true when the key was consumed.
  bool HandleEditKey(WPARAM vk);
  // Called by the overlay when its text changed or it lost the focus.
  void OnEditTextChanged(const CDuiString& text);
  void OnEditFocusLost();

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(DuiStr name, DuiStr value) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 private:
  void OpenEditor();
  void CloseEditor();
  void PlaceLine(QWidget* line, const RECT& rc) const;

  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  bool m_bNumberOnly = false;
  DWORD m_dwEditBkColor = 0;  // 0: the control's bkcolor, else white
  DWORD m_dwEditTextColor = 0;
  CDuiString m_sTipValue;
  DWORD m_dwTipValueColor = 0xFFBAC0C5;
  CDuiString m_sNormalImage, m_sHotImage, m_sFocusedImage, m_sDisabledImage;
  long m_selStart = 0, m_selEnd = -1;
  struct EditState;
  std::unique_ptr<EditState> m_edit;  // the open line edit, if any
};

}  // namespace DuiLib
