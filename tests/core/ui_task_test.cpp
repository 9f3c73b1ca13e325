// Work handed to the UI thread: in order behind the messages posted before it, never run
// twice, released when its window goes, and a waiting worker always woken.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/ui_task.h"
#include "platform/recording_dispatcher.h"
#include "tests/app/ui_support.h"
#include "tests/core/main_test_window.h"
#include "toolkit/testing/ui_driver.h"
#include "tests/support/wait.h"

namespace coretest {
namespace {

// A window that logs the order in which it meets posted values and tasks.
class OrderWindow : public DuiLib::WindowImplBase {
 public:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"OrderWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"<Window size=\"100,100\"><VerticalLayout/></Window>"; }
  LRESULT HandleCustomMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override {
    if (msg == WM_RUN_ON_UI) {
      RunUiTask(wp, lp);
      handled = TRUE;
      return 0;
    }
    if (msg == WM_USER + 210) {
      log.push_back(static_cast<int>(lp));
      handled = TRUE;
      return 0;
    }
    handled = FALSE;
    return 0;
  }
  std::vector<int> log;
};

TEST(UiTask, RunsAfterEveryMessageAWorkerPostedBeforeIt) {
  uitest::SetUpSkin();
  OrderWindow w;
  const HWND h = w.Create(nullptr, u"order", DuiLib::WS_POPUP, 0, 0, 0, 0, 0);
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    for (int i = 0; i < 500; ++i) PostMessage(h, WM_USER + 210, 0, i);
    PostUiTask(h, [&] {
      // What the task sees: every value the worker posted before it.
      EXPECT_EQ(w.log.size(), 500u);
      w.log.push_back(-1);
      ran = true;
    });
  });
  PumpUntil([&] { return ran.load(); });
  worker.join();
  ASSERT_EQ(w.log.size(), 501u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(w.log[static_cast<size_t>(i)], i);
  ::DestroyWindow(h);
  PumpIdle();
}

TEST(UiTask, AWaitingWorkerGetsItsAnswerAndIsWokenWhenTheWindowGoes) {
  uitest::SetUpSkin();
  auto* w = new OrderWindow;
  const HWND h = w->Create(nullptr, u"order", DuiLib::WS_POPUP, 0, 0, 0, 0, 0);
  std::atomic<int> value{0};
  std::atomic<int> result{-1};
  std::thread worker([&] { result = RunOnUiAndWait(h, [&] { value = 7; }) ? 1 : 0; });
  PumpUntil([&] { return result.load() != -1; });
  worker.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(value.load(), 7);

  // Posted, then the window is destroyed before the task is delivered: the worker wakes
  // with false and the task never runs.
  result = -1;
  std::atomic<bool> posted{false};
  std::thread late([&] {
    posted = true;
    result = RunOnUiAndWait(h, [&] { value = 9; }) ? 1 : 0;
  });
  testsupport::SleepUntil([&] { return posted.load(); }, "the late thread to start");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::DestroyWindow(h);
  PumpUntil([&] { return result.load() != -1; });
  late.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(value.load(), 7);
  EXPECT_FALSE(PostUiTask(h, [] {}));
  PumpIdle();
  delete w;
}

}  // namespace
}  // namespace coretest
