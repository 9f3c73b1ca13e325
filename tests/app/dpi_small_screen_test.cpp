// The main window on a 1366 x 768 screen (a common laptop panel): at start and after each
// DPI typed into "edt_dpi" and taken with "btnDpi", the window lies inside the screen, at
// the largest step of the DPI ladder that fits there, every control inside it, and the
// edit shows the DPI in use.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/app/main_wnd_support.h"
#include "tests/app/picture_checks.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(R"({"screens": [
  {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");

const RECT kScreen{0, 0, 1366, 768};

class SmallScreen : public mwtest::MainWindowTest {
 protected:
  CControlUI* C(const char16_t* name) { return uitest::Find(wnd_, name); }

  void TypeDpi(const char16_t* text) { mwtest::TakeDpi(wnd_, text); }

  void ExpectWholeWindowOnScreen(int dpi, int percent) {
    CPaintManagerUI* pm = uitest::Manager(wnd_);
    EXPECT_EQ(pm->GetDPI(), dpi);
    EXPECT_EQ(pm->GetDPIObj()->GetScale(), percent);
    const RECT r = wnd_->GetWindowRect();
    EXPECT_TRUE(pictures::Inside(r, kScreen)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(r.right - r.left, 1230 * percent / 100);
    EXPECT_EQ(r.bottom - r.top, 650 * percent / 100);
    const QImage image = uitest::Render(wnd_);
    ASSERT_FALSE(image.isNull());
    for (const std::string& c : pictures::ControlsOutside(pm, image.size())) ADD_FAILURE() << "outside: " << c;
    // The close and DPI buttons, the way back, are on the screen and drawn.
    for (const char16_t* name : {u"closebtn", u"btnDpi", u"edt_dpi"}) {
      const RECT c = C(name)->GetPos();
      EXPECT_TRUE(pictures::Inside(RECT{r.left + c.left, r.top + c.top, r.left + c.right, r.top + c.bottom}, kScreen))
          << wstr::WideToUtf8(name);
    }
    EXPECT_EQ(C(u"edt_dpi")->GetText(), wstr::Utf8ToWide(std::to_string(dpi)));
  }
};

TEST_F(SmallScreen, TheStartFitsTheScreen) {
  ASSERT_TRUE(kScreens);
  wnd_ = Open();
  ExpectWholeWindowOnScreen(96, 100);
}

TEST_F(SmallScreen, EveryDpiStepLeavesTheWindowOnTheScreen) {
  ASSERT_TRUE(kScreens);
  wnd_ = Open();
  struct Step {
    const char16_t* typed;
    int dpi, percent;  // in use afterwards
  } steps[] = {
      {u"77", 77, 80},   {u"96", 96, 100},  {u"144", 96, 100}, {u"192", 96, 100},
      {u"288", 96, 100}, {u"77", 77, 80},   {u"120", 96, 100}, {u"104", 104, 108},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(wstr::WideToUtf8(s.typed));
    TypeDpi(s.typed);
    ExpectWholeWindowOnScreen(s.dpi, s.percent);
  }
}

TEST_F(SmallScreen, AWindowMovedToTheScreensEdgeIsBroughtBackWhole) {
  ASSERT_TRUE(kScreens);
  wnd_ = Open();
  TypeDpi(u"77");
  // Dragged to the bottom-right corner, then grown back to 100 %.
  wnd_->MoveWindow(1366 - 984, 768 - 520);
  UiDriver::Pump();
  TypeDpi(u"96");
  ExpectWholeWindowOnScreen(96, 100);
}

}  // namespace
