/*
 * Builds one window from XML and compares each control's rectangle with hand-computed numbers,
 * covering inset, spacing, padding, fixed and stretched sizes and a floating child.
 */
#include <gtest/gtest.h>

#include "test_window.h"
#include "toolkit/builder.h"
#include "toolkit/container.h"
#include "toolkit/label.h"

namespace tktest {
namespace {

using driver::UiDriver;

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { UiDriver::Init(); }
  void TearDown() override { UiDriver::Pump(); }
};

TEST_F(BuilderTest, BoxLayoutsPlaceFixedAndStretchedChildren) {
  // Down the column, 300 less 20 of inset, 70 of fixed labels and two gaps of 5 leaves 200 for the
  // row. Across it, 380 less 2 of padding, 50 and 100 leaves 228 for "b". The floating button
  // keeps its own pos and takes no space from the others.
  TestWindow w(Layout(uR"(<VerticalLayout name="root" inset="10,10,10,10" childpadding="5">
      <Label name="top" height="30"/>
      <HorizontalLayout name="row">
        <Button name="a" width="50" padding="2,0,0,0"/>
        <Button name="b"/>
        <Button name="c" width="100"/>
      </HorizontalLayout>
      <Label name="bottom" height="40"/>
      <Button name="f" float="true" pos="5,6,25,16"/>
    </VerticalLayout>)"));
  w.Open();
  EXPECT_EQ(w.Get<CControlUI>(u"top")->GetPos(), (RECT{10, 10, 390, 40}));
  EXPECT_EQ(w.Get<CControlUI>(u"row")->GetPos(), (RECT{10, 45, 390, 245}));
  EXPECT_EQ(w.Get<CControlUI>(u"a")->GetPos(), (RECT{12, 45, 62, 245}));
  EXPECT_EQ(w.Get<CControlUI>(u"b")->GetPos(), (RECT{62, 45, 290, 245}));
  EXPECT_EQ(w.Get<CControlUI>(u"c")->GetPos(), (RECT{290, 45, 390, 245}));
  EXPECT_EQ(w.Get<CControlUI>(u"bottom")->GetPos(), (RECT{10, 250, 390, 290}));
  EXPECT_EQ(w.Get<CControlUI>(u"f")->GetPos(), (RECT{5, 6, 25, 16}));
  w.Close(0);
  UiDriver::Pump();
}

}  // namespace
}  // namespace tktest
