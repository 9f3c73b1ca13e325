// The edit box's and the slider's stepping rules.
#include <gtest/gtest.h>

#include "test_window.h"
#include "toolkit/debug_output.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"

namespace tktest {
namespace {

using driver::UiDriver;

// Drives two sliders and an edit box with simulated mouse, wheel and key input, then checks their
// values, the notifications they raise and the debug lines they write. The fixture opens one
// window per test; notifications gather in w->seen and debug lines in debug, and both are cleared
// where a test counts from a fresh start. Most expected numbers follow from the slider geometry: a
// 200 pixel track less a 10 pixel thumb leaves 190 pixels of travel for values 0 to 100. The edit
// never changes its own number on a step, it only notifies.
class SteppingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiDriver::Init();
    SetDebugOutputSink([this](std::u16string_view s) { debug.emplace_back(s); });
    // Slider "s": 200 x 20 at (0, 0), thumb 10 x 10; vertical "v": 20 x 200 at (0, 100).
    w = std::make_unique<TestWindow>(Layout(uR"(<Container>
        <Slider name="s" float="true" pos="0,0,200,20" min="0" max="100" value="50" thumbsize="10,10"/>
        <Slider name="v" float="true" pos="0,100,20,300" hor="false" min="0" max="100" value="50" thumbsize="10,10"/>
        <Edit name="e" float="true" pos="220,0,320,24" text="12"/>
        <Edit name="e2" float="true" pos="220,40,320,64" text="7"/>
      </Container>)"));
    w->Open();
    s = w->Get<CSliderUI>(u"s");
    v = w->Get<CSliderUI>(u"v");
    e = w->Get<CEditUI>(u"e");
  }
  void TearDown() override {
    // The sink captures this fixture, so it is removed before the fixture goes away; closing the
    // window afterwards can no longer write to debug.
    SetDebugOutputSink(nullptr);
    w->onNotify = nullptr;
    w->DestroyWindow();
    UiDriver::Pump();
  }
  size_t Count(const std::u16string& type) const { return w->Named(type).size(); }
  std::unique_ptr<TestWindow> w;
  CSliderUI* s = nullptr;
  CSliderUI* v = nullptr;
  CEditUI* e = nullptr;
  std::vector<std::u16string> debug;
};

TEST_F(SteppingTest, ThumbRectangleFollowsTheValue) {
  // The offset is 190 * value / 100, rounded down. For 33 that is 62.7, so the horizontal thumb
  // starts at 62. The vertical slider grows upwards, so its thumb starts at 300 - 10 - 62 = 228.
  struct Case { int value; RECT h; RECT vert; } cases[] = {
      {0, {0, 5, 10, 15}, {5, 290, 15, 300}},
      {50, {95, 5, 105, 15}, {5, 195, 15, 205}},
      {100, {190, 5, 200, 15}, {5, 100, 15, 110}},
      {33, {62, 5, 72, 15}, {5, 228, 15, 238}},
  };
  for (const Case& c : cases) {
    s->SetValue(c.value);
    v->SetValue(c.value);
    EXPECT_EQ(s->GetThumbRect(), c.h) << c.value;
    EXPECT_EQ(v->GetThumbRect(), c.vert) << c.value;
  }
}

TEST_F(SteppingTest, PointMapsToValue) {
  // The value follows the thumb's centre, which runs from 5 to 195, and points past the ends are
  // clamped. On the vertical slider y 150 gives (295 - 150) * 100 / 190 = 76.3, so 76.
  struct Case { POINT pt; int h; int vert; } cases[] = {
      {{195, 0}, 100, 0}, {{5, 0}, 0, 0},   {{100, 0}, 50, 0}, {{0, 0}, 0, 0},
      {{0, 295}, 0, 0},   {{0, 105}, 0, 100}, {{0, 200}, 0, 50}, {{0, 150}, 0, 76},
  };
  for (const Case& c : cases) {
    // A y of 0 marks the cases meant for the horizontal slider; the vertical cases all have a y
    // above 100.
    if (c.pt.y == 0) EXPECT_EQ(s->ValueFromPoint(c.pt), c.h) << c.pt.x;
    else EXPECT_EQ(v->ValueFromPoint(c.pt), c.vert) << c.pt.y;
  }
}

TEST_F(SteppingTest, PressOnTheTrackNeitherCapturesNorNotifiesAndTheReleaseSteps) {
  s->SetChangeStep(10);
  // At value 50 the thumb covers x 95 to 105, so 180 is on the track to its right. The step of 10
  // is taken on release and its direction depends on the side of the thumb.
  UiDriver::Press(s, POINT{180, 10});
  EXPECT_FALSE(s->GetState() & UISTATE_CAPTURED);
  EXPECT_EQ(Count(u"valuechanged"), 0u);
  UiDriver::Release(s, POINT{180, 10});
  EXPECT_EQ(s->GetValue(), 60);
  EXPECT_EQ(Count(u"valuechanged"), 1u);
  UiDriver::Click(s, POINT{2, 10});  // left of the thumb
  EXPECT_EQ(s->GetValue(), 50);
  UiDriver::Click(s, POINT{100, 2});  // above the thumb, beside it horizontally: no change
  EXPECT_EQ(s->GetValue(), 50);
  EXPECT_EQ(Count(u"valuechanged"), 2u);
}

TEST_F(SteppingTest, StepBeyondTheRangeIsDroppedNotClamped) {
  s->SetChangeStep(10);
  // 95 + 10 = 105 is above the maximum, so the whole step is dropped: the value stays at 95
  // instead of going to 100, and nothing is notified.
  s->SetValue(95);
  UiDriver::Click(s, POINT{199, 10});
  EXPECT_EQ(s->GetValue(), 95);
  EXPECT_EQ(Count(u"valuechanged"), 0u);
}

TEST_F(SteppingTest, PressOnTheThumbAtItsOwnValueRaisesNothing) {
  UiDriver::Press(s);  // centre (100, 10) maps to 50
  EXPECT_TRUE(s->GetState() & UISTATE_CAPTURED);
  EXPECT_EQ(Count(u"valuechanged"), 0u);
  UiDriver::Release(s);
  EXPECT_FALSE(s->GetState() & UISTATE_CAPTURED);
  EXPECT_EQ(Count(u"valuechanged"), 0u);
  // The debug text is compared exactly and in order, so changing a message or the sequence of
  // checks on a press breaks this test.
  EXPECT_EQ(debug.front(), u"on UIEVENT_BUTTONDOWN x(100) y(10)\n");
  EXPECT_EQ(debug[1], u"thumb rect left(95) top(5) right(105) bottom(15)\n");
  EXPECT_EQ(debug[2], u"get mouse in thumb rect\n");
  EXPECT_EQ(debug[3], u"UISTATE_CAPTURED\n");
}

TEST_F(SteppingTest, DragReportsOnlyThroughMoveNotificationsWithSendMove) {
  // The drag goes from 50 to 60 at x 120, stays there for the repeated move, and reaches 76 at x
  // 150. That makes two changes, which are reported only when sendmove is on; the value follows
  // the thumb in both cases.
  struct Case { bool sendmove; size_t moves; } cases[] = {{false, 0}, {true, 2}};
  for (const Case& c : cases) {
    s->SetValue(50);
    w->seen.clear();
    s->SetSendMove(c.sendmove);
    UiDriver::Press(s);
    UiDriver::Move(s, POINT{120, 10}, true);
    UiDriver::Move(s, POINT{120, 10}, true);  // the same value again: nothing
    UiDriver::Move(s, POINT{150, 10}, true);
    UiDriver::Release(s, POINT{150, 10});
    EXPECT_EQ(s->GetValue(), 76);
    EXPECT_EQ(Count(u"movevaluechanged"), c.moves);
    EXPECT_EQ(Count(u"valuechanged"), 0u);
  }
}

TEST_F(SteppingTest, SetValueIsIgnoredWhileTheThumbIsHeld) {
  UiDriver::Press(s);
  s->SetValue(10);
  EXPECT_EQ(s->GetValue(), 50);
  UiDriver::Release(s);
  s->SetValue(10);
  EXPECT_EQ(s->GetValue(), 10);
}

TEST_F(SteppingTest, ProgressSetValueIgnoresEqualAndOutOfRange) {
  // The value carries over from case to case: 50, 101 and -1 all leave it at 50, then 100 and 0
  // are accepted because both ends belong to the range.
  struct Case { int set; int expect; } cases[] = {{50, 50}, {101, 50}, {-1, 50}, {100, 100}, {0, 0}};
  for (const Case& c : cases) {
    s->SetValue(c.set);
    EXPECT_EQ(s->GetValue(), c.expect) << c.set;
  }
}

TEST_F(SteppingTest, WheelStepsTheSliderWithinItsRange) {
  s->SetChangeStep(5);
  UiDriver::Wheel(s, 1);
  EXPECT_EQ(s->GetValue(), 55);
  // Two notches down are two separate steps, 55 to 50 to 45, so together with the step up there
  // are three notifications.
  UiDriver::Wheel(s, -2);
  EXPECT_EQ(s->GetValue(), 45);
  EXPECT_EQ(Count(u"valuechanged"), 3u);
  s->SetValue(100);
  w->seen.clear();
  UiDriver::Wheel(s, 1);
  EXPECT_EQ(s->GetValue(), 100);
  EXPECT_EQ(Count(u"valuechanged"), 0u);
}

TEST_F(SteppingTest, DisabledSliderIgnoresPressesAndReleases) {
  s->SetEnabled(false);
  UiDriver::Click(s, POINT{180, 10});
  // This click lands on the thumb, the one above on the track, so both ways of pressing are
  // covered.
  UiDriver::Click(s);
  UiDriver::Wheel(s, 1);
  EXPECT_EQ(s->GetValue(), 50);
  EXPECT_EQ(Count(u"valuechanged"), 0u);
}

TEST_F(SteppingTest, SliderWithoutMouseInputHandsMouseEventsOn) {
  s->SetMouseEnabled(false);
  TEventUI ev;
  ev.Type = UIEVENT_BUTTONUP;
  ev.ptMouse = POINT{180, 10};
  // The event goes straight to the control, past the window's own mouse handling. At (180, 10) a
  // release would normally step the value up.
  s->DoEvent(ev);
  EXPECT_EQ(s->GetValue(), 50);
}

TEST_F(SteppingTest, EmptyRangeAndShortTrackDoNotDivideByZero) {
  s->SetMinValue(10);
  s->SetMaxValue(10);
  // With minimum and maximum equal there is no range to divide by: any point gives the minimum and
  // the thumb stays at the start of the track.
  EXPECT_EQ(s->ValueFromPoint(POINT{100, 10}), 10);
  RECT t = s->GetThumbRect();
  EXPECT_EQ(t.left, 0);
  s->SetMaxValue(100);
  // A thumb as wide as the track leaves no travel. The end position is then 200 - 100 = 100, so
  // the point at x 100 already counts as the maximum. At a width of 201 the travel is negative and
  // the result must be the same.
  s->SetThumbSize(SIZE{200, 10});
  EXPECT_EQ(s->ValueFromPoint(POINT{100, 10}), 100);  // right - w/2 = 100
  s->SetThumbSize(SIZE{201, 10});
  EXPECT_EQ(s->ValueFromPoint(POINT{100, 10}), 100);
}

TEST_F(SteppingTest, EditWheelRaisesOneStepNotificationAndLeavesTheText) {
  struct Case { int notches; const char16_t* type; const char16_t* line; } cases[] = {
      {1, u"valuechangedup", u"SB_LINEUP\n"}, {-1, u"valuechangeddown", u"SB_LINEDOWN\n"}};
  for (const Case& c : cases) {
    w->seen.clear();
    debug.clear();
    UiDriver::Wheel(e, c.notches);
    // The whole list is compared, so a step must raise its one notification and no textchanged
    // beside it.
    EXPECT_EQ(w->Types(), std::vector<std::u16string>{c.type});
    EXPECT_EQ(debug, std::vector<std::u16string>{c.line});
    EXPECT_EQ(e->GetText(), u"12");
  }
  // Still raised for an edit whose mouse input is off (the event reaches it from its parent).
  e->SetMouseEnabled(false);
  w->seen.clear();
  TEventUI ev;
  ev.Type = UIEVENT_SCROLLWHEEL;
  ev.wParam = SB_LINEUP;
  e->DoEvent(ev);
  EXPECT_EQ(Count(u"valuechangedup"), 1u);
  e->SetEnabled(false);
  w->seen.clear();
  e->DoEvent(ev);
  EXPECT_EQ(Count(u"valuechangedup"), 0u);
}

// A high-resolution wheel or a touchpad splits one notch into small deltas: the edit and
// the slider step once per 120 of angle, and a turn back drops the part gathered.
TEST_F(SteppingTest, SmallWheelDeltasAddUpToOneStepPerNotch) {
  // In the turn-back case 60 + 50 = 110 is short of a notch and is dropped at -30; then -30 - 90 =
  // -120 gives one step down.
  struct Case {
    const char* what;
    std::vector<int> deltas;
    size_t up, down;
  } cases[] = {
      {"eight fifteens", {15, 15, 15, 15, 15, 15, 15, 15}, 1, 0},
      {"three notches in thirds", {40, 40, 40, 40, 40, 40, 40, 40, 40}, 3, 0},
      {"down in thirds", {-40, -40, -40}, 0, 1},
      {"a turn back drops the rest", {60, 50, -30, -90}, 0, 1},
      {"two notches at once", {240}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w->seen.clear();
    for (int d : c.deltas) UiDriver::WheelAngle(e, d);
    EXPECT_EQ(Count(u"valuechangedup"), c.up);
    EXPECT_EQ(Count(u"valuechangeddown"), c.down);
    // A delta of the opposite sign drops what was gathered. The single unit it leaves is too small
    // to change the next case: 1 + 60 + 50 = 111 is still below 120.
    UiDriver::WheelAngle(e, c.deltas.back() > 0 ? -1 : 1);  // starts the next case afresh
  }
  s->SetValue(50);
  for (int i = 0; i < 8; ++i) UiDriver::WheelAngle(s, 15);
  EXPECT_EQ(s->GetValue(), 51);
}

TEST_F(SteppingTest, ArrowKeysInTheOpenEditRaiseNotificationsAndKeepTheCaret) {
  UiDriver::Click(e);
  ASSERT_TRUE(e->IsEditing());
  // Selecting everything makes the typed digits replace the "12" from the layout instead of being
  // added to it.
  e->SetSel(0, -1);
  UiDriver::Type(w.get(), u"345");
  EXPECT_EQ(e->GetText(), u"345");
  int caret = e->GetCaretPos();
  struct Case { WPARAM vk; const char16_t* type; } cases[] = {
      {VK_UP, u"valuechangedup"}, {VK_DOWN, u"valuechangeddown"}, {VK_LEFT, u"valuechangedleft"},
      {VK_RIGHT, u"valuechangedright"}, {VK_RETURN, u"return"}};
  // Held Shift, Ctrl or Alt change nothing: the key steps and the caret stays.
  struct Mods { bool shift, alt, ctrl; } mods[] = {{false, false, false}, {false, false, true}, {false, true, false},
                                                   {true, false, false}, {true, true, true}};
  for (const Mods& m : mods) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "vk " << c.vk << " shift " << m.shift << " alt " << m.alt << " ctrl " << m.ctrl);
      w->seen.clear();
      UiDriver::Key(w.get(), c.vk, m.shift, m.alt, m.ctrl);
      EXPECT_EQ(w->Types(), std::vector<std::u16string>{c.type});
      // This has to stop the test, because front() on an empty list is undefined.
      ASSERT_FALSE(w->seen.empty());
      EXPECT_EQ(w->seen.front().sender, u"e");
      EXPECT_EQ(e->GetCaretPos(), caret);
    }
  }
  EXPECT_EQ(e->GetText(), u"345");
}

TEST_F(SteppingTest, TypingRaisesTextChangedAndSetTextRaisesNothing) {
  UiDriver::Click(e);
  e->SetSel(0, -1);
  UiDriver::Type(w.get(), u"9");
  EXPECT_EQ(Count(u"textchanged"), 1u);
  EXPECT_EQ(e->GetText(), u"9");
  // Only user input raises textchanged. The count stays at 1, so a handler may call SetText
  // without triggering itself again.
  e->SetText(u"44");
  EXPECT_EQ(Count(u"textchanged"), 1u);
  EXPECT_EQ(e->GetText(), u"44");
}

TEST_F(SteppingTest, MaxCharAndReadOnlyLimitTyping) {
  e->SetMaxChar(3);
  UiDriver::Click(e);
  e->SetSel(0, -1);
  UiDriver::Type(w.get(), u"12345");
  EXPECT_EQ(e->GetText(), u"123");
  e->SetReadOnly(true);
  UiDriver::Type(w.get(), u"9");
  EXPECT_EQ(e->GetText(), u"123");
}

}  // namespace
}  // namespace tktest
