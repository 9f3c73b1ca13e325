/*
 * Keeps an attached native window laid over this control. Attach and each position or visibility
 * setter end in Reposition, which copies the control's rectangle and visibility to the window.
 * Detach hands the handle back and leaves the window as it stands.
 */
#include "eqgraph/wnd_ui.h"

#include "toolkit/manager.h"
#include "toolkit/window.h"

using namespace DuiLib;

CWndUI::CWndUI() = default;
CWndUI::~CWndUI() = default;
CControlUI* CWndUI::CreateInstance() { return new CWndUI; }
LPCTSTR CWndUI::GetClass() const { return u"Wnd"; }

void CWndUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  Reposition();
}

void CWndUI::SetVisible(bool bVisible) {
  CControlUI::SetVisible(bVisible);
  Reposition();
}

void CWndUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  Reposition();
}

void CWndUI::Attach(HWND hWnd) {
  m_hWnd = hWnd;
  Reposition();
}

HWND CWndUI::Detach() {
  HWND h = m_hWnd;
  m_hWnd = nullptr;
  return h;
}

void CWndUI::Reposition() {
  CWindowWnd* native = m_hWnd ? CWindowWnd::FromHandle(m_hWnd) : nullptr;
  // Nothing moves until a window is attached and the control belongs to a manager with a host
  // window; the next SetPos or visibility call catches up.
  if (!native || !m_pManager || !m_pManager->GetWindow()) return;
  // Every window of the toolkit is a top-level window, so the control's rectangle is
  // carried to screen coordinates through the host window.
  POINT origin = m_pManager->GetWindow()->ClientToScreen(POINT{m_rcItem.left, m_rcItem.top});
  native->SetWindowPos(origin.x, origin.y, m_rcItem.right - m_rcItem.left, m_rcItem.bottom - m_rcItem.top);
  native->ShowWindow(IsVisible(), false);
}
