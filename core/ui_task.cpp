/*
 * Carries a function to the UI thread as a heap record in a window message. Once posted, the
 * record belongs to the message and is deleted through ReleaseTask; if posting fails, the caller
 * deletes it. A waiting caller shares a Completion with the record, whose destructor wakes it.
 */
#include "core/ui_task.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "toolkit/window.h"

namespace {

// Signalled when the task record goes, whether it ran or was dropped.
struct Completion {
  std::mutex mu;
  std::condition_variable cv;
  bool released = false;
  bool ran = false;
};

struct UiTask {
  std::function<void()> fn;
  std::shared_ptr<Completion> done;  // null for fire-and-forget tasks

  // Signalling from the destructor covers both endings, run or dropped. The caller's own share
  // keeps the Completion alive until it has read the result.
  ~UiTask() {
    if (!done) return;
    std::lock_guard<std::mutex> lock(done->mu);
    done->released = true;
    done->cv.notify_all();
  }
};

void ReleaseTask(WPARAM, LPARAM lp) { delete reinterpret_cast<UiTask*>(lp); }

bool Post(HWND hwnd, UiTask* task) {
  if (winmsg::PostOwned(hwnd, WM_RUN_ON_UI, 0, reinterpret_cast<LPARAM>(task), &ReleaseTask)) return true;
  return false;
}

}  // namespace

bool PostUiTask(HWND hwnd, std::function<void()> fn) {
  auto* task = new UiTask{std::move(fn), nullptr};
  if (Post(hwnd, task)) return true;
  delete task;
  return false;
}

void RunUiTask(WPARAM, LPARAM lp) {
  auto* task = reinterpret_cast<UiTask*>(lp);
  if (!task || !task->fn) return;
  // Taken out first, so a task that pumps messages (a message box) cannot run twice.
  std::function<void()> fn = std::move(task->fn);
  task->fn = nullptr;
  if (task->done) {
    std::lock_guard<std::mutex> lock(task->done->mu);
    task->done->ran = true;
  }
  fn();
}

bool RunOnUiAndWait(HWND hwnd, std::function<void()> fn) {
  if (DuiLib::IsUiThread()) {
    fn();
    return true;
  }
  auto done = std::make_shared<Completion>();
  auto* task = new UiTask{std::move(fn), done};
  if (!Post(hwnd, task)) {
    delete task;
    return false;
  }
  std::unique_lock<std::mutex> lock(done->mu);
  // Waits for released, not ran, because ran is set before fn starts and stays false for a dropped
  // task.
  done->cv.wait(lock, [&] { return done->released; });
  return done->ran;
}
