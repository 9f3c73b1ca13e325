/*
 * Routes posts, sends and window queries to the dispatcher held in one atomic pointer. Each call
 * loads that pointer once, so its null check and its use see the same dispatcher. Replacing the
 * dispatcher does not wait for calls in progress, so the old one must outlive them.
 */
#include "platform/winmsg.h"

#include <atomic>
#include <cstdlib>

namespace winmsg {
namespace {
std::atomic<Dispatcher*> g_dispatcher{nullptr};
std::atomic<std::uintptr_t> g_next_handle{0x10000};
}  // namespace

Dispatcher* SetDispatcher(Dispatcher* d) { return g_dispatcher.exchange(d); }
Dispatcher* GetDispatcher() { return g_dispatcher.load(); }

HWND AllocateWindowHandle() {
  // The first handle is 0x10000 * 4 = 0x40000, and the atomic increment keeps concurrent callers
  // from sharing one.
  return reinterpret_cast<HWND>(g_next_handle.fetch_add(1) * 4);
}

bool PostRecord(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, RecordFree dropped) {
  Dispatcher* d = g_dispatcher.load();
  if (!d || !hwnd) return false;
  return d->Post(hwnd, msg, wp, lp, dropped, nullptr);
}

bool PostOwned(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, RecordFree release) {
  Dispatcher* d = g_dispatcher.load();
  if (!d || !hwnd) return false;
  // Passing `release` twice covers both endings, handled or dropped.
  return d->Post(hwnd, msg, wp, lp, release, release);
}

void FreeRecord(WPARAM, LPARAM lp) { std::free(reinterpret_cast<void*>(lp)); }

}  // namespace winmsg

bool PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  winmsg::Dispatcher* d = winmsg::GetDispatcher();
  if (!d || !hwnd) return false;
  return d->Post(hwnd, msg, wp, lp, nullptr, nullptr);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  winmsg::Dispatcher* d = winmsg::GetDispatcher();
  if (!d || !hwnd) return 0;
  return d->Send(hwnd, msg, wp, lp);
}

bool IsWindow(HWND hwnd) {
  winmsg::Dispatcher* d = winmsg::GetDispatcher();
  return d && hwnd && d->IsWindow(hwnd);
}
