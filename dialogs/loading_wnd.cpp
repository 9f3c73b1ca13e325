/*
 * Runs a modal notice that either its opener or the user can close. The title and text setters
 * look up their controls in the built layout, so they need an existing window; the `opened`
 * callback, which runs before the modal loop, is a place where they work.
 */
#include "dialogs/loading_wnd.h"

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"

using namespace DuiLib;

LPCTSTR CLoadingWnd::GetWindowClassName() const { return u"LoadingWnd"; }

void CLoadingWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

CDuiString CLoadingWnd::GetSkinFile() { return u"XML_LOADING"; }

void CLoadingWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  m_pCloseBtn = m_pm.FindControl(u"closebtn");
}

void CLoadingWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.pSender == m_pCloseBtn) {
    Close(0);
    return;
  }
  // A negative result leaves the box open; zero or more becomes the result of the modal run.
  const int result = dialog_frame::ResultForButton(msg.pSender->GetName());
  if (result >= 0) Close(static_cast<UINT>(result));
}

void CLoadingWnd::SetMessageTitle(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageTitle")) c->SetText(text);
}

void CLoadingWnd::SetMessageText(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageText")) c->SetText(text);
}

int ShowLoadingWnd(HWND parent, CLoadingWnd* box, const std::function<void()>& opened) {
  if (box == nullptr) return 0;
  return dialog_frame::Run(box, parent, kLoadingWndName, opened);
}
