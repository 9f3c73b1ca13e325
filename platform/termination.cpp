#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Written by the signal handler, read by the watcher. Byte 0 stops the watcher; any other
// byte is the number of the signal that arrived.
std::atomic<int> g_writeFd{-1};

struct State {
  std::mutex mu;
  int readFd = -1;
  std::thread watcher;
  std::atomic<HWND> target{nullptr};
  struct sigaction oldTerm {};
  struct sigaction oldInt {};
  bool installed = false;
};

State& St() {
  static State s;
  return s;
}

extern "C" void OnTerminationSignal(int sig) {
  const int saved = errno;
  const int fd = g_writeFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char b = static_cast<unsigned char>(sig);
    ssize_t n = ::write(fd, &b, 1);
    (void)n;  // a full pipe already holds a pending close
  }
  errno = saved;
}

void EndByDefault(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void Watch(int fd) {
  State& s = St();
  for (;;) {
    unsigned char b = 0;
    const ssize_t n = ::read(fd, &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || b == 0) return;
    const HWND h = s.target.load();
    if (!::PostMessage(h, WM_CLOSE, 1, 0)) EndByDefault(b);
  }
}

}  // namespace

bool InstallTerminationHandler(HWND hwnd) {
  State& s = St();
  std::lock_guard lock(s.mu);
  s.target.store(hwnd);
  if (s.installed) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // The handler must never block: a full pipe drops the byte (a close is already pending).
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  s.readFd = fds[0];
  g_writeFd.store(fds[1]);
  try {
    s.watcher = std::thread(Watch, fds[0]);
  } catch (...) {
    g_writeFd.store(-1);
    ::close(fds[0]);
    ::close(fds[1]);
    s.readFd = -1;
    return false;
  }
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, &s.oldTerm);
  ::sigaction(SIGINT, &sa, &s.oldInt);
  s.installed = true;
  return true;
}

void RemoveTerminationHandler() {
  State& s = St();
  std::lock_guard lock(s.mu);
  if (!s.installed) return;
  ::sigaction(SIGTERM, &s.oldTerm, nullptr);
  ::sigaction(SIGINT, &s.oldInt, nullptr);
  const int wfd = g_writeFd.exchange(-1);
  // No handler writes any more: the stop byte may wait for the watcher to drain the pipe.
  ::fcntl(wfd, F_SETFL, ::fcntl(wfd, F_GETFL) & ~O_NONBLOCK);
  const unsigned char stop = 0;
  while (::write(wfd, &stop, 1) < 0 && errno == EINTR) {
  }
  s.watcher.join();
  ::close(wfd);
  ::close(s.readFd);
  s.readFd = -1;
  s.target.store(nullptr);
  s.installed = false;
}

}  // namespace platform
