/*
 * Drives toolkit windows from test code by building Qt mouse, wheel and key events and sending
 * them straight to the widgets. Controls are reached through their window's host widget, so a
 * control's position is first laid out and turned into a point in that host. Events are sent
 * synchronously: handlers have run by the time a call returns, and they may have closed the
 * window. For that reason gestures hold their target through a guarded pointer and keys look the
 * window up again by handle. Hooks for modal windows and file dialogs must be set before the
 * action that opens them.
 */
#include "toolkit/testing/ui_driver.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QWheelEvent>

#include "toolkit/combo_popup.h"
#include "toolkit/dispatcher.h"
#include "toolkit/host_widget.h"
#include "toolkit/window_internal.h"

namespace DuiLib::driver {

void UiDriver::Init() { detail::EnsureApplication(); }

// Toolkit messages run first, as they may schedule deletions. Deferred deletes are then sent
// explicitly because processEvents alone does not deliver them outside a running event loop.
void UiDriver::Pump() {
  Init();
  detail::ProcessPendingMessages();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

CWindowWnd* UiDriver::FindWindow(DuiStr className, DuiStr title) {
  // The leading :: picks the global function; without it the name would resolve to this method.
  return CWindowWnd::FromHandle(::FindWindow(className, title));
}

CPaintManagerUI* UiDriver::Manager(CWindowWnd* w) {
  if (!w || !w->GetHost()) return nullptr;
  return w->GetHost()->Manager();
}

CControlUI* UiDriver::Find(CWindowWnd* w, DuiStr name) {
  CPaintManagerUI* pm = Manager(w);
  return pm ? pm->FindControl(name) : nullptr;
}

namespace {
// Gives null for a null control, one not attached to a manager, or a host of another widget type;
// SendMouse then skips the event.
HostWidget* HostOf(CControlUI* c) {
  if (!c || !c->GetManager()) return nullptr;
  return dynamic_cast<HostWidget*>(c->GetManager()->GetHostWidget());
}
HostWidget* HostOf(CWindowWnd* w) { return w ? w->GetHost() : nullptr; }

void SendMouse(QPointer<QWidget> target, QEvent::Type type, POINT pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // A widget whose window closed during an earlier event of the same gesture is skipped.
  if (!target || !target->isVisible()) return;
  QPointF local(pt.x, pt.y);
  // The first button is the one that caused the event, the second set is what is still down
  // afterwards; a release therefore passes no buttons there.
  QMouseEvent ev(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &ev);
}

// Brings positions up to date, since a control changed since the last layout would still report
// its old rectangle.
void Layout(CControlUI* c) {
  if (c && c->GetManager()) c->GetManager()->UpdateLayout();
}

// Picks the widget that should get keys: the application's focus widget if it lies inside this
// window, then a visible child that has focus, then the window's remembered focus child, and at
// last the host itself. Focus in another window is ignored.
QWidget* KeyTarget(CWindowWnd* w) {
  HostWidget* host = HostOf(w);
  if (!host) return nullptr;
  QWidget* f = QApplication::focusWidget();
  if (f && host->isAncestorOf(f)) return f;
  // Without an active window Qt may not track focus; the host's focused child wins.
  for (QWidget* child : host->findChildren<QWidget*>())
    if (child->isVisible() && child->hasFocus()) return child;
  QWidget* proxy = host->focusWidget();
  if (proxy && proxy != host && proxy->isVisible()) return proxy;
  return host;
}
}  // namespace

// An explicit point is an offset from the control's top left corner; without one the centre is
// used, so a control spanning 10..30 is hit at 20. The control must not be null.
POINT UiDriver::PointIn(CControlUI* c, std::optional<POINT> at) {
  Layout(c);
  RECT r = c->GetPos();
  if (at) return POINT{r.left + at->x, r.top + at->y};
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void UiDriver::Press(CControlUI* c, std::optional<POINT> at) {
  POINT pt = PointIn(c, at);
  QPointer<QWidget> host = HostOf(c);
  // A move without buttons comes first, as with a real pointer, so hover state is set before the
  // press.
  SendMouse(host, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
  SendMouse(host, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
}

void UiDriver::Release(CControlUI* c, std::optional<POINT> at) {
  POINT pt = PointIn(c, at);
  SendMouse(HostOf(c), QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
}

void UiDriver::Click(CControlUI* c, std::optional<POINT> at) {
  // Host and point are settled before the first event. A handler may destroy the control, so it is
  // not touched again after that.
  QPointer<QWidget> host = HostOf(c);
  POINT pt = PointIn(c, at);
  SendMouse(host, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
  SendMouse(host, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
  SendMouse(host, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
}

void UiDriver::DoubleClick(CControlUI* c, std::optional<POINT> at) {
  QPointer<QWidget> host = HostOf(c);
  POINT pt = PointIn(c, at);
  SendMouse(host, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
  SendMouse(host, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
  // Qt reports the second press of a double click as a double-click event, not as another press;
  // each of the two still gets its release.
  SendMouse(host, QEvent::MouseButtonDblClick, pt, Qt::LeftButton, Qt::LeftButton);
  SendMouse(host, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
}

void UiDriver::RightClick(CControlUI* c, std::optional<POINT> at) {
  QPointer<QWidget> host = HostOf(c);
  POINT pt = PointIn(c, at);
  SendMouse(host, QEvent::MouseButtonPress, pt, Qt::RightButton, Qt::RightButton);
  SendMouse(host, QEvent::MouseButtonRelease, pt, Qt::RightButton, Qt::NoButton);
}

// The point is relative to the control and may lie outside it, which is how a drag past its edge
// is played. Held only marks the left button as down; the press must be sent separately.
void UiDriver::Move(CControlUI* c, POINT at, bool held) {
  POINT pt = PointIn(c, at);
  SendMouse(HostOf(c), QEvent::MouseMove, pt, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
}

// Takes window coordinates as they are, with no layout pass and no control involved.
void UiDriver::PressAt(CWindowWnd* w, POINT pt) {
  SendMouse(HostOf(w), QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
}
void UiDriver::ReleaseAt(CWindowWnd* w, POINT pt) {
  SendMouse(HostOf(w), QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
}
void UiDriver::MoveAt(CWindowWnd* w, POINT pt, bool held) {
  SendMouse(HostOf(w), QEvent::MouseMove, pt, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
}

void UiDriver::Wheel(CControlUI* c, int notches, std::optional<POINT> at) {
  HostWidget* host = HostOf(c);
  if (!host || notches == 0) return;
  POINT pt = PointIn(c, at);
  QPointF local(pt.x, pt.y);
  int n = notches > 0 ? notches : -notches;
  for (int i = 0; i < n; ++i) {
    // One event per notch, each with Qt's usual angle of 120: -3 notches send three events of
    // -120, as a handler may count events and not add up angles.
    QWheelEvent ev(local, host->mapToGlobal(local), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(host, &ev);
  }
}

// Sends a single event with the raw angle, so parts of a notch (60 is half of one) or several
// notches at once can be played.
void UiDriver::WheelAngle(CControlUI* c, int angleDelta, std::optional<POINT> at) {
  HostWidget* host = HostOf(c);
  if (!host) return;
  POINT pt = PointIn(c, at);
  QPointF local(pt.x, pt.y);
  QWheelEvent ev(local, host->mapToGlobal(local), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(host, &ev);
}

void UiDriver::Key(CWindowWnd* w, WPARAM vk, bool shift, bool alt, bool ctrl) {
  QWidget* target = KeyTarget(w);
  if (!target) return;
  int key = VkToQtKey(vk);
  // Qt delivers Shift+Tab as its own key code, with the shift modifier still set.
  if (vk == VK_TAB && shift) key = Qt::Key_Backtab;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  if (shift) mods |= Qt::ShiftModifier;
  if (alt) mods |= Qt::AltModifier;
  if (ctrl) mods |= Qt::ControlModifier;
  QString text;
  if (vk == VK_RETURN) text = QStringLiteral("\r");
  // Kept from before the press, because the press may destroy the window and leave w dangling;
  // only the handle can be checked afterwards.
  HWND h = w->GetHWND();
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
  if (!CWindowWnd::FromHandle(h)) return;  // the key closed the window
  QWidget* target2 = KeyTarget(w);  // the handler may have moved the focus
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  if (target2) QApplication::sendEvent(target2, &release);
}

void UiDriver::Type(CWindowWnd* w, const std::u16string& text) {
  for (char16_t ch : text) {
    // Looked up again for each character, so typing follows when a handler moves the focus.
    QWidget* target = KeyTarget(w);
    if (!target) return;
    QString s(QChar(static_cast<ushort>(ch)));
    // Lower-case letters and digits get a matching key code, such as Key_C for 'c'. Other
    // characters get 0 and are carried by the event's text alone.
    int key = (ch >= u'a' && ch <= u'z') ? Qt::Key_A + (ch - u'a') : (ch >= u'0' && ch <= u'9') ? Qt::Key_0 + (ch - u'0') : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
    QApplication::sendEvent(target, &release);
  }
}

// Clicks the combo open if needed, then clicks the middle of the item in popup coordinates. False
// means no popup or an empty item rectangle; true means the clicks were sent, not that the
// selection changed.
bool UiDriver::PickComboItem(CComboUI* combo, int index) {
  if (!combo) return false;
  if (!combo->IsDropped()) Click(combo);
  CComboPopup* popup = combo->GetPopup();
  if (!popup) return false;
  QRect r = popup->ItemRect(index);
  if (r.isEmpty()) return false;
  POINT pt{r.center().x(), r.center().y()};
  // The popup may close during the gesture; the guarded pointer then turns null if it is deleted,
  // and the remaining events are skipped.
  QPointer<QWidget> target = popup;
  SendMouse(target, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
  SendMouse(target, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
  return true;
}

void UiDriver::OnNextModal(std::function<void(CWindowWnd*)> fn) {
  Init();
  detail::PushModalHook(std::move(fn));
}

void UiDriver::PassOverModalsOfClass(std::u16string className) {
  Init();
  detail::SetModalClassPassedOver(std::move(className));
}

void UiDriver::OnNextFileDialog(std::function<std::optional<CDuiString>(const FileDialogOptions&)> fn) {
  detail::PushFileDialogHook(std::move(fn));
}

bool UiDriver::RenderToPng(CWindowWnd* w, const std::string& path) {
  HostWidget* host = HostOf(w);
  if (!host) return false;
  QPixmap pm = host->grab();
  // Written beside the target and renamed over it, so a reader never sees half a picture.
  QSaveFile file(QString::fromStdString(path));
  // Returning before the commit discards the temporary file and leaves an existing picture
  // untouched.
  if (!file.open(QIODevice::WriteOnly) || !pm.save(&file, "PNG")) return false;
  return file.commit();
}

// Returns the pixel as 0xAARRGGBB, or 0 without a window or outside the picture. The whole window
// is rendered on every call, so reading many pixels this way is slow.
DWORD UiDriver::PixelAt(CWindowWnd* w, int x, int y) {
  HostWidget* host = HostOf(w);
  if (!host) return 0;
  QImage img = host->grab().toImage();
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
  return static_cast<DWORD>(img.pixel(x, y));
}

}  // namespace DuiLib::driver
