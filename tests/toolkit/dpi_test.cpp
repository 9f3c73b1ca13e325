// DPI scaling: positions, sizes, paddings and fonts scale about the top-left.
#include <gtest/gtest.h>

#include <QFont>

#include "test_window.h"
#include "toolkit/label.h"

namespace tktest {
namespace {

using driver::UiDriver;

class DpiTest : public ::testing::Test {
 protected:
  void SetUp() override { UiDriver::Init(); }
  void TearDown() override { UiDriver::Pump(); }
};

const char16_t* kLayout = uR"(<Window size="400,200">
  <Font id="0" name="WenQuanYi Micro Hei" size="12" default="true"/>
  <Font id="1" name="WenQuanYi Micro Hei" size="20" bold="true"/>
  <VerticalLayout inset="10,10,10,10">
    <Label name="a" height="30" padding="4,2,0,0" width="100"/>
    <Control name="b" float="true" pos="20,40,60,50"/>
  </VerticalLayout></Window>)";

TEST_F(DpiTest, ScaleIsDpiTimes100Over96Rounded) {
  // 77 dpi gives 80.2 and so 80, while 120 dpi gives exactly 125.
  struct Case { int dpi; int scale; } cases[] = {{96, 100}, {77, 80}, {144, 150}, {192, 200}, {288, 300}, {120, 125}};
  for (const Case& c : cases) {
    CDPI d;
    d.SetScale(static_cast<UINT>(c.dpi));
    EXPECT_EQ(d.GetScale(), c.scale) << c.dpi;
  }
}

TEST_F(DpiTest, SetDpiRescalesLayoutWindowAndFonts) {
  // At 144 dpi the left edge of "a" is (10 + 4) × 1.5 = 21 and its width 150, so it ends at 171.
  // At 77 dpi the scale is 80 %: left 11.2 becomes 11, top 9.6 becomes 10, and the font of 12 goes
  // from 9.6 to 10.
  struct Case { int dpi; RECT a; RECT b; int win_w; int font0; int font1; } cases[] = {
      {96, {14, 12, 114, 42}, {20, 40, 60, 50}, 400, 12, 20},
      {144, {21, 18, 171, 63}, {30, 60, 90, 75}, 600, 18, 30},
      {77, {11, 10, 91, 34}, {16, 32, 48, 40}, 320, 10, 16},  // sizes round to the nearest pixel
  };
  for (const Case& c : cases) {
    // A new window for each case, so every change starts from the unscaled layout and no rounding
    // carries over.
    TestWindow w(kLayout);
    w.Open();
    EXPECT_EQ(w.PM().GetInitSize(), (SIZE{400, 200}));
    bool posted = false;
    // Installed after Open, so only messages from the DPI change on can set the flag. It captures
    // a local of this loop round and is therefore removed before the window is destroyed.
    w.onMessage = [&](UINT m, WPARAM, LPARAM, BOOL&) -> LRESULT {
      if (m == WM_USER + 2) posted = true;
      return 0;
    };
    w.PM().SetDPI(c.dpi);
    UiDriver::Pump();
    w.PM().UpdateLayout();
    EXPECT_TRUE(posted) << c.dpi;
    EXPECT_EQ(w.Get<CControlUI>(u"a")->GetPos(), c.a) << c.dpi;
    EXPECT_EQ(w.Get<CControlUI>(u"b")->GetPos(), c.b) << c.dpi;
    EXPECT_EQ(w.GetClientRect().right, c.win_w) << c.dpi;
    EXPECT_EQ(w.PM().GetQFont(0).pixelSize(), c.font0) << c.dpi;
    EXPECT_EQ(w.PM().GetQFont(1).pixelSize(), c.font1) << c.dpi;
    EXPECT_TRUE(w.PM().GetQFont(1).bold());
    w.onMessage = nullptr;
    w.DestroyWindow();
  }
}

TEST_F(DpiTest, CodeSetFixedSizesArePixelsAtTheCurrentScale) {
  TestWindow w(kLayout);
  w.Open();
  w.PM().SetDPI(144);
  auto* a = w.Get<CControlUI>(u"a");
  // The fixed height follows the new DPI at once, without a layout pass. A value set from code is
  // taken as it is: 24 stays 24 and does not become 36.
  EXPECT_EQ(a->GetFixedHeight(), 45);  // the layout's 30 at 150 %
  a->SetFixedHeight(24);               // the program scales its own numbers
  EXPECT_EQ(a->GetFixedHeight(), 24);
  w.PM().UpdateLayout();
  EXPECT_EQ(a->GetHeight(), 24);
  w.DestroyWindow();
}

}  // namespace
}  // namespace tktest
