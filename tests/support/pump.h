// Waiting on the UI thread: Qt's events and the posted window messages run until a
// condition holds, bounded as every wait of the tests is (tests/support/wait.h).
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <functional>
#include <source_location>
#include <string_view>
#include <thread>

#include "tests/support/wait.h"
#include "toolkit/testing/ui_driver.h"

namespace testsupport {

// Pumps the UI (Qt's events and the posted window messages) until pred() holds; pred()
// is asked right after each pump.
inline bool PumpUntil(const std::function<bool()>& pred, std::string_view what = {},
                      std::source_location where = std::source_location::current()) {
  return WaitUntil(
      pred,
      [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DuiLib::driver::UiDriver::Pump();
      },
      what, where);
}

// Calls fn() before each event the application handles, while it lives: every posted
// window message is delivered in an event of its own, so fn() sees each state the UI
// passes through, also those one pump goes through at once. fn() must not touch a window
// that may be gone.
class EachEvent : public QObject {
 public:
  explicit EachEvent(std::function<void()> fn) : fn_(std::move(fn)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~EachEvent() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent*) override {
    fn_();
    return false;
  }

 private:
  std::function<void()> fn_;
};

}  // namespace testsupport
