/*
 * Checks how monitors are listed and how a DPI is chosen from a screen size. The tests feed
 * CMonitorInfo hand-made monitor lists through RefreshFrom and read back the order, the widest
 * monitor and the overall bounds. The last one builds a real QGuiApplication on configured screens
 * instead and lets a new CMonitorInfo read them. There the widest rectangle also goes on into
 * DpiLadderValue, which joins the two halves.
 */
#include "app/shell/monitor_info.h"

#include <gtest/gtest.h>

#include "toolkit/testing/screen_config.h"

#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// Takes a position and a size but stores edges: Mon(1920, 0, 2560, 1440) becomes {1920, 0, 4480,
// 1440}. The work area equals the full rectangle.
screens::Monitor Mon(LONG l, LONG t, LONG w, LONG h, bool primary = false) {
  screens::Monitor m;
  m.rect = RECT{l, t, l + w, t + h};
  m.work = m.rect;
  m.primary = primary;
  return m;
}

// Both sides must reach a step: 3690 x 2160 gives 288, while 3689 x 2160 drops to 192. Likewise
// 4000 x 700 gives 77 despite its width, as does an empty size.
TEST(DpiLadder, PicksTheDpiFromTheWidestMonitorsSize) {
  struct Case {
    int w, h, dpi;
  } cases[] = {
      {1920, 1080, 144}, {1600, 900, 0},   {1366, 768, 0},    {1280, 700, 77},  {1024, 768, 77},
      {2560, 1440, 192}, {3840, 2160, 288}, {3690, 2160, 288}, {3689, 2160, 192}, {2460, 1440, 192},
      {2459, 1440, 144}, {1900, 1080, 144}, {1899, 1080, 0},   {1280, 720, 0},   {1279, 720, 77},
      {1920, 719, 77},   {4000, 700, 77},   {0, 0, 77},
  };
  for (const auto& c : cases) EXPECT_EQ(DpiLadderValue(c.w, c.h), c.dpi) << c.w << " x " << c.h;
}

// Index 0 is the primary wherever it stands in the list or on the desktop; a monitor at left -1024
// still comes after it.
TEST(MonitorInfo, OrdersTheOtherMonitorsByLeftThenTopAndFindsTheWidest) {
  struct Case {
    const char* what;
    std::vector<screens::Monitor> monitors;
    std::vector<RECT> expected;  // by index 0 .. count-1
    RECT widest;
  } cases[] = {
      {"one monitor", {Mon(0, 0, 1600, 900, true)}, {{0, 0, 1600, 900}}, {0, 0, 1600, 900}},
      {"wider second monitor",
       {Mon(0, 0, 1920, 1080, true), Mon(1920, 0, 2560, 1440)},
       {{0, 0, 1920, 1080}, {1920, 0, 4480, 1440}},
       {1920, 0, 4480, 1440}},
      {"equal widths keep the primary",
       {Mon(1920, 0, 1920, 1200), Mon(0, 0, 1920, 1080, true)},
       {{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}},
       {0, 0, 1920, 1080}},
      {"left of the primary sorts first, equal lefts by top",
       {Mon(0, 0, 1280, 1024, true), Mon(1280, 600, 1600, 900), Mon(1280, -300, 1600, 900), Mon(-1024, 0, 1024, 768)},
       {{0, 0, 1280, 1024}, {-1024, 0, 0, 768}, {1280, -300, 2880, 600}, {1280, 600, 2880, 1500}},
       {1280, -300, 2880, 600}},
  };
  for (const auto& c : cases) {
    CMonitorInfo info;
    info.RefreshFrom(c.monitors);
    ASSERT_EQ(info.GetMonitorCount(), static_cast<int>(c.expected.size())) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(info.GetMonitorRect(static_cast<int>(i)), c.expected[i]) << c.what << " index " << i;
    EXPECT_EQ(info.GetWidestMonitorRect(), c.widest) << c.what;
    const RECT none{-1, -1, -1, -1};
    EXPECT_EQ(info.GetMonitorRect(-1), none) << c.what;
    EXPECT_EQ(info.GetMonitorRect(static_cast<int>(c.expected.size()) + 1), none) << c.what;
  }
}

TEST(MonitorInfo, TheVirtualScreenBoundsEveryMonitor) {
  CMonitorInfo info;
  info.RefreshFrom({Mon(0, 0, 1920, 1080, true), Mon(-1024, 100, 1024, 768), Mon(1920, -200, 1280, 1024)});
  EXPECT_EQ(info.GetMainScreenRect(), (RECT{0, 0, 1920, 1080}));
  // Each edge is the outermost one found: left and top come from different monitors, right is 1920
  // + 1280 = 3200, and bottom stays 1080.
  EXPECT_EQ(info.GetVirtualScreenRect(), (RECT{-1024, -200, 3200, 1080}));
}

// Qt's offscreen platform given three screens (it orders them by name and makes the first
// the primary): the primary, a high-density screen whose
// physical size is twice its geometry, and one left of the primary.
TEST(MonitorInfo, ReadsTheQtScreensInPhysicalPixels) {
  const DuiLib::driver::ScreenConfig screens(R"({"screens": [
    {"name": "a-main", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "b-dense", "x": 1920, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2},
    {"name": "c-left", "x": -1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
  ]})");
  // The screens and the scaling variable must be in place before the application is constructed,
  // because Qt reads them at start-up.
  screens.Use();
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both outlive it
  // as statics.
  static int argc = 1;
  static char arg0[] = "monitor_info_test";
  static char* argv[] = {arg0, nullptr};
  auto app = std::make_unique<QGuiApplication>(argc, argv);

  CMonitorInfo info;
  ASSERT_EQ(info.GetMonitorCount(), 3);
  EXPECT_EQ(info.GetMainScreenRect(), (RECT{0, 0, 1920, 1080}));
  EXPECT_EQ(info.GetMonitorRect(1), (RECT{-1024, 0, 0, 768}));
  // With a dpr of 2, 1280 x 720 becomes 2560 x 1440, so the right edge is 1920 + 2560 = 4480.
  EXPECT_EQ(info.GetMonitorRect(2), (RECT{1920, 0, 4480, 1440}));
  const RECT widest = info.GetWidestMonitorRect();
  EXPECT_EQ(widest, (RECT{1920, 0, 4480, 1440}));
  EXPECT_EQ(DpiLadderValue(widest.right - widest.left, widest.bottom - widest.top), 192);
  app.reset();
}

}  // namespace
