// Editing equaliser bands as a user does: typing into a band's edits and pressing Return,
// the wheel and arrow keys, the band slider, the curve's points and the band switch; on a
// single and on a linked channel, checked by the model, the controls and the commands the
// processor received.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/format.h"
#include "tests/core/live_edit_window.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"

using namespace DuiLib;
using livetest::AnswerWith;
using Cmds = std::vector<std::string>;

namespace {

class BandEdit : public livetest::LiveEdit {
 protected:
  std::u16string Name(const char16_t* stem, int i) { return fmt16::FormatW(u"%s%d", std::u16string(stem), i); }
  const EqBand& Band(int ch, int b) { return Live().channels[ch].eqArray[b]; }
  void Parametric() {
    AnswerWith(u"confirm_btn");
    Click(u"btn_arg_eq");
    ASSERT_TRUE(Selected(u"btn_arg_eq"));
    Sent();
  }
  // Types a gain and moves the focus on (in graphic mode Return finds no next edit to move
  // to, so the edit commits when the focus leaves it).
  void TypeGain(int band, const std::u16string& text) { TypeLeave(Name(u"eq_gain_", band), text); }
};

struct TypedCase {
  const char* what;
  int band;
  const char16_t* stem;
  const char16_t* text;
  const char16_t* freq;  // the three edits afterwards
  const char16_t* q;
  const char16_t* gain;
  Cmds sent;
};

TEST_F(BandEdit, TypedValuesAreReadLimitedAndSent) {
  Parametric();
  const TypedCase cases[] = {
      {"kilo shorthand", 10, u"eq_freq_", u"2k5", u"2500", u"5.80", u"0.0", {"EQ ch0 b10 f2500 q5.8 g0.0"}},
      {"kilo letter upper case", 11, u"eq_freq_", u"1K25", u"1200", u"5.80", u"0.0", {"EQ ch0 b11 f1200 q5.8 g0.0"}},
      {"letter first reads as nothing", 12, u"eq_freq_", u"k5", u"315", u"5.80", u"0.0", {}},
      {"above the range keeps the stored", 13, u"eq_freq_", u"25000", u"400", u"5.80", u"0.0", {}},
      {"overflowing number keeps the stored", 14, u"eq_freq_", u"99999999999999", u"500", u"5.80", u"0.0", {}},
      {"Q above 9", 15, u"eq_q_", u"12", u"630", u"9.00", u"0.0", {"EQ ch0 b15 f630 q9.0 g0.0"}},
      {"Q below 0.5", 16, u"eq_q_", u"0.1", u"800", u"0.50", u"0.0", {"EQ ch0 b16 f800 q0.5 g0.0"}},
      // A text without a number keeps the stored value, shows it and sends nothing.
      {"Q not a number", 17, u"eq_q_", u"nan", u"1000", u"5.80", u"0.0", {}},
      {"Q empty", 17, u"eq_q_", u"", u"1000", u"5.80", u"0.0", {}},
      // Gains are held on the 0.1 dB grid the command carries.
      {"gain on the 0.1 dB grid", 18, u"eq_gain_", u"3.14", u"1250", u"5.80", u"3.1",
       {"Bypass ch0 0", "EQ ch0 b18 f1250 q5.8 g3.1"}},
      {"gain above the slider", 19, u"eq_gain_", u"99", u"1600", u"5.80", u"12.0", {"EQ ch0 b19 f1600 q5.8 g12.0"}},
      {"gain below the slider", 20, u"eq_gain_", u"-40", u"2000", u"5.80", u"-18.0", {"EQ ch0 b20 f2000 q5.8 g-18.0"}},
      {"gain infinity keeps the stored", 21, u"eq_gain_", u"inf", u"2500", u"5.80", u"0.0", {}},
      {"gain overflow keeps the stored", 22, u"eq_gain_", u"1e999", u"3150", u"5.80", u"0.0", {}},
      {"a gain that rounds up", 24, u"eq_gain_", u"6.86", u"5000", u"5.80", u"6.9", {"EQ ch0 b24 f5000 q5.8 g6.9"}},
      {"gain empty keeps the stored", 24, u"eq_gain_", u"", u"5000", u"5.80", u"6.9", {}},
      {"gain a sign alone keeps the stored", 24, u"eq_gain_", u"-", u"5000", u"5.80", u"6.9", {}},
      {"a gain that rounds to 0", 24, u"eq_gain_", u"-0.004", u"5000", u"5.80", u"0.0", {"EQ ch0 b24 f5000 q5.8 g0.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TypeReturn(Name(c.stem, c.band), c.text);
    EXPECT_EQ(Text(Name(u"eq_freq_", c.band)), std::u16string(c.freq));
    EXPECT_EQ(Text(Name(u"eq_q_", c.band)), std::u16string(c.q));
    EXPECT_EQ(Text(Name(u"eq_gain_", c.band)), std::u16string(c.gain));
    EXPECT_EQ(Sent(), c.sent);
  }
  EXPECT_EQ(Band(0, 10).freq, 2500);
  EXPECT_FLOAT_EQ(Band(0, 15).q, 9.0f);
  EXPECT_FLOAT_EQ(Band(0, 18).gain, 3.1f);
  EXPECT_FLOAT_EQ(Band(0, 24).gain, 0.0f);
  EXPECT_EQ(FindAs<CSliderUI>(u"eq_slider_19")->GetValue(), 120);
  EXPECT_FALSE(Live().channels[0].bypass);
  // What the processor stores for the band.
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.ch[0].bands[10].freq, 2500);
  EXPECT_NEAR(dev.ch[0].bands[18].GainDb(), 3.1, 1e-9);
  EXPECT_EQ(dev.ch[0].peq_bypass, 0);
}

TEST_F(BandEdit, WalkingThroughABypassedChannelKeepsItsGains) {
  Click(u"ch_enable_2");
  TypeGain(3, u"2");
  TypeGain(7, u"-1");
  AnswerWith(u"confirm_btn");
  Click(u"btn_bypass");
  ASSERT_TRUE(Live().channels[2].bypass);
  Sent();
  EXPECT_EQ(Text(u"eq_gain_3"), u"0.0");

  // Hovering the points and pressing Return through the rows commits what they show.
  HoverBand(3);
  HoverBand(7);
  for (const char16_t* edit : {u"eq_gain_3", u"eq_gain_7", u"eq_gain_8", u"eq_gain_3"}) Click(edit);
  M().paintManager->SetFocus(nullptr);
  EXPECT_EQ(Sent(), Cmds{});
  EXPECT_FLOAT_EQ(Band(2, 3).gain, 2.0f);
  EXPECT_FLOAT_EQ(Band(2, 7).gain, -1.0f);
  EXPECT_TRUE(Live().channels[2].bypass);

  // A real edit gives the stored gains up first.
  DragBand(10, 1000, 4.0f);
  const Cmds sent = Sent();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent[0], "EQ ch2 b3 f40 q5.8 g0.0");
  EXPECT_EQ(sent[1], "EQ ch2 b7 f100 q5.8 g0.0");
  EXPECT_EQ(sent[2].substr(0, 10), "EQ ch2 b10");
  EXPECT_EQ(sent[3], "Bypass ch2 0");
  EXPECT_EQ(sent.size(), 4u);
  EXPECT_FLOAT_EQ(Band(2, 3).gain, 0.0f);
  EXPECT_GT(Band(2, 10).gain, 3.0f);
  EXPECT_FALSE(Live().channels[2].bypass);
  EXPECT_EQ(Text(u"btn_bypass"), u"Bypass EQ");
  EXPECT_TRUE(Find(u"eq_gain_10")->IsFocused());
  EXPECT_EQ(sim::LiveSettings().ch[2].peq_bypass, 0);
}

TEST_F(BandEdit, ClickingPointsChangesNothing) {
  // In parametric mode a point's pixel maps back to a frequency near, not always equal
  // to, the band's: a click on the point must not count as a drag.
  Parametric();
  Click(u"ch_enable_2");
  TypeGain(3, u"2");
  TypeGain(14, u"1.3");
  AnswerWith(u"confirm_btn");
  Click(u"btn_bypass");
  ASSERT_TRUE(Live().channels[2].bypass);
  Sent();
  const int freqs[3] = {Band(2, 14).freq, Band(2, 22).freq, Band(2, 28).freq};
  for (int band : {3, 14, 22, 28}) ClickBand(band);
  EXPECT_EQ(Sent(), Cmds{});
  EXPECT_FLOAT_EQ(Band(2, 3).gain, 2.0f);
  EXPECT_FLOAT_EQ(Band(2, 14).gain, 1.3f);
  EXPECT_EQ(Band(2, 14).freq, freqs[0]);
  EXPECT_EQ(Band(2, 22).freq, freqs[1]);
  EXPECT_EQ(Band(2, 28).freq, freqs[2]);
  EXPECT_TRUE(Live().channels[2].bypass);

  // Restored, a click on a boosted point leaves its gain as typed.
  AnswerWith(u"confirm_btn");
  Click(u"btn_bypass");
  Sent();
  ClickBand(14);
  ClickBand(3);
  EXPECT_EQ(Sent(), Cmds{});
  EXPECT_FLOAT_EQ(Band(2, 14).gain, 1.3f);
  EXPECT_FLOAT_EQ(Band(2, 3).gain, 2.0f);
}

TEST_F(BandEdit, SliderToZeroOnAFlatChannelBypassesIt) {
  TypeGain(5, u"2");
  Sent();
  DragSlider(u"eq_slider_5", 0);
  // The press on the thumb may report a value a pixel off first; the move to 0 ends it.
  Cmds sent = Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], "Bypass ch0 1");
  EXPECT_EQ(sent.back(), "EQ ch0 b5 f63 q5.8 g0.0");
  EXPECT_TRUE(Live().channels[0].bypass);
  EXPECT_EQ(Text(u"btn_bypass"), u"Restore EQ");
  EXPECT_EQ(Text(u"eq_gain_5"), u"0.0");

  // With another band at +0.5 dB the channel is not flat: the flag stays.
  TypeGain(6, u"0.5");
  TypeGain(5, u"3");
  Sent();
  DragSlider(u"eq_slider_5", 0);
  sent = Sent();
  ASSERT_FALSE(sent.empty());
  for (const auto& s : sent) EXPECT_EQ(s.rfind("Bypass", 0), std::string::npos) << s;
  EXPECT_FALSE(Live().channels[0].bypass);
  EXPECT_EQ(Text(u"btn_bypass"), u"Bypass EQ");
}

TEST_F(BandEdit, SliderNeverSendsAnUncheckedFrequencyOrQ) {
  Parametric();
  // Texts typed but not committed: the slider takes the limits or the stored value.
  auto* f = FindAs<CEditUI>(u"eq_freq_8");
  auto* q = FindAs<CEditUI>(u"eq_q_8");
  f->SetText(u"90000");
  q->SetText(u"50");
  const int v = DragSlider(u"eq_slider_8", 30);
  const Cmds sent = Sent();
  ASSERT_FALSE(sent.empty());
  char expected[64];
  std::snprintf(expected, sizeof expected, "EQ ch0 b8 f125 q9.0 g%.1f", v / 10.0);
  EXPECT_EQ(sent.back(), expected);
  EXPECT_EQ(Band(0, 8).freq, 125);
  EXPECT_FLOAT_EQ(Band(0, 8).q, 9.0f);
}

TEST_F(BandEdit, LinkedPartnerTakesEveryBandEdit) {
  LinkThroughDialog({0});  // CH1 -> CH2
  ASSERT_EQ(Live().linkOutputs[0], 1);
  Sent();
  Click(u"ch_enable_0");
  TypeGain(4, u"-3");
  EXPECT_EQ(Sent(), (Cmds{"Bypass ch0 0", "Bypass ch1 0", "EQ ch0 b4 f50 q5.8 g-3.0", "EQ ch1 b4 f50 q5.8 g-3.0"}));
  EXPECT_FLOAT_EQ(Band(1, 4).gain, -3.0f);
  EXPECT_FALSE(Live().channels[1].bypass);

  const int v = DragSlider(u"eq_slider_4", -50);
  Cmds sent = Sent();
  ASSERT_GE(sent.size(), 2u);
  char expected[2][64];
  std::snprintf(expected[0], sizeof expected[0], "EQ ch0 b4 f50 q5.8 g%.1f", v / 10.0);
  std::snprintf(expected[1], sizeof expected[1], "EQ ch1 b4 f50 q5.8 g%.1f", v / 10.0);
  EXPECT_EQ(sent[sent.size() - 2], expected[0]);
  EXPECT_EQ(sent.back(), expected[1]);

  DragBand(9, 160, 6.0f);
  sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].substr(0, 9), "EQ ch0 b9");
  EXPECT_EQ(sent[1].substr(0, 9), "EQ ch1 b9");
  EXPECT_EQ(sent[0].substr(9), sent[1].substr(9));
  EXPECT_FLOAT_EQ(Band(1, 9).gain, Band(0, 9).gain);

  // Both outputs' curves follow; the device holds the same band for both.
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.ch[0].bands[9], dev.ch[1].bands[9]);
  EXPECT_EQ(dev.ch[0].bands[4], dev.ch[1].bands[4]);
}

TEST_F(BandEdit, SteppersMoveFromTheStoredValue) {
  Parametric();
  struct Case {
    const char* what;
    int band;
    const char16_t* stem;
    float storedQ;
    bool wheel;  // else the arrow key
    int direction;
    const char16_t* text;
    Cmds sent;
  } cases[] = {
      {"Q wheel up from 8.98 is clamped by the commit", 3, u"eq_q_", 8.98f, true, 1, u"9.00", {"EQ ch0 b3 f40 q9.0 g0.0"}},
      {"Q up from 8.995 shows 9, within the same-value margin", 4, u"eq_q_", 8.995f, false, 1, u"9.00", {}},
      {"Q up at 9 does nothing", 5, u"eq_q_", 9.0f, true, 1, u"9.00", {}},
      {"Q down: 5.75 goes out truncated to tenths", 6, u"eq_q_", 5.8f, false, -1, u"5.75", {"EQ ch0 b6 f80 q5.7 g0.0"}},
      {"frequency up", 17, u"eq_freq_", 5.8f, true, 1, u"1026", {"EQ ch0 b17 f1026 q5.8 g0.0"}},
      {"frequency down", 17, u"eq_freq_", 5.8f, false, -1, u"991", {"EQ ch0 b17 f991 q5.8 g0.0"}},
      {"frequency up at 20000 keeps the text", 30, u"eq_freq_", 5.8f, true, 1, u"20000", {}},
      {"gain up", 2, u"eq_gain_", 5.8f, true, 1, u"0.1", {"Bypass ch0 0", "EQ ch0 b2 f31 q5.8 g0.1"}},
      {"gain down", 2, u"eq_gain_", 5.8f, false, -1, u"0.0", {"Bypass ch0 1", "EQ ch0 b2 f31 q5.8 g0.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Live().channels[0].eqArray[c.band].q = c.storedQ;
    M().UpdateEqBandControls(0);
    const std::u16string name = Name(c.stem, c.band);
    if (c.wheel) Wheel(name, c.direction);
    else Key(name, c.direction > 0 ? VK_UP : VK_DOWN);
    EXPECT_EQ(Text(name), std::u16string(c.text));
    EXPECT_EQ(Sent(), c.sent);
  }
}

TEST_F(BandEdit, SwitchTurnsABandOffAndOnKeepingItsGain) {
  TypeGain(12, u"3");
  Sent();
  Click(u"pt_enable_12");
  EXPECT_EQ(Sent(), Cmds{"EQ ch0 b12 f315 q5.8 g0.0"});
  EXPECT_FALSE(Band(0, 12).enable);
  EXPECT_FLOAT_EQ(Band(0, 12).gain, 3.0f);
  EXPECT_FALSE(Selected(u"pt_enable_12"));
  EXPECT_EQ(Text(u"eq_gain_12"), u"0.0");
  EXPECT_EQ(Text(u"btn_bypass"), u"Restore EQ");
  EXPECT_FALSE(Live().channels[0].bypass);  // switching never touches the flag

  // Hovering or walking past the switched-off band leaves it off.
  HoverBand(12);
  Click(u"eq_gain_12");
  M().paintManager->SetFocus(nullptr);
  EXPECT_EQ(Sent(), Cmds{});
  EXPECT_FALSE(Band(0, 12).enable);

  Click(u"pt_enable_12");
  EXPECT_EQ(Sent(), Cmds{"EQ ch0 b12 f315 q5.8 g3.0"});
  EXPECT_TRUE(Band(0, 12).enable);
  EXPECT_TRUE(Selected(u"pt_enable_12"));
  EXPECT_EQ(Text(u"eq_gain_12"), u"3.0");
  EXPECT_EQ(FindAs<CSliderUI>(u"eq_slider_12")->GetValue(), 30);
  EXPECT_EQ(Text(u"btn_bypass"), u"Bypass EQ");

  // A band at 0 dB cannot be switched off.
  Click(u"pt_enable_13");
  EXPECT_TRUE(Band(0, 13).enable);
}

TEST_F(BandEdit, CurveDragMovesThePointAndTheCurve) {
  int j = 0;
  while (j < 511 && Live().freqAxis[0][j] < 1000.0) ++j;
  const double before = Live().channelCurve[0][j];
  DragBand(17, 1000, 6.0f);
  const Cmds sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].substr(0, 16), "EQ ch0 b17 f1000");
  EXPECT_EQ(sent[1], "Bypass ch0 0");
  const float g = Band(0, 17).gain;
  EXPECT_NEAR(g, 6.0f, 0.3f);
  EXPECT_EQ(Text(u"eq_gain_17"), fmt16::FormatW(u"%.1f", static_cast<double>(g)));
  EXPECT_NEAR(Curve()->mBands[17].gain, g, 1e-6);
  // The response at the band's centre rose by about its gain.
  EXPECT_NEAR(Live().channelCurve[0][j] - before, g, 0.5);
  // Dragging it back onto its own place sends nothing.
  DragBand(17, 1000, g);
  EXPECT_EQ(Sent(), Cmds{});
}

}  // namespace
