// SIGTERM and SIGINT close the window through its own close path.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <vector>

#include "platform/termination.h"
#include "test_window.h"
#include "tests/support/pump.h"

namespace tktest {
namespace {

using driver::UiDriver;

// Notes the wParam of every WM_CLOSE before the normal handling runs. The test owns the window
// object, so the list can still be read once the window itself is gone.
class ClosingWindow : public TestWindow {
 public:
  ClosingWindow() : TestWindow(Layout(u"<VerticalLayout/>", 120, 80), u"TermWnd") {}
  LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
    closes.push_back(wParam);
    return TestWindow::OnClose(uMsg, wParam, lParam, bHandled);
  }
  std::vector<WPARAM> closes;
};

// The parameter is the signal number to send.
class TerminationTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { UiDriver::Init(); }
  void TearDown() override {
    // The handler is process-wide, and TearDown runs even when an ASSERT ends the test early, so
    // it cannot leak into the next test.
    platform::RemoveTerminationHandler();
    UiDriver::Pump();
  }
};

// Pumps the UI thread until the window is gone (the watcher posts from its own thread).
void PumpUntilClosed(ClosingWindow& w) {
  testsupport::PumpUntil([&] { return w.finalCalled; }, "the window to be gone");
}

TEST_P(TerminationTest, SignalClosesTheWindowAsItsCloseButtonDoes) {
  ClosingWindow w;
  w.Open();
  ASSERT_TRUE(platform::InstallTerminationHandler(w));
  // kill addresses the whole process, as a signal from outside would, so any thread that does not
  // block it may receive it.
  ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
  PumpUntilClosed(w);
  EXPECT_TRUE(w.finalCalled);
  ASSERT_EQ(w.closes.size(), 1u);
  EXPECT_EQ(w.closes[0], 1u);  // the close button's WM_CLOSE carries 1
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationTest, ::testing::Values(SIGTERM, SIGINT));

TEST(TerminationRemoveTest, RemovingRestoresThePreviousHandling) {
  // Static because the handler is a lambda without captures, and of the type that a signal handler
  // may write.
  static volatile sig_atomic_t seen = 0;
  struct sigaction mine {}, old {};
  mine.sa_handler = [](int) { seen = 1; };
  sigemptyset(&mine.sa_mask);
  // Installed before the termination handler, which makes this the previous handling that removal
  // has to bring back.
  ASSERT_EQ(::sigaction(SIGTERM, &mine, &old), 0);
  UiDriver::Init();
  {
    ClosingWindow w;
    w.Open();
    ASSERT_TRUE(platform::InstallTerminationHandler(w));
    platform::RemoveTerminationHandler();
    ::raise(SIGTERM);
    // raise returns only after the handler has run; the pump then gives a wrongly posted close its
    // chance to arrive before closes is checked.
    UiDriver::Pump();
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(w.closes.empty());
  }
  ::sigaction(SIGTERM, &old, nullptr);
  UiDriver::Pump();
}

TEST(TerminationDeathTest, SignalAfterTheWindowIsGoneEndsTheProcessByTheSignal) {
  // This style runs the test binary afresh for the child instead of going on from a bare fork,
  // which matters in a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The handler is given the handle of a closed window, and the pause loop never returns, so the
  // child can end only by the signal. An ordinary exit, whatever its code, fails the check.
  EXPECT_EXIT(
      {
        UiDriver::Init();
        HWND gone = nullptr;
        {
          ClosingWindow w;
          gone = w.Open();
          w.Close(0);
          PumpUntilClosed(w);
        }
        platform::InstallTerminationHandler(gone);
        ::raise(SIGTERM);
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace tktest
