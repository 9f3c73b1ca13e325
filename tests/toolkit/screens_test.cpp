// Screens as the toolkit reports them, with Qt's offscreen platform given two screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "toolkit/testing/screen_config.h"
#include "toolkit/testing/ui_driver.h"
#include "test_window.h"
#include "toolkit/window.h"

namespace {

using namespace DuiLib;

// Written before main, so the application is created with this configuration; removed
// when the process ends.
const driver::ScreenConfig kScreens(R"({"screens": [
    {"name": "primary", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "wide", "x": 1920, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
const bool kConfigured = [] {
  kScreens.Use();
  return !kScreens.Path().empty();
}();

TEST(ScreensTest, MonitorsAreListedInPhysicalPixelsPrimaryFirst) {
  ASSERT_TRUE(kConfigured);
  driver::UiDriver::Init();
  std::vector<RECT> screens = GetMonitorRects();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0], (RECT{0, 0, 1920, 1080}));
  EXPECT_EQ(screens[1], (RECT{1920, 0, 4480, 1440}));
  EXPECT_EQ(GetVirtualScreenRect(), (RECT{0, 0, 4480, 1440}));
}

// A dialog is centred over its owner and kept inside the owner's screen, not the screen
// the dialog was created on.
TEST(ScreensTest, DialogsCentreOverTheOwnerOnTheOwnersScreen) {
  driver::UiDriver::Init();
  struct Case {
    const char* where;
    int x, y, cx, cy;       // the owner
    int dialogX, dialogY;   // where the 400 x 200 dialog lands
  } cases[] = {
      {"owner in the middle of the wide screen", 2400, 300, 1200, 700, 2800, 550},
      {"owner at the wide screen's right edge", 3800, 600, 1000, 600, 4080, 800},
      {"owner on the primary", 100, 100, 800, 500, 300, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    tktest::TestWindow owner(tktest::Layout(u"<VerticalLayout/>", c.cx, c.cy), u"OwnerWnd");
    owner.Create(nullptr, u"owner", WS_POPUP | WS_VISIBLE, 0, c.x, c.y, c.cx, c.cy);
    owner.SetWindowPos(c.x, c.y, c.cx, c.cy);
    tktest::TestWindow dialog(tktest::Layout(u"<VerticalLayout/>", 400, 200), u"DlgWnd");
    dialog.Create(owner, u"msgwnd", WS_POPUP, WS_EX_TOOLWINDOW);
    dialog.CenterWindow();
    const RECT rc = dialog.GetWindowRect();
    EXPECT_EQ(rc.left, c.dialogX);
    EXPECT_EQ(rc.top, c.dialogY);
    dialog.DestroyWindow();
    owner.DestroyWindow();
    driver::UiDriver::Pump();
  }
}

TEST(ScreensTest, TheLayoutFileGoesWithItsOwner) {
  std::string folder;
  {
    driver::ScreenConfig c(R"({"screens": []})");
    folder = c.Folder();
    ASSERT_FALSE(c.Path().empty());
    EXPECT_EQ(c.Path().rfind(folder, 0), 0u);
    EXPECT_EQ(::access(c.Path().c_str(), R_OK), 0);
  }
  EXPECT_NE(::access(folder.c_str(), F_OK), 0);
}

}  // namespace
