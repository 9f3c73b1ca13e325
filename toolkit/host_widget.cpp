#include "toolkit/host_widget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include "toolkit/manager.h"
#include "toolkit/stock_theme.h"
#include "toolkit/window.h"

namespace DuiLib {

HostWidget::HostWidget(CWindowWnd* wnd) : wnd_(wnd) {
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The tips shown over the program's windows take the skin's colours.
  UseSkinToolTipColours();
}

HostWidget::~HostWidget() = default;

LRESULT HostWidget::Deliver(UINT msg, WPARAM wp, LPARAM lp) {
  if (!wnd_) return 0;
  return wnd_->DeliverMessage(msg, wp, lp);
}

namespace {
// Going through short keeps negative coordinates, which occur when a drag leaves the widget: x =
// -5 is stored as 0xFFFB and reads back as -5 when taken as a signed 16-bit value.
LPARAM PosParam(const QPointF& p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x())), static_cast<WORD>(static_cast<short>(p.y())));
}
WPARAM KeyState(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM s = 0;
  if (b & Qt::LeftButton) s |= 0x0001;
  if (b & Qt::RightButton) s |= 0x0002;
  if (m & Qt::ShiftModifier) s |= 0x0004;
  if (m & Qt::ControlModifier) s |= 0x0008;
  if (b & Qt::MiddleButton) s |= 0x0010;
  return s;
}
}  // namespace

void HostWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (!wnd_ || !pm_) {
    p.fillRect(e->rect(), Qt::black);
    return;
  }
  pm_->PaintRegion(&p, e->region());
}

void HostWidget::mousePressEvent(QMouseEvent* e) {
  WPARAM ks = KeyState(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton) Deliver(WM_LBUTTONDOWN, ks, PosParam(e->position()));
  else if (e->button() == Qt::RightButton) Deliver(WM_RBUTTONDOWN, ks, PosParam(e->position()));
}

void HostWidget::mouseReleaseEvent(QMouseEvent* e) {
  // On release, buttons() holds the buttons still down, so the released one is missing from the
  // key state; button() tells which one it was.
  WPARAM ks = KeyState(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton) Deliver(WM_LBUTTONUP, ks, PosParam(e->position()));
  else if (e->button() == Qt::RightButton) Deliver(WM_RBUTTONUP, ks, PosParam(e->position()));
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  WPARAM ks = KeyState(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton) Deliver(WM_LBUTTONDBLCLK, ks, PosParam(e->position()));
}

void HostWidget::mouseMoveEvent(QMouseEvent* e) {
  Deliver(WM_MOUSEMOVE, KeyState(e->buttons(), e->modifiers()), PosParam(e->position()));
}

void HostWidget::wheelEvent(QWheelEvent* e) {
  // One step per 120 of angle (a classic notch): high-resolution wheels and touchpads send
  // many small deltas for one notch. A turn the other way drops what was gathered.
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  // The test for zero matters because an empty remainder has no direction. With 100 gathered, a
  // delta of -30 restarts the count at -30 instead of leaving 70.
  if ((delta > 0) != (wheelRest_ > 0) && wheelRest_ != 0) wheelRest_ = 0;
  wheelRest_ += delta;
  const WORD keys = static_cast<WORD>(KeyState(e->buttons(), e->modifiers()));
  const LPARAM pos = PosParam(e->position());
  // Three deltas of 50 give one step and leave 30; a single delta of 240 gives two steps. wnd_ is
  // tested again on every round because a handler may detach the window.
  while (wnd_ && (wheelRest_ >= 120 || wheelRest_ <= -120)) {
    const short step = wheelRest_ > 0 ? 120 : -120;
    wheelRest_ -= step;
    Deliver(WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(keys, static_cast<WORD>(step))), pos);
  }
}

void HostWidget::keyPressEvent(QKeyEvent* e) {
  // Alt+F4 takes the same system Close command as the close button and produces no key message.
  if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
    Deliver(WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  WPARAM vk = QtKeyToVk(e->key());
  LPARAM lp = 1;
  // Qt reports Shift+Tab as Backtab, which maps to VK_TAB, so the shift flag is what tells
  // backward from forward.
  if ((e->modifiers() & Qt::ShiftModifier) || e->key() == Qt::Key_Backtab) lp |= kKeyShiftFlag;
  if (vk) Deliver(WM_KEYDOWN, vk, lp);
  const QString t = e->text();
  // Control characters are left out, so Return, Tab and Backspace arrive as key messages alone. A
  // character outside the basic plane is sent as two messages, one for each UTF-16 unit.
  for (QChar c : t)
    if (c.unicode() >= 0x20 && c.unicode() != 0x7F) Deliver(WM_CHAR, c.unicode(), 1);
}

void HostWidget::keyReleaseEvent(QKeyEvent* e) {
  WPARAM vk = QtKeyToVk(e->key());
  if (vk) Deliver(WM_KEYUP, vk, 1);
}

void HostWidget::leaveEvent(QEvent*) { Deliver(WM_MOUSELEAVE, 0, 0); }
void HostWidget::focusInEvent(QFocusEvent*) { Deliver(WM_SETFOCUS, 0, 0); }
void HostWidget::focusOutEvent(QFocusEvent*) { Deliver(WM_KILLFOCUS, 0, 0); }

void HostWidget::resizeEvent(QResizeEvent*) {
  // The first parameter is 2 for a maximized window and 0 otherwise.
  Deliver(WM_SIZE, isMaximized() ? 2 : 0, MAKELPARAM(static_cast<WORD>(width()), static_cast<WORD>(height())));
}

void HostWidget::showEvent(QShowEvent*) { Deliver(WM_SHOWWINDOW, 1, 0); }
void HostWidget::hideEvent(QHideEvent*) { Deliver(WM_SHOWWINDOW, 0, 0); }

void HostWidget::closeEvent(QCloseEvent* e) {
  // The window manager's close button is the system Close command.
  e->ignore();
  // Ignoring the event keeps Qt from hiding the widget. The command is posted, so it is handled
  // after this event handler has returned and the window decides whether to close.
  if (wnd_) ::PostMessage(wnd_->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void HostWidget::timerEvent(QTimerEvent* e) {
  if (!wnd_) return;
  // Each entry pairs the window's timer id with Qt's. The loop returns right after delivery, since
  // a handler that sets or kills a timer could invalidate the iterator.
  for (auto& [id, q] : wnd_->m_timers)
    if (q == e->timerId()) {
      wnd_->DeliverMessage(WM_TIMER, id, 0);
      return;
    }
  if (pm_) pm_->OnTimerFired(e->timerId());
}

bool HostWidget::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) UseSkinToolTipColours();
  return QWidget::event(e);
}

void HostWidget::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange) Deliver(WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
  QWidget::changeEvent(e);
}

// Several Qt keys can share one code, as Return and Enter do. A result of 0 suppresses the key
// message, but keyPressEvent still sends the key's text as characters.
WPARAM QtKeyToVk(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_F4: return VK_F4;
    default: break;
  }
  // Qt's codes for digits and capital letters equal their ASCII values, as do the virtual-key
  // codes, so no table is needed.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return static_cast<WPARAM>(key);
  return 0;
}

// Not a full inverse of QtKeyToVk: VK_RETURN gives Key_Return rather than Key_Enter, VK_TAB loses
// the Backtab distinction, and Shift and Control give 0.
int VkToQtKey(WPARAM vk) {
  switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_TAB: return Qt::Key_Tab;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_SPACE: return Qt::Key_Space;
    case VK_F4: return Qt::Key_F4;
    default: break;
  }
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int>(vk);
  return 0;
}

}  // namespace DuiLib
