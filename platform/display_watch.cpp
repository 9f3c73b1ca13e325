#include "platform/display_watch.h"

#include <spawn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>

#include <climits>
#include <string>

extern char** environ;

namespace platform {

struct DisplayWatcher::Impl {
  HWND target = nullptr;
  bool armed = false;
  bool posted = false;
  int seen = 0;
  int messages = 0;
  std::unique_ptr<QObject> context;  // owns every connection
  std::unique_ptr<QTimer> quiet;

  void Watch(QScreen* s) {
    QObject::connect(s, &QScreen::geometryChanged, context.get(), [this] { OnSignal(); });
  }

  void OnSignal() {
    ++seen;
    if (!armed) {
      quiet->start();  // still settling: wait for a quiet time again
      return;
    }
    if (posted) return;
    posted = true;
    if (::PostMessage(target, WM_DISPLAYCHANGE, 0, 0)) ++messages;
  }
};

DisplayWatcher::DisplayWatcher() = default;
DisplayWatcher::~DisplayWatcher() { Stop(); }

void DisplayWatcher::Start(HWND target, int quietMs) {
  Stop();
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  d_ = std::make_unique<Impl>();
  d_->target = target;
  d_->context = std::make_unique<QObject>();
  d_->quiet = std::make_unique<QTimer>();
  d_->quiet->setSingleShot(true);
  d_->quiet->setInterval(quietMs < 0 ? 0 : quietMs);
  Impl* d = d_.get();
  QObject::connect(d->quiet.get(), &QTimer::timeout, d->context.get(), [d] { d->armed = true; });
  QObject::connect(app, &QGuiApplication::screenAdded, d->context.get(), [d](QScreen* s) {
    d->Watch(s);
    d->OnSignal();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, d->context.get(), [d](QScreen*) { d->OnSignal(); });
  for (QScreen* s : QGuiApplication::screens()) d->Watch(s);
  d->quiet->start();
}

void DisplayWatcher::Stop() {
  if (!d_) return;
  d_->quiet->stop();
  d_.reset();  // the timer, then the context and with it every connection
}

bool DisplayWatcher::Armed() const { return d_ && d_->armed; }
int DisplayWatcher::SignalsSeen() const { return d_ ? d_->seen : 0; }
int DisplayWatcher::MessagesPosted() const { return d_ ? d_->messages : 0; }

bool StartNewCopyOfSelf() {
  char self[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", self, PATH_MAX);
  if (n <= 0) return false;
  self[n] = '\0';
  // The kernel's link to the running image works even when the file was replaced; the
  // new copy sees its own path as argv[0].
  char* argv[] = {self, nullptr};
  pid_t pid = 0;
  return ::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0;
}

}  // namespace platform
