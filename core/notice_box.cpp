/*
 * Holds one process-wide message-box function under a mutex; Install swaps it and Tell calls a
 * copy.
 */
#include "core/notice_box.h"

#include <mutex>

#include "app/log.h"

namespace notice_box {
namespace {

std::mutex& Lock() {
  static std::mutex mu;
  return mu;
}

BoxFn& Box() {
  static BoxFn box;
  return box;
}

}  // namespace

void Install(BoxFn box) {
  std::lock_guard<std::mutex> lock(Lock());
  Box() = std::move(box);
}

int Tell(HWND owner, const char16_t* text) {
  BoxFn box;
  {
    // Copied out so that the box runs unlocked; one that calls Install or Tell would otherwise
    // deadlock.
    std::lock_guard<std::mutex> lock(Lock());
    box = Box();
  }
  if (!box) {
    WriteLog(u"notice without a message box: %s\n", text ? text : u"");
    return 0;
  }
  const char16_t* const captions[3] = {u"${confirm}", nullptr, nullptr};
  return box(owner, u"${tips}", text, captions, 1);
}

}  // namespace notice_box
