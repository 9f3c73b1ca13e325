// Waiting in a benchmark for a condition: a wait that never ends aborts the run with what
// it waited for, instead of hanging it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <source_location>
#include <string_view>

namespace benchsupport {

// How long a wait may run before it counts as hung: far longer than anything measured
// here takes, even on a loaded machine.
inline constexpr std::chrono::seconds kHangGuard{60};

// Runs step() until pred() holds; after kHangGuard it prints what it waited for and where,
// and aborts the benchmark program.
inline void WaitUntil(const std::function<bool()>& pred, const std::function<void()>& step,
                      std::string_view what, std::source_location where = std::source_location::current()) {
  const auto giveUp = std::chrono::steady_clock::now() + kHangGuard;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      std::fprintf(stderr, "%s:%u: gave up after %lld s waiting for %.*s\n", where.file_name(),
                   static_cast<unsigned>(where.line()), static_cast<long long>(kHangGuard.count()),
                   static_cast<int>(what.size()), what.data());
      std::abort();
    }
    step();
  }
}

}  // namespace benchsupport
