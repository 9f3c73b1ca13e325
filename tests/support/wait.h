// Waiting in tests for a condition: a wait that never ends fails the test at its call
// site, saying what it waited for, instead of hanging the suite.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <source_location>
#include <string_view>
#include <thread>

namespace testsupport {

// How long a wait may run before it counts as hung. It guards against hangs only and is
// no time limit: sanitizer builds on a loaded machine run many times slower than a quiet
// release build, and a condition that holds at all holds far sooner than this.
inline constexpr std::chrono::seconds kHangGuard{60};

// Runs step() until pred() holds and returns true; after kHangGuard it records a failure
// at the caller's line, naming `what` (the condition itself when empty), and returns false.
// pred() is not asked again once it returned true.
inline bool WaitUntil(const std::function<bool()>& pred, const std::function<void()>& step,
                      std::string_view what = {},
                      std::source_location where = std::source_location::current()) {
  const auto giveUp = std::chrono::steady_clock::now() + kHangGuard;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "gave up after " << kHangGuard.count() << " s waiting for "
          << (what.empty() ? std::string_view("the condition at this line") : what);
      return false;
    }
    step();
  }
  return true;
}

// Waits without running the UI: for work of other threads.
inline bool SleepUntil(const std::function<bool()>& pred, std::string_view what = {},
                       std::source_location where = std::source_location::current()) {
  return WaitUntil(pred, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, what, where);
}

}  // namespace testsupport
