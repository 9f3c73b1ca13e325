/*
 * Carries window messages to their windows on the UI thread. Post and PostQuit append to one queue
 * under the lock and wake a pump object through a Qt event; the pump takes one message per wake
 * and delivers it with the lock released. Send calls the window directly on the UI thread, and
 * from another thread blocks until the pump's thread has made the call. Running loops form a stack
 * of frames, which a quit message or the end of a modal window marks and exits. EnsureApplication
 * has to create the pump before messages can flow.
 */
#include "toolkit/dispatcher.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <condition_variable>
#include <memory>

#include "platform/wstr.h"
#include "toolkit/host_widget.h"
#include "toolkit/window.h"
#include "toolkit/window_internal.h"
#include "toolkit/x11_colormap.h"

namespace DuiLib {

namespace {
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x2A1);

class MessagePump : public QObject {
 public:
  explicit MessagePump(Dispatcher* d) : d_(d) {}
  bool event(QEvent* e) override {
    // Events reach the pump from other threads; they are posted while the dispatcher's
    // lock is held, and taking it here makes that hand-over visible to thread checkers.
    d_->Sync();
    if (e->type() == kWakeEvent) {
      d_->DeliverOne();
      return true;
    }
    return QObject::event(e);
  }

 private:
  Dispatcher* d_;
};
}  // namespace

Dispatcher::Dispatcher() = default;

Dispatcher* Dispatcher::Instance() {
  static Dispatcher* d = new Dispatcher();  // lives for the whole process
  return d;
}

void Dispatcher::Wake() {
  // At most one wake event is outstanding. Later posts find scheduled_ set, and DeliverOne clears
  // it before asking for the next.
  if (scheduled_ || !pump_) return;
  scheduled_ = true;
  QCoreApplication::postEvent(pump_, new QEvent(kWakeEvent));
}

bool Dispatcher::Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, winmsg::RecordFree dropped, winmsg::RecordFree after) {
  std::lock_guard<std::mutex> lock(mu_);
  // On false nothing was queued and neither callback will run. For a queued message one of the two
  // runs: dropped if the window goes first, after once the handler has returned.
  if (!hwnd || !windows_.count(hwnd)) return false;
  queue_.push_back({hwnd, msg, wp, lp, dropped, after});
  Wake();
  return true;
}

void Dispatcher::PostQuit(int code) {
  std::lock_guard<std::mutex> lock(mu_);
  queue_.push_back({nullptr, WM_QUIT, static_cast<WPARAM>(code), 0, nullptr, nullptr});
  Wake();
}

LRESULT Dispatcher::Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsUiThread()) {
    CWindowWnd* w = Lookup(hwnd);
    return w ? w->DeliverMessage(msg, wp, lp) : 0;
  }
  if (!IsWindow(hwnd) || !pump_) return 0;
  LRESULT r = 0;
  RunBlocking([&] {
    // Looked up again on the UI thread, because the window may have been destroyed while the call
    // was waiting.
    CWindowWnd* w = Lookup(hwnd);
    if (w) r = w->DeliverMessage(msg, wp, lp);
  });
  return r;
}

// Must not be called with mu_ held, which is locked below, nor on the pump's own thread, where the
// queued call could not run during the wait.
void Dispatcher::RunBlocking(const std::function<void()>& fn) {
  struct Sync {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  // Shared with the queued call, because the waiting thread may return as soon as done is set,
  // while the lambda still uses the mutex. A plain pointer is enough for fn, since the caller
  // stays blocked until it has run.
  auto sync = std::make_shared<Sync>();
  const std::function<void()>* f = &fn;
  {
    std::lock_guard<std::mutex> posting(mu_);
    QMetaObject::invokeMethod(
        pump_,
        [f, sync] {
          (*f)();
          std::lock_guard<std::mutex> lock(sync->m);
          sync->done = true;
          sync->cv.notify_all();
        },
        Qt::QueuedConnection);
  }
  std::unique_lock<std::mutex> lock(sync->m);
  sync->cv.wait(lock, [&] { return sync->done; });
}

bool Dispatcher::IsWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mu_);
  return windows_.count(hwnd) != 0;
}

void Dispatcher::RegisterWindow(HWND h, CWindowWnd* w) {
  std::lock_guard<std::mutex> lock(mu_);
  windows_[h] = w;
}

void Dispatcher::UnregisterWindow(HWND h) {
  // The records are collected first and freed after unlocking, because mu_ is not recursive and a
  // callback that posts or sends would block on it.
  std::vector<Msg> dropped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    windows_.erase(h);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->hwnd == h) {
        dropped.push_back(*it);
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const Msg& m : dropped)
    if (m.dropped) m.dropped(m.wp, m.lp);
}

CWindowWnd* Dispatcher::Lookup(HWND h) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = windows_.find(h);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<HWND> Dispatcher::Windows() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<HWND> v;
  for (auto& [h, w] : windows_) v.push_back(h);
  return v;
}

HWND Dispatcher::FindWindowByName(DuiStr className, DuiStr title) {
  std::vector<std::pair<HWND, CWindowWnd*>> list;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& [h, w] : windows_) list.emplace_back(h, w);
  }
  // The newest window first: it is the one on top, as a box opened over another is.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto& [h, w] = *it;
    // An empty class name or title matches every window.
    if (!className.empty() && DuiStr(w->GetWindowClassName()) != className) continue;
    if (!title.empty() && !wstr::EqualsNoCase(w->GetWindowText(), title)) continue;
    return h;
  }
  return nullptr;
}

void Dispatcher::DeliverOne() {
  Msg m;
  {
    std::lock_guard<std::mutex> lock(mu_);
    scheduled_ = false;
    if (queue_.empty()) return;
    m = queue_.front();
    queue_.pop_front();
    // Keep the pump going for nested loops that the handler may start.
    if (!queue_.empty()) Wake();
  }
  if (!m.hwnd) {
    if (m.msg != WM_QUIT) return;
    int code = static_cast<int>(m.wp);
    // A quit that arrives with no loop running is kept, and makes the next non-modal RunLoop
    // return at once.
    if (frames_.empty()) {
      pendingQuit_ = true;
      pendingQuitCode_ = code;
      return;
    }
    // Only the innermost loop gets the quit. Its caller sees it in LoopResult; outer loops run on
    // unless another quit is posted.
    Frame* top = frames_.back();
    top->quit = true;
    top->quitCode = code;
    top->loop->exit(0);
    return;
  }
  CWindowWnd* w = Lookup(m.hwnd);
  // The window can be unregistered after its message left the queue. UnregisterWindow then no
  // longer finds the message, so its record is freed here.
  if (!w) {
    if (m.dropped) m.dropped(m.wp, m.lp);
    return;
  }
  w->DeliverMessage(m.msg, m.wp, m.lp);
  if (m.after) m.after(m.wp, m.lp);
}

Dispatcher::LoopResult Dispatcher::RunLoop(HWND modalWindow, bool modal) {
  LoopResult res;
  if (!modal && pendingQuit_) {
    pendingQuit_ = false;
    res.quit = true;
    res.quitCode = pendingQuitCode_;
    return res;
  }
  // Nothing would end a loop for a window that is already gone.
  if (modal && !Lookup(modalWindow)) return res;
  QEventLoop loop;
  // The frame lives on this stack and frames_ holds its address, so it has to be taken out before
  // returning.
  Frame f{&loop, modalWindow, modal};
  frames_.push_back(&f);
  CWindowWnd* modalWnd = modal ? Lookup(modalWindow) : nullptr;
  const bool passedOver =
      modalWnd && !passedOverClass_.empty() && passedOverClass_ == std::u16string(modalWnd->GetWindowClassName());
  // Each hook serves one modal window, in the order pushed. With hooks A and B and three windows
  // of which the second is of the passed-over class, A goes to the first and B to the third.
  if (modal && !passedOver && !modalHooks_.empty()) {
    auto hook = std::move(modalHooks_.front());
    modalHooks_.pop_front();
    // The timer holds the hook back until the loop is running, and the window is looked up again
    // as it may have closed by then.
    QTimer::singleShot(0, pump_, [this, hook, modalWindow] {
      if (CWindowWnd* w = Lookup(modalWindow)) hook(w);
    });
  }
  // QEventLoop forgets an exit made before exec, so a frame that is already marked must not enter
  // it.
  if (!f.ended && !f.quit) loop.exec();
  frames_.erase(std::find(frames_.begin(), frames_.end(), &f));
  res.result = f.result;
  res.quit = f.quit;
  res.quitCode = f.quitCode;
  return res;
}

void Dispatcher::EndModalLoops(HWND h, UINT result) {
  // The whole stack is searched, since the window's loop may lie beneath others. The first result
  // stands: ending with 1 and then with 2 returns 1.
  for (Frame* f : frames_)
    if (f->modal && f->hwnd == h && !f->ended) {
      f->ended = true;
      f->result = result;
      f->loop->exit(0);
    }
}

void Dispatcher::ProcessPending() {
  // Also drains what the handlers post meanwhile; the limit on rounds ends the loop if they keep
  // posting.
  for (int guard = 0; guard < 100000; ++guard) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (queue_.empty()) break;
    }
    DeliverOne();
  }
}

size_t Dispatcher::PendingCount() {
  std::lock_guard<std::mutex> lock(mu_);
  return queue_.size();
}

void Dispatcher::PushModalHook(std::function<void(CWindowWnd*)> fn) { modalHooks_.push_back(std::move(fn)); }

// ---------------------------------------------------------------- detail

namespace detail {

void EnsureApplication() {
  static bool done = false;
  if (done) return;
  if (!QCoreApplication::instance()) {
    // Qt reads this variable while the application object is built, so it is set before that; a
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // QApplication keeps referring to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "zivra";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  QApplication::setQuitOnLastWindowClosed(false);
  UseScreenColormapForWindows();
  Dispatcher* d = Dispatcher::Instance();
  if (!d->Pump()) {
    auto* pump = new MessagePump(d);
    // Queued calls and wake events run on the thread the pump belongs to, whichever thread got
    // here first.
    pump->moveToThread(QCoreApplication::instance()->thread());
    d->SetPump(pump);  // written once, before any window exists
  }
  winmsg::SetDispatcher(d);
  done = true;
}

int RunMessageLoop() {
  EnsureApplication();
  return Dispatcher::Instance()->RunLoop(nullptr, false).quitCode;
}

void UpdateWidget(QWidget* w, const RECT* rc) {
  if (!w) return;
  // Copied by value, because rc may be gone when a queued call runs. Right and bottom are
  // exclusive: {10, 20, 110, 70} becomes 100 by 50 at (10, 20).
  QRect r = rc ? QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top) : QRect();
  if (IsUiThread()) {
    if (rc) w->update(r);
    else w->update();
    return;
  }
  QMetaObject::invokeMethod(
      w, [w, r, has = rc != nullptr] { has ? w->update(r) : w->update(); }, Qt::QueuedConnection);
}

void FocusHost(QWidget* w) {
  // Focus stays where it is if a child of the host, such as an open line edit, already has it.
  if (w && IsUiThread() && !w->hasFocus() && !(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget())))
    w->setFocus(Qt::OtherFocusReason);
}

void SetHostCursor(QWidget* w, UiCursor c) {
  if (!w) return;
  Qt::CursorShape s = Qt::ArrowCursor;
  switch (c) {
    case UiCursor::Arrow: s = Qt::ArrowCursor; break;
    case UiCursor::Hand: s = Qt::PointingHandCursor; break;
    case UiCursor::SizeWE: s = Qt::SizeHorCursor; break;
    case UiCursor::SizeNS: s = Qt::SizeVerCursor; break;
    case UiCursor::SizeAll: s = Qt::SizeAllCursor; break;
    case UiCursor::IBeam: s = Qt::IBeamCursor; break;
  }
  if (w->cursor().shape() != s) w->setCursor(s);
}

void SetHostManager(QWidget* w, CPaintManagerUI* pm) {
  if (auto* h = dynamic_cast<HostWidget*>(w)) h->SetManager(pm);
}

bool IsShiftDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

void ProcessPendingMessages() { Dispatcher::Instance()->ProcessPending(); }
size_t PendingMessageCount() { return Dispatcher::Instance()->PendingCount(); }
void PushModalHook(std::function<void(CWindowWnd*)> fn) { Dispatcher::Instance()->PushModalHook(std::move(fn)); }
void SetModalClassPassedOver(std::u16string className) {
  Dispatcher::Instance()->SetModalClassPassedOver(std::move(className));
}
size_t ModalDepth() { return Dispatcher::Instance()->LoopDepth(); }

}  // namespace detail
}  // namespace DuiLib
