/*
 * Messages posted here are only queued, until the test takes them or they are dropped; none is
 * delivered to a window procedure. Construction swaps the object in through SetDispatcher and
 * destruction puts the previous one back, so nested instances must end in reverse order. One mutex
 * guards both the windows and the queue.
 */
#include "platform/recording_dispatcher.h"

namespace winmsg {

RecordingDispatcher::RecordingDispatcher() { previous_ = SetDispatcher(this); }

RecordingDispatcher::~RecordingDispatcher() {
  SetDispatcher(previous_);
  DropAll();
}

HWND RecordingDispatcher::OpenWindow() {
  HWND h = AllocateWindowHandle();
  std::lock_guard<std::mutex> lock(mu_);
  windows_.insert(h);
  return h;
}

void RecordingDispatcher::CloseWindow(HWND hwnd) {
  // The callbacks run after the lock is released, since one that called back into this object
  // would deadlock on the mutex.
  std::deque<RecordedMessage> gone;
  {
    std::lock_guard<std::mutex> lock(mu_);
    windows_.erase(hwnd);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->hwnd == hwnd) {
        gone.push_back(*it);
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& m : gone)
    if (m.dropped) m.dropped(m.wp, m.lp);
}

bool RecordingDispatcher::Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, RecordFree dropped, RecordFree after) {
  std::lock_guard<std::mutex> lock(mu_);
  // For an unknown window the record is neither stored nor freed here.
  if (!windows_.count(hwnd)) return false;
  queue_.push_back({hwnd, msg, wp, lp, dropped, after});
  return true;
}

// Records nothing and answers 0.
LRESULT RecordingDispatcher::Send(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool RecordingDispatcher::IsWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mu_);
  return windows_.count(hwnd) != 0;
}

std::vector<RecordedMessage> RecordingDispatcher::Take() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<RecordedMessage> out(queue_.begin(), queue_.end());
  queue_.clear();
  return out;
}

size_t RecordingDispatcher::Pending() {
  std::lock_guard<std::mutex> lock(mu_);
  return queue_.size();
}

void RecordingDispatcher::DropAll() {
  std::deque<RecordedMessage> gone;
  {
    std::lock_guard<std::mutex> lock(mu_);
    gone.swap(queue_);
  }
  for (auto& m : gone)
    if (m.dropped) m.dropped(m.wp, m.lp);
}

}  // namespace winmsg
