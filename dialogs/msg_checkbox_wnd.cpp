/*
 * Asks the user to pick one of two options and returns the choice as the modal result.
 * ShowMsgCheckBoxWnd fills in the texts once the window exists; SetOptionTexts also binds the
 * option controls that OnClick later reads.
 */
#include "dialogs/msg_checkbox_wnd.h"

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "platform/wstr.h"
#include "toolkit/label.h"

using namespace DuiLib;

LPCTSTR CMsgCheckBoxWnd::GetWindowClassName() const { return u"MsgCheckBoxWnd"; }
CDuiString CMsgCheckBoxWnd::GetSkinFile() { return u"XML_CHECKBOX_MSG"; }

void CMsgCheckBoxWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMsgCheckBoxWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  mCloseBtn = m_pm.FindControl(u"closebtn");
}

void CMsgCheckBoxWnd::SetMessageTitle(DuiStr title) {
  if (title.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageTitle")) c->SetText(title);
}

void CMsgCheckBoxWnd::SetMessageText(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageText")) {
    c->SetText(text);
    c->NeedUpdate();
  }
}

void CMsgCheckBoxWnd::SetOptionTexts(DuiStr first, DuiStr second) {
  // Both texts are needed, since one missing text leaves both options unbound and the layout's
  // captions in place.
  if (first.empty() || second.empty()) return;
  mFirst = dynamic_cast<COptionUI*>(m_pm.FindControl(u"check_box_0"));
  mSecond = dynamic_cast<COptionUI*>(m_pm.FindControl(u"check_box_1"));
  if (mFirst) mFirst->SetText(first);
  if (mSecond) mSecond->SetText(second);
}

void CMsgCheckBoxWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.pSender == mCloseBtn) {
    Close(0);
    return;
  }
  const CDuiString name = msg.pSender->GetName();
  if (wstr::EqualsNoCase(name, u"confirm_btn")) {
    // With neither option selected nothing closes, so the box waits for a choice. The first option
    // is tested first and wins.
    if (mFirst && mFirst->IsSelected()) Close(1);
    else if (mSecond && mSecond->IsSelected()) Close(2);
  } else if (wstr::EqualsNoCase(name, u"cancel_btn")) {
    Close(0);
  }
}

int ShowMsgCheckBoxWnd(HWND parent, const char16_t* title, const char16_t* text, const char16_t* first,
                       const char16_t* second) {
  auto* box = new CMsgCheckBoxWnd();
  // Null texts become empty ones, which the setters skip. The callback refers to these copies, so
  // they have to live until Run returns.
  const CDuiString t = title ? title : u"", m = text ? text : u"", a = first ? first : u"", b = second ? second : u"";
  return dialog_frame::Run(box, parent, u"msgcheckboxwnd", [&] {
    box->SetMessageTitle(t);
    box->SetMessageText(m);
    box->SetOptionTexts(a, b);
  });
}
