// The ladder on real screens: Qt's offscreen platform given a 1920 x 1080 primary and a
// 2560 x 1440 monitor on its right (the first screen by name is the primary).
#include "app/shell/dpi_ladder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "toolkit/testing/screen_config.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "app/shell/log.h"
#include "app/shell/monitor_info.h"
#include "app/shell/msg_wnd.h"
#include "platform/wstr.h"
#include "tests/app/ui_support.h"
#include "tests/support/log_lines.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

// Gives the whole test program its two monitors. Side by side they span x from 0 to 1920 and from
// 1920 to 4480, so a window's left edge tells which monitor it is on.
class TwoScreens : public ::testing::Environment {
 public:
  void SetUp() override {
    // A private folder per process (ctest runs tests side by side), removed at the end.
    screens_ = std::make_unique<DuiLib::driver::ScreenConfig>(R"({"screens": [
      {"name": "a", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "b", "x": 1920, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    // Qt reads its screens when the application starts, so the configuration has to be in use
    // before any interface code runs.
    screens_->Use();
    uitest::SetUpSkin();
  }
  void TearDown() override { screens_.reset(); }

 private:
  std::unique_ptr<DuiLib::driver::ScreenConfig> screens_;
};
// The initialiser registers the environment before the tests run, and googletest takes ownership
// of the object and deletes it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TwoScreens);

TEST(DpiLadderOnScreens, TheWidestMonitorSetsTheScaleAndIsLogged) {
  char tmpl[] = "/tmp/dpi_log_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string log = std::string(tmpl) + "/save.log";
  ASSERT_TRUE(InitConsoleWindow(wstr::Utf8ToWide(log).c_str()));
  CPaintManagerUI pm;
  // The result is the widest monitor's rectangle in desktop coordinates, 1920 + 2560 = 4480 on the
  // right. The scale goes into the paint manager that was passed in, here 200 percent for a width
  // of 2560.
  const RECT widest = ApplyDpiLadder(&pm);
  // The log is closed before it is read back and deleted.
  CloseLog();
  EXPECT_EQ(widest, (RECT{1920, 0, 4480, 1440}));
  EXPECT_EQ(pm.GetDPIObj()->GetScale(), 200);
  const std::u16string text = testsupport::LogText(log);
  EXPECT_NE(text.find(u"screen size 2560 x 1440\n"), std::u16string::npos) << wstr::WideToUtf8(text);
  // The file goes first, because a folder can be removed this way only when it is empty.
  std::remove(log.c_str());
  std::remove(tmpl);
}

// The check runs inside the modal loop, when initialisation is over. GetInitSize still gives the
// unscaled size, so at 200 percent the window measures twice that in both directions.
TEST(DpiLadderOnScreens, ADialogTakesTheLadderScaleInItsInitialisation) {
  uitest::AnswerNextModal([](CWindowWnd* w) {
    EXPECT_EQ(uitest::Manager(w)->GetDPIObj()->GetScale(), 200);
    const RECT rc = w->GetWindowRect();
    const SIZE init = uitest::Manager(w)->GetInitSize();
    EXPECT_EQ(rc.right - rc.left, init.cx * 2);
    EXPECT_EQ(rc.bottom - rc.top, init.cy * 2);
    w->Close(1);
  });
  EXPECT_EQ(ShowMsgWnd(nullptr, u"${tips}", u"text"), 1);
}

// A minimal main window whose skin is XML text instead of a file name. The ladder runs first, as
// its result is the monitor rectangle that the placing needs.
class Frame : public WindowImplBase {
 public:
  CDuiString GetSkinFile() override { return u"<Window size='1230,650'><Control/></Window>"; }
  LPCTSTR GetWindowClassName() const override { return u"FrameWnd"; }
  void InitWindow() override { PlaceOnWidestMonitor(this, &m_pm, ApplyDpiLadder(&m_pm)); }
};

TEST(DpiLadderOnScreens, TheMainWindowGoesToTheWidestMonitorAtItsScale) {
  Frame f;
  // Created at 0,0 on the left monitor, so a left edge of 1920 can only come from the placing. The
  // size doubles from 1230 x 650 to 2460 x 1300.
  f.Create(nullptr, u"Zivra DSP Audio", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 1230, 650);
  const RECT rc = f.GetWindowRect();
  EXPECT_EQ(rc.left, 1920);
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(rc.right - rc.left, 2460);
  EXPECT_EQ(rc.bottom - rc.top, 1300);
  CMonitorInfo info;
  // The offset 10,20 counts from the corner of monitor 0, which lies at 0,0. The move keeps the
  // size, although 2460 is wider than that monitor's 1920.
  info.MoveWindowToMonitor(f.GetHWND(), 0, 10, 20);
  EXPECT_EQ(f.GetWindowRect().left, 10);
  EXPECT_EQ(f.GetWindowRect().top, 20);
  EXPECT_EQ(f.GetWindowRect().right - f.GetWindowRect().left, 2460);
  f.DestroyWindow();
  UiDriver::Pump();
}

}  // namespace
