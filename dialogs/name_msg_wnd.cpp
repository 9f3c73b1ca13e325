/*
 * Edits a scene name in the caller's fixed buffer. InitWindow shows the current name, and only
 * Confirm writes a new one, whether it is reached by Return or by the button; other ways of
 * closing leave the buffer alone.
 */
#include "dialogs/name_msg_wnd.h"

#include <cstring>

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"

using namespace DuiLib;

LPCTSTR CNameMsgWnd::GetWindowClassName() const { return u"NameMsgWnd"; }

void CNameMsgWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

CDuiString CNameMsgWnd::GetSkinFile() { return u"XML_MSG_NAME"; }

void CNameMsgWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  m_pCloseBtn = m_pm.FindControl(u"closebtn");
  m_pNameEdit = static_cast<CEditUI*>(m_pm.FindControl(u"name_edt"));
  if (m_pNameEdit && m_pName) {
    // The slot may hold 8 units without a terminator.
    m_pNameEdit->SetText(std::u16string(*m_pName, wstr::Len(*m_pName, eqmodel::kSceneNameUnits)));
  }
}

LRESULT CNameMsgWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The keyboard focus goes to the name once the box is on screen, so its line editor
  // opens where the edit stands.
  if (uMsg == WM_SHOWWINDOW && wParam && m_pNameEdit) {
    // The base class handles the message first, then the layout is updated, so that the edit has
    // its final position when it gets the focus.
    const LRESULT r = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    m_pm.UpdateLayout();
    m_pm.SetFocus(m_pNameEdit);
    return r;
  }
  // Typing anywhere in the box goes to the name.
  if (uMsg == WM_KEYDOWN && m_pNameEdit && !m_pNameEdit->IsFocused()) m_pm.SetFocus(m_pNameEdit);
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CNameMsgWnd::Notify(TNotifyUI& msg) {
  // Return ends here and is not passed on, as Confirm already closes the box.
  if (msg.sType == DUI_MSGTYPE_RETURN && msg.pSender == m_pNameEdit) {
    Confirm();
    return;
  }
  WindowImplBase::Notify(msg);
}

void CNameMsgWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.pSender == m_pCloseBtn) {
    Close(0);
    return;
  }
  const int result = dialog_frame::ResultForButton(msg.pSender->GetName());
  // Result 1 must go through Confirm, or the box would close without storing the name.
  if (result == 1) Confirm();
  else if (result >= 0) Close(static_cast<UINT>(result));
}

void CNameMsgWnd::Confirm() {
  if (m_pName && m_pNameEdit) {
    const std::u16string text = m_pNameEdit->GetText();
    const size_t units = wstr::WideCutLength(text, eqmodel::kSceneNameUnits);
    // Clearing all 8 units first ends a shorter name with zeros: "Hall" fills four units and
    // leaves four at zero. A full name of 8 has no terminator.
    std::memset(*m_pName, 0, sizeof *m_pName);
    std::memcpy(*m_pName, text.data(), units * sizeof(char16_t));
  }
  Close(1);
}

void CNameMsgWnd::SetMessageTitle(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageTitle")) c->SetText(text);
}

void CNameMsgWnd::SetMessageText(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageText")) c->SetText(text);
}

// Unlike the title and text setters, this one also applies empty texts, which would blank a
// button.
void CNameMsgWnd::SetButtonTexts(DuiStr confirm, DuiStr cancel) {
  if (CControlUI* c = m_pm.FindControl(u"confirm_btn")) c->SetText(confirm);
  if (CControlUI* c = m_pm.FindControl(u"cancel_btn")) c->SetText(cancel);
}

int ShowNameMsgWnd(HWND parent, char16_t (&name)[eqmodel::kSceneNameUnits]) {
  auto* box = new CNameMsgWnd();
  // The buffer is set before Run, because InitWindow reads it while the window is created.
  box->SetNameBuffer(&name);
  return dialog_frame::Run(box, parent, kNameMsgWndName);
}
