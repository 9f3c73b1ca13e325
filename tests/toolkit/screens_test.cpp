// Screens as the toolkit reports them, with Qt's offscreen platform given two screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "toolkit/testing/ui_driver.h"
#include "toolkit/window.h"

namespace {

using namespace DuiLib;

// Runs before main, so the application is created with this configuration.
const bool kConfigured = [] {
  std::string path = "/tmp/zivra_tk_screens_" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << R"({"screens": [
    {"name": "primary", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "wide", "x": 1920, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
  return true;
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

}  // namespace
