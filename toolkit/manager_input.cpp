// The paint manager's routing of window input to controls: mouse, wheel, keys.
#include <QWidget>
#include <algorithm>

#include "platform/systime.h"
#include "toolkit/manager.h"
#include "toolkit/window_internal.h"

namespace DuiLib {

// ---------------------------------------------------------------- input

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // The loop runs over a copy, so a filter that adds or removes filters while handling the message
  // can't invalidate the iteration. The first filter to set handled ends the chain, and lRes is
  // written only then.
  std::vector<IMessageFilterUI*> list = m_filters;
  for (IMessageFilterUI* f : list) {
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

namespace {
// The casts to short keep the sign: a low word of 0xFFF6 becomes -10, not 65526. During a captured
// drag the pointer can be left of or above the window, so negative coordinates must survive.
POINT PointFromLParam(LPARAM lp) {
  return POINT{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))),
               static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp)))};
}
}  // namespace

// Sends the leave event before the enter event. m_pEventHover is switched before either goes out,
// so a handler that reads it sees the new control. A control of another manager counts as no
// hover.
void CPaintManagerUI::UpdateHot(POINT pt) {
  CControlUI* hover = FindControl(pt);
  if (hover && hover->GetManager() != this) hover = nullptr;
  if (hover != m_pEventHover) {
    CControlUI* old = m_pEventHover;
    m_pEventHover = hover;
    if (old && m_controls.count(old)) {
      TEventUI ev;
      ev.Type = UIEVENT_MOUSELEAVE;
      ev.pSender = old;
      ev.ptMouse = pt;
      ev.dwTimestamp = GetTickCount();
      old->Event(ev);
    }
    if (m_pHost) {
      CDuiString tip = hover ? hover->GetToolTip() : CDuiString();
      m_pHost->setToolTip(QString::fromUtf16(tip.data(), static_cast<qsizetype>(tip.size())));
    }
    // The leave handler may have removed controls, so the new one is looked up again before it
    // gets its event.
    if (hover && m_controls.count(hover)) {
      TEventUI ev;
      ev.Type = UIEVENT_MOUSEENTER;
      ev.pSender = hover;
      ev.ptMouse = pt;
      ev.dwTimestamp = GetTickCount();
      hover->Event(ev);
    }
  }
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  lRes = 0;
  auto send = [&](CControlUI* c, int type, POINT pt, WPARAM wp, LPARAM lp) {
    // Handlers can remove controls between two sends, so each send checks that the target is still
    // registered and otherwise drops the event.
    if (!c || !m_controls.count(c)) return;
    TEventUI ev;
    ev.Type = type;
    ev.pSender = c;
    ev.ptMouse = pt;
    ev.wParam = wp;
    ev.lParam = lp;
    ev.dwTimestamp = GetTickCount();
    ev.wKeyState = static_cast<WORD>(wp);
    c->Event(ev);
  };
  switch (uMsg) {
    case WM_DUI_ASYNCNOTIFY:
      FlushAsyncNotify();
      return true;
    case WM_SIZE:
      m_bUpdateNeeded = true;
      if (m_pRoot) m_pRoot->NeedUpdate();
      Invalidate();
      return false;
    case WM_MOUSEMOVE: {
      POINT pt = PointFromLParam(lParam);
      m_ptLastMousePos = pt;
      // While a press is captured, moves go to the pressed control even outside its bounds, and
      // the hover stays frozen until the button is released.
      if (m_pEventClick && m_bMouseCapture) {
        send(m_pEventClick, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
        return true;
      }
      UpdateHot(pt);
      if (m_pEventHover) {
        if (m_pEventHover->GetControlFlags() & UIFLAG_SETCURSOR) send(m_pEventHover, UIEVENT_SETCURSOR, pt, wParam, lParam);
        else SetCursor(UiCursor::Arrow);
        send(m_pEventHover, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
      } else {
        SetCursor(UiCursor::Arrow);
      }
      return true;
    }
    case WM_MOUSELEAVE: {
      // The captured control still gets the moves, so leaving the window must not end the hover in
      // mid-drag.
      if (m_bMouseCapture) return true;
      CControlUI* old = m_pEventHover;
      m_pEventHover = nullptr;
      send(old, UIEVENT_MOUSELEAVE, m_ptLastMousePos, 0, 0);
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt = PointFromLParam(lParam);
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this) return false;
      m_pEventClick = c;
      m_bPointerFocus = true;
      c->SetFocus();
      // SetFocus can run handlers that remove the control. The click then counts as used, but no
      // capture is taken for a control that is gone.
      if (!m_controls.count(c)) return true;
      SetCapture();
      send(c, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt, wParam, lParam);
      return true;
    }
    case WM_LBUTTONUP: {
      POINT pt = PointFromLParam(lParam);
      m_ptLastMousePos = pt;
      CControlUI* c = m_pEventClick;
      // The press is cleared and the capture released before the event goes out, so the button-up
      // handler runs with no drag in progress.
      m_pEventClick = nullptr;
      ReleaseCapture();
      if (!c) return false;
      send(c, UIEVENT_BUTTONUP, pt, wParam, lParam);
      // Moves during the drag skipped the hover update, so it is caught up here with the release
      // point.
      UpdateHot(pt);
      return true;
    }
    case WM_RBUTTONDOWN: {
      POINT pt = PointFromLParam(lParam);
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this) return false;
      m_bPointerFocus = true;
      c->SetFocus();
      send(c, UIEVENT_RBUTTONDOWN, pt, wParam, lParam);
      m_pEventKey = c;
      return true;
    }
    case WM_RBUTTONUP: {
      POINT pt = PointFromLParam(lParam);
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this) return false;
      send(c, UIEVENT_RBUTTONUP, pt, wParam, lParam);
      send(c, UIEVENT_CONTEXTMENU, pt, wParam, lParam);
      return true;
    }
    case WM_MOUSEWHEEL: {
      POINT pt = PointFromLParam(lParam);
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this) return false;
      int delta = static_cast<short>(HIWORD(wParam));
      // Only the direction is passed on: deltas of 120 and 360 both become a single SB_LINEUP in
      // the low word of wParam.
      WPARAM code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
      send(c, UIEVENT_SCROLLWHEEL, pt, static_cast<WPARAM>(MAKELPARAM(static_cast<WORD>(code), 0)), lParam);
      return true;
    }
    case WM_KEYDOWN: {
      if (m_bPointerFocus && m_pFocus) m_pFocus->Invalidate();  // its focus mark shows again
      m_bPointerFocus = false;
      if (wParam == VK_TAB) {
        // Tab moves the focus between controls and never reaches the focused one. The argument is
        // true without the shift flag and false with it.
        SetNextTabControl((lParam & kKeyShiftFlag) == 0);
        return true;
      }
      if (!m_pFocus) return false;
      TEventUI ev;
      ev.Type = UIEVENT_KEYDOWN;
      ev.pSender = m_pFocus;
      ev.chKey = static_cast<char16_t>(wParam);
      ev.wParam = wParam;
      ev.lParam = lParam;
      ev.ptMouse = m_ptLastMousePos;
      ev.dwTimestamp = GetTickCount();
      m_pEventKey = m_pFocus;
      m_pFocus->Event(ev);
      return true;
    }
    case WM_KEYUP:
    case WM_CHAR: {
      if (!m_pFocus) return false;
      TEventUI ev;
      ev.Type = uMsg == WM_CHAR ? UIEVENT_CHAR : UIEVENT_KEYUP;
      ev.pSender = m_pFocus;
      ev.chKey = static_cast<char16_t>(wParam);
      ev.wParam = wParam;
      ev.lParam = lParam;
      ev.dwTimestamp = GetTickCount();
      m_pFocus->Event(ev);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace DuiLib
