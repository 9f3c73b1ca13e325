// Input rules of the curve control: sequences of pointer events against the
// notifications they raise and the state they leave.
#include <gtest/gtest.h>

#include "curve_fixture.h"
#include "toolkit/debug_output.h"

namespace eqtest {
namespace {

// Replays scripted pointer events on a freshly built control and compares the notifications,
// capture state, selection and values they leave. The table rows share one loop: load the bands,
// set the two filter frequencies, play the steps, then check only the fields a row filled in. The
// single tests after it cover what a row cannot express: values between steps, cursors, a plot
// without size, and callbacks that change the control in the middle of a drag. Bands are loaded
// before the first event, since hits are tested against their positions.
enum Op { kDown, kMove, kUp };
struct Step {
  Op op;
  POINT p;
};

// Rows fill this by position, so a row that checks a late field must also fill the ones before it.
// The "not checked" marks cannot clash with real results: -1 is a genuine outcome for selected, hp
// and lp, and -99 lies far below the -18 dB floor.
struct Expect {
  std::vector<Seen> seen;
  int state = UIEqualizer::IDLE;
  int selected = -2;   // -2: not checked
  int hp = -2, lp = -2;
  int freq17 = -2;     // frequency of band 17 (1000 Hz at x 169)
  float gain17 = -99;  // gain of band 17, -99: not checked
};

struct Case {
  const char* name;
  bool parametric;
  int selected;  // passed to setEqData
  int hp, lp;
  std::vector<Step> steps;
  Expect want;
};

// Band 17 (1000 Hz, 0 dB) sits at (169, 120) on the 300 x 300 plot, its box [161, 177);
// band 16's box ends at 168 and band 18's starts at 171, so x 170 hits band 17 alone.
const POINT kBand17{170, 120};
// The expected numbers follow from the 300 x 300 plot. Frequency is logarithmic, 100 pixels per
// decade from 20 Hz: x 170 gives 20 * 10^1.7 = 1002 Hz, x 240 gives 5024 Hz. Gain is 10 pixels per
// dB around y 120: y 60 gives 6 dB, and the bottom edge gives (120 - 300) / 10 = -18 dB. A filter
// move past its partner is refused, not clamped: H at 100 Hz dragged to 2000 Hz with L at 1000 Hz
// stays at 100.
const std::vector<Case> kCases = {
    {"hover selects and notifies once", false, -1, -1, -1,
     {{kMove, kBand17}, {kMove, {172, 121}}, {kMove, {250, 40}}},
     {{{u"equalizer_eq", u"17"}}, UIEqualizer::IDLE, 17}},
    {"press captures without notifying", false, -1, -1, -1,
     {{kDown, kBand17}},
     {{}, UIEqualizer::INDEX_CAPTURED, 17}},
    {"release always notifies", false, -1, -1, -1,
     {{kDown, kBand17}, {kUp, kBand17}},
     {{{u"equalizer_eq", u"17"}}, UIEqualizer::IDLE, 17, -2, -2, 1000, 0.0f}},
    {"graphic drag changes gain only", false, -1, -1, -1,
     {{kDown, kBand17}, {kMove, {250, 60}}, {kUp, {250, 60}}},
     {{{u"equalizer_eq", u"17"}, {u"equalizer_eq", u"17"}}, UIEqualizer::IDLE, 17, -2, -2, 1000, 6.0f}},
    {"a move within 0.001 dB sends nothing", false, -1, -1, -1,
     {{kDown, kBand17}, {kMove, {169, 120}}, {kMove, {200, 120}}},
     {{}, UIEqualizer::INDEX_CAPTURED, 17, -2, -2, 1000, 0.0f}},
    {"parametric drag moves the frequency", true, -1, -1, -1,
     {{kDown, kBand17}, {kMove, {170, 120}}, {kUp, {170, 120}}},
     {{{u"equalizer_eq", u"17"}, {u"equalizer_eq", u"17"}}, UIEqualizer::IDLE, 17, -2, -2, 1002, 0.0f}},
    {"drag is clamped to the plot", false, -1, -1, -1,
     {{kDown, kBand17}, {kMove, {169, -50}}, {kUp, {169, 900}}},
     {{{u"equalizer_eq", u"17"}, {u"equalizer_eq", u"17"}}, UIEqualizer::IDLE, 17, -2, -2, 1000, -18.0f}},
    {"press on H deselects, drag notifies hp", false, 17, 100, 10000,
     {{kDown, {69, 205}}, {kMove, {169, 205}}, {kUp, {169, 205}}},
     {{{u"equalizer_hp", u""}, {u"equalizer_hp", u""}}, UIEqualizer::IDLE, -1, 980, 10000}},
    {"H cannot pass L, release still notifies", false, -1, 100, 1000,
     {{kDown, {69, 205}}, {kMove, {200, 205}}, {kUp, {200, 205}}},
     {{{u"equalizer_hp", u""}}, UIEqualizer::IDLE, -1, 100, 1000}},
    {"H drags while L is hidden", false, -1, 100, -1,
     {{kDown, {69, 205}}, {kMove, {200, 205}}, {kUp, {200, 205}}},
     {{{u"equalizer_hp", u""}, {u"equalizer_hp", u""}}, UIEqualizer::IDLE, -1, 2000, -1}},
    {"L cannot pass H", false, -1, 1000, 10000,
     {{kDown, {269, 235}}, {kMove, {100, 235}}, {kMove, {240, 235}}, {kUp, {240, 235}}},
     {{{u"equalizer_lp", u""}, {u"equalizer_lp", u""}}, UIEqualizer::IDLE, -1, 1000, 5024}},
    {"Q handle drag far gives 0.5", true, 17, -1, -1,
     {{kDown, {169 + 14, 127}}, {kMove, {5, 127}}, {kUp, {5, 127}}},
     {{{u"equalizer_eq", u""}, {u"equalizer_eq", u""}}, UIEqualizer::IDLE, 17}},
    {"press on nothing captures nothing", false, -1, -1, -1,
     {{kDown, {250, 40}}, {kUp, {250, 40}}},
     {{}, UIEqualizer::IDLE, -1}},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EqEvents : public ::testing::TestWithParam<Case> {};

TEST_P(EqEvents, Sequence) {
  const Case& c = GetParam();
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setDragAllDirection(c.parametric);
  h->setEqData(bands.data(), 31, c.selected);
  h->setCurEqHpLp(c.hp, c.lp);
  for (const Step& s : c.steps) {
    if (s.op == kDown) h.Down(s.p);
    else if (s.op == kMove) h.Move(s.p);
    else h.Up(s.p);
  }
  // Compares the whole list, so an extra, missing or reordered notification fails the row.
  EXPECT_EQ(h.rec.seen, c.want.seen);
  EXPECT_EQ(h->mCaptureState, c.want.state);
  if (c.want.selected != -2) {
    EXPECT_EQ(h->mCurrentControlIndex, c.want.selected);
  }
  if (c.want.hp != -2) {
    EXPECT_EQ(h->mHpFreq, c.want.hp);
  }
  if (c.want.lp != -2) {
    EXPECT_EQ(h->mLpFreq, c.want.lp);
  }
  if (c.want.freq17 != -2) {
    EXPECT_EQ(h->mBands[17].freq, c.want.freq17);
  }
  if (c.want.gain17 != -99) {
    EXPECT_FLOAT_EQ(h->mBands[17].gain, c.want.gain17);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EqEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // results must be unique: two row names differing only in punctuation
                           // would collide.
                           std::string s = i.param.name;
                           for (char& ch : s)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

// Q is 81 divided by the handle's distance from the band's x, held to 0.5 .. 9. The loaded Q of
// 5.8 therefore puts the handle 14 pixels out (81 / 5.8 = 13.97), which is where the press lands.
TEST(EqualizerEvents, QHandleLimitsWhileDragging) {
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setDragAllDirection(true);
  h->setEqData(bands.data(), 31, 17);
  h.Down(POINT{169 + 14, 127});
  ASSERT_EQ(h->mCaptureState, UIEqualizer::FACTOR_CAPTURED);
  // 81 / 2 = 40.5, held to 9.
  h.Move(POINT{169 + 2, 127});
  EXPECT_FLOAT_EQ(h->mBands[17].q, 9.0f);
  // Left of the band only the distance counts: 81 / 162 = 0.5.
  h.Move(POINT{169 - 162, 127});
  EXPECT_FLOAT_EQ(h->mBands[17].q, 0.5f);
  h.Move(POINT{169 - 81, 127});
  EXPECT_FLOAT_EQ(h->mBands[17].q, 1.0f);
  EXPECT_EQ(h.rec.seen.size(), 3u);
  EXPECT_EQ(h->lastCursor(), UiCursor::SizeWE);
  h.Up(POINT{169 - 81, 127});
  EXPECT_EQ(h->lastCursor(), UiCursor::Arrow);
}

// Pressing H clears the selection but not the user data left by the hover, so a receiver must go
// by the notification type and not read "17" as the band being changed.
TEST(EqualizerEvents, HpNotificationCarriesThePreviousBandIndex) {
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  h->setCurEqHpLp(100, 10000);
  h.Move(kBand17);  // hover: user data "17"
  h.Down(POINT{69, 205});
  EXPECT_EQ(h->mCurrentControlIndex, -1);
  h.Move(POINT{100, 205});
  ASSERT_EQ(h.rec.seen.size(), 2u);
  EXPECT_EQ(h.rec.seen[1], (Seen{u"equalizer_hp", u"17"}));
}

TEST(EqualizerEvents, CursorsFollowWhatIsUnderThePointer) {
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  h->setCurEqHpLp(100, -1);
  h.Move(kBand17);
  EXPECT_EQ(h->lastCursor(), UiCursor::Hand);
  h.Move(POINT{69, 205});
  EXPECT_EQ(h->lastCursor(), UiCursor::SizeWE);
  // The drag mode decides the cursor on press: up and down while only the gain can change, all
  // directions once the frequency moves too.
  h.Down(kBand17);
  EXPECT_EQ(h->lastCursor(), UiCursor::SizeNS);
  h.Up(kBand17);
  EXPECT_EQ(h->lastCursor(), UiCursor::Hand);
  h->setDragAllDirection(true);
  h.Down(kBand17);
  EXPECT_EQ(h->lastCursor(), UiCursor::SizeAll);
}

TEST(EqualizerEvents, IgnoredWhileThePlotHasNoSize) {
  Host<UIEqualizer> h(100, RECT{0, 0, 0, 0});
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  h->setCurEqHpLp(100, 10000);
  for (POINT p : {POINT{0, 0}, POINT{5, 5}, POINT{-3, 2}}) {
    h.Move(p);
    h.Down(p);
    // Moves with the button held, so a drag wrongly begun by the press would show up as a changed
    // gain or a notification.
    h.Move(POINT{p.x + 40, p.y + 40});
    h.Up(POINT{p.x + 40, p.y + 40});
  }
  EXPECT_TRUE(h.rec.seen.empty());
  EXPECT_EQ(h->mCaptureState, UIEqualizer::IDLE);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(h->mBands[i].gain, 0.0f);
}

TEST(EqualizerEvents, SelectionWithdrawnDuringADragEndsTheDragOnRelease) {
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  h.Down(kBand17);
  // Passing -1 in the middle of the drag leaves the release without a band to report, so it must
  // return to idle silently. The hover afterwards shows that the control still reacts.
  h->setEqData(bands.data(), 31, -1);  // a refresh from the model clears the selection
  h.Up(kBand17);
  EXPECT_EQ(h->mCaptureState, UIEqualizer::IDLE);
  EXPECT_TRUE(h.rec.seen.empty());
  h.Move(kBand17);
  EXPECT_EQ(h.rec.seen, (std::vector<Seen>{{u"equalizer_eq", u"17"}}));
}

TEST(EqualizerEvents, FocusEventsSetTheFlagOnly) {
  Host<UIEqualizer> h;
  h.Event(UIEVENT_SETFOCUS, POINT{});
  EXPECT_TRUE(h->IsFocused());
  h.Event(UIEVENT_KILLFOCUS, POINT{});
  EXPECT_FALSE(h->IsFocused());
  EXPECT_TRUE(h.rec.seen.empty());
}

// The callback re-enters setEqData while the control is still inside its own event handling.
// Passing i back as the selection keeps the drag alive; with -1 the release would find no band.
TEST(EqualizerEvents, ReceiverCanPushNewStateInsideTheNotification) {
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  // The manager's reaction: read the band, write it back and repaint, synchronously.
  h.rec.onNotify = [&](TNotifyUI&) {
    int i = h->mCurrentControlIndex;
    // A failed ASSERT returns from the lambda only, which is enough to keep a negative index away
    // from the vector.
    ASSERT_GE(i, 0);
    bands[i] = h->mBands[i];
    h->setEqData(bands.data(), 31, i);
  };
  h.Down(kBand17);
  h.Move(POINT{165, 60});
  h.Up(POINT{165, 60});
  EXPECT_FLOAT_EQ(bands[17].gain, 6.0f);
  EXPECT_EQ(h->bandPoint(17).y, 60);
  EXPECT_EQ(h->mCaptureState, UIEqualizer::IDLE);
}

TEST(EqualizerEvents, TraceLinesCarryTheDragsPointsStatesAndBand) {
  std::vector<std::u16string> lines;
  SetDebugOutputSink([&](std::u16string_view s) { lines.emplace_back(s); });
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  h.Down(kBand17);
  h.Move(POINT{165, 60});
  h.Up(POINT{165, 60});
  // The sink holds a reference to the local vector, so it is removed before that vector goes out
  // of scope.
  SetDebugOutputSink(nullptr);
  // The move writes no line, and the release line gives the state held before it ended the drag.
  const std::vector<std::u16string> expected = {
      u"UIEqualizer down (170,120) state 1 band 17\n",
      u"UIEqualizer up (165,60) after state 1 band 17\n",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace eqtest
