/*
 * Fills and runs a modal message box. Both launchers go through RunBox, which creates the window
 * and hands dialog_frame::Run a callback that sets the texts and, for ShowMsgWndEx, the buttons. A
 * click then closes the window with a result code, and the window frees itself on its final
 * message.
 */
#include "app/shell/msg_wnd.h"

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"

using namespace DuiLib;

CMsgWnd::CMsgWnd() = default;  // the base's message map sends "click" to OnClick

DuiLib::LPCTSTR CMsgWnd::GetWindowClassName() const { return u"MsgWnd"; }

void CMsgWnd::OnFinalMessage(HWND hWnd) {
  // The base goes first because the object is gone after the delete; the box must therefore come
  // from new, as in RunBox.
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

CDuiString CMsgWnd::GetSkinFile() { return u"XML_MSG"; }

void CMsgWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  m_pCloseBtn = m_pm.FindControl(u"closebtn");
}

void CMsgWnd::OnClick(TNotifyUI& msg) {
  // The close button is matched by pointer and gives 0; other senders are looked up by name, and a
  // negative result leaves the box open.
  if (msg.pSender && msg.pSender == m_pCloseBtn) {
    Close(0);
    return;
  }
  const int result = msg.pSender ? dialog_frame::ResultForButton(msg.pSender->GetName()) : -1;
  if (result >= 0) Close(static_cast<UINT>(result));
}

LRESULT CMsgWnd::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT CMsgWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

void CMsgWnd::SetTitle(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageTitle")) c->SetText(text);
}

void CMsgWnd::SetMsg(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageText")) c->SetText(text);
}

void CMsgWnd::SetButtons(const char16_t* const captions[3], int count) {
  // A null array or entry gives a blank caption. With count 1 only captions[0] is read.
  auto caption = [&](int i) { return DuiStr(captions && captions[i] ? captions[i] : u""); };
  if (CControlUI* c = m_pm.FindControl(u"confirm_btn")) c->SetText(caption(0));
  if (CControlUI* c = m_pm.FindControl(u"cancel_btn")) {
    if (count < 2) c->SetVisible(false);
    else c->SetText(caption(1));
  }
  if (count >= 3) {
    if (CControlUI* c = m_pm.FindControl(u"third_btn")) {
      c->SetText(caption(2));
      c->SetVisible(true);
    }
  }
}

namespace {

int RunBox(HWND hParent, const char16_t* title, const char16_t* text, const char16_t* const* captions, int count,
           bool setButtons) {
  auto* box = new CMsgWnd();
  // Null becomes an empty string, which SetTitle and SetMsg skip, so the layout's own wording
  // stays.
  const CDuiString t = title ? title : u"";
  const CDuiString m = text ? text : u"";
  return dialog_frame::Run(box, hParent, kMsgWndName, [&] {
    box->SetTitle(t);
    box->SetMsg(m);
    if (setButtons) box->SetButtons(captions, count);
  });
}

}  // namespace

int ShowMsgWnd(HWND hParent, const char16_t* title, const char16_t* text) {
  // Without SetButtons the layout's captions and button visibility stay as they are.
  return RunBox(hParent, title, text, nullptr, 0, false);
}

int ShowMsgWndEx(HWND hParent, const char16_t* title, const char16_t* text, const char16_t* const captions[3],
                 int count) {
  return RunBox(hParent, title, text, captions, count, true);
}
