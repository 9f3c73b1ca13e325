// Crossover, level, delay, mute, phase and main volume edited as a user does, on a single
// and on a linked channel, checked by the model, the controls and what the processor got.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/format.h"
#include "tests/core/live_edit_window.h"
#include "toolkit/edit.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"

using namespace DuiLib;
using livetest::AnswerWith;
using Cmds = std::vector<std::string>;

namespace {

class CrossoverLevel : public livetest::LiveEdit {
 protected:
  const Crossover& X(int ch) { return Live().channels[ch].crossover; }
  CSliderUI* Slider(const std::u16string& name) { return FindAs<CSliderUI>(name); }
};

struct FreqCase {
  const char* what;
  const char16_t* edit;
  const char16_t* text;
  const char16_t* shown;
  int hp, lp;  // stored afterwards
  Cmds sent;
};

TEST_F(CrossoverLevel, TypedCrossoverFrequenciesKeepTheirOrder) {
  const FreqCase cases[] = {
      {"low-pass typed", u"lp_freq", u"300", u"300Hz", 20, 300, {"LP ch0 f300 s0 t3"}},
      {"high-pass above the low-pass", u"hp_freq", u"500", u"300Hz", 300, 300, {"HP ch0 f300 s0 t3"}},
      {"high-pass below the range", u"hp_freq", u"10", u"20Hz", 20, 300, {"HP ch0 f20 s0 t3"}},
      {"kilo shorthand", u"lp_freq", u"1k5", u"1500Hz", 20, 1500, {"LP ch0 f1500 s0 t3"}},
      {"upper-case kilo", u"lp_freq", u"2K", u"2000Hz", 20, 2000, {"LP ch0 f2000 s0 t3"}},
      {"kilo then a letter", u"hp_freq", u"1kz", u"1000Hz", 1000, 2000, {"HP ch0 f1000 s0 t3"}},
      {"low-pass below the high-pass", u"lp_freq", u"500", u"1000Hz", 1000, 1000, {"LP ch0 f1000 s0 t3"}},
      {"overflow saturates", u"lp_freq", u"999999999999", u"20000Hz", 1000, 20000, {"LP ch0 f20000 s0 t3"}},
      // A text without a number keeps the stored frequency (not 20 Hz) and sends nothing.
      {"unreadable text", u"hp_freq", u"abc", u"1000Hz", 1000, 20000, {}},
      {"empty text", u"hp_freq", u"", u"1000Hz", 1000, 20000, {}},
      {"letter first", u"lp_freq", u"k5", u"20000Hz", 1000, 20000, {}},
      {"kHz with a decimal point", u"lp_freq", u"3.5k", u"3500Hz", 1000, 3500, {"LP ch0 f3500 s0 t3"}},
      {"kHz with a decimal comma", u"hp_freq", u"2,5k", u"2500Hz", 2500, 3500, {"HP ch0 f2500 s0 t3"}},
      {"the shown text again", u"hp_freq", u"2500Hz", u"2500Hz", 2500, 3500, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TypeReturn(c.edit, c.text);
    EXPECT_EQ(Text(c.edit), std::u16string(c.shown));
    EXPECT_EQ(X(0).GetHpFs(), c.hp);
    EXPECT_EQ(X(0).GetLpFs(), c.lp);
    EXPECT_EQ(Sent(), c.sent);
    // Return keeps the focus in the edit; its focus loss commits the text it shows for the
    // stored value, which is no edit.
    M().paintManager->SetFocus(nullptr);
    EXPECT_EQ(Sent(), Cmds{});
  }
  EXPECT_EQ(sim::LiveSettings().ch[0].hp.freq, 2500);
  EXPECT_EQ(sim::LiveSettings().ch[0].lp.freq, 3500);
}

TEST_F(CrossoverLevel, SteppingCrossoverFrequencies) {
  TypeReturn(u"lp_freq", u"1010");
  TypeReturn(u"hp_freq", u"1000");
  Sent();
  Wheel(u"hp_freq", 1);  // 1026 is held below the low-pass
  EXPECT_EQ(X(0).GetHpFs(), 1010);
  EXPECT_EQ(Text(u"hp_freq"), u"1010Hz");
  EXPECT_EQ(Sent(), Cmds{"HP ch0 f1010 s0 t3"});
  M().paintManager->SetFocus(nullptr);
  Sent();
  Key(u"lp_freq", VK_UP);
  EXPECT_EQ(X(0).GetLpFs(), 1026);
  EXPECT_EQ(Sent(), Cmds{"LP ch0 f1026 s0 t3"});

  // At the ends nothing moves.
  TypeReturn(u"hp_freq", u"20");
  TypeReturn(u"lp_freq", u"20000");
  M().paintManager->SetFocus(nullptr);
  Sent();
  Wheel(u"hp_freq", -1);
  EXPECT_EQ(Sent(), Cmds{});
  Key(u"lp_freq", VK_UP);
  EXPECT_EQ(Sent(), Cmds{});
  EXPECT_EQ(Text(u"hp_freq"), u"20Hz");
  EXPECT_EQ(Text(u"lp_freq"), u"20000Hz");
}

TEST_F(CrossoverLevel, SlopeAndTypeCombos) {
  Click(u"ch_enable_4");  // subwoofer: high-pass 30 Hz order 4, low-pass 50 Hz order 2, Butterworth
  Sent();
  ASSERT_TRUE(Pick(u"hp_slop", 0));
  EXPECT_EQ(Sent(), Cmds{"HP ch4 f30 s0 t1"});
  EXPECT_EQ(X(4).GetHpSlope(), 0);
  EXPECT_TRUE(X(4).GetHpBypass());
  // The high-pass part of the curve is flat now: at 20 Hz only the low-pass acts.
  EXPECT_NEAR(Live().hpCurve[0], 0.0, 1e-9);

  ASSERT_TRUE(Pick(u"lp_type", 2));
  EXPECT_EQ(Sent(), Cmds{"LP ch4 f50 s2 t2"});
  ASSERT_TRUE(Pick(u"lp_type", 2));  // the same item again
  EXPECT_EQ(Sent(), Cmds{});
  ASSERT_TRUE(Pick(u"lp_type", 1));
  EXPECT_EQ(Sent(), Cmds{"LP ch4 f50 s2 t1"});
  EXPECT_EQ(X(4).GetLpType(), 1);
  // Item 0 is hidden: the user cannot choose it.
  EXPECT_FALSE(Pick(u"lp_type", 0));
  ASSERT_TRUE(Pick(u"lp_slop", 8));
  EXPECT_EQ(Sent(), Cmds{"LP ch4 f50 s8 t1"});
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.ch[4].hp.slope, 0);
  EXPECT_EQ(dev.ch[4].lp.slope, 8);
  EXPECT_EQ(dev.ch[4].lp.type, 1);
}

TEST_F(CrossoverLevel, LinkedCrossoverSendsThePartnersOwnSlopeAndType) {
  LinkThroughDialog({2});  // CH5 -> CH6: subwoofers
  ASSERT_EQ(Live().linkOutputs[4], 5);
  // The partner keeps a type of its own after linking.
  Live().channels[5].crossover.SetHpType(3);
  Click(u"ch_enable_4");
  Sent();
  TypeReturn(u"hp_freq", u"45");
  EXPECT_EQ(Sent(), (Cmds{"HP ch4 f45 s4 t1", "HP ch5 f45 s4 t3"}));
  EXPECT_EQ(X(5).GetHpFs(), 45);
  M().paintManager->SetFocus(nullptr);
  Sent();
  ASSERT_TRUE(Pick(u"hp_slop", 2));
  EXPECT_EQ(Sent(), (Cmds{"HP ch4 f45 s2 t1", "HP ch5 f45 s2 t3"}));
  EXPECT_EQ(X(5).GetHpSlope(), 2);
}

TEST_F(CrossoverLevel, CrossoverHandleOnTheCurve) {
  Pick(u"hp_slop", 2);
  Sent();
  UIEqualizer* eq = Curve();
  const RECT rc = eq->GetPos();
  const RECT h = eq->hpRect();
  ASSERT_GT(h.right, h.left);
  const POINT start{(h.left + h.right) / 2 - rc.left, (h.top + h.bottom) / 2 - rc.top};
  const POINT target{eq->xFromFreq(200.0f) - rc.left, start.y};
  driver::UiDriver::Press(eq, start);
  driver::UiDriver::Move(eq, target, true);
  driver::UiDriver::Release(eq, target);
  driver::UiDriver::Pump();
  const int f = X(0).GetHpFs();
  EXPECT_NEAR(f, 200, 20);
  EXPECT_EQ(Text(u"hp_freq"), fmt16::FormatW(u"%dHz", f));
  char expected[64];
  std::snprintf(expected, sizeof expected, "HP ch0 f%d s2 t3", f);
  // The move and the release each report the handle.
  const Cmds sent = Sent();
  ASSERT_FALSE(sent.empty());
  for (const auto& c : sent) EXPECT_EQ(c, expected);

  // A click on the low-pass handle keeps its frequency, which its pixel would not give back.
  TypeReturn(u"lp_freq", u"7777");
  M().paintManager->SetFocus(nullptr);
  Sent();
  const RECT l = eq->lpRect();
  const POINT at{(l.left + l.right) / 2 - rc.left, (l.top + l.bottom) / 2 - rc.top};
  driver::UiDriver::Press(eq, at);
  driver::UiDriver::Release(eq, at);
  driver::UiDriver::Pump();
  EXPECT_EQ(X(0).GetLpFs(), 7777);
  EXPECT_EQ(Text(u"lp_freq"), u"7777Hz");
  for (const auto& c : Sent()) EXPECT_EQ(c, "LP ch0 f7777 s0 t3");
}

TEST_F(CrossoverLevel, ChannelLevelFromSliderEditAndSteps) {
  Click(u"ch_enable_1");
  Sent();
  // Moving a level slider of another channel makes it current first.
  const int v = DragSlider(u"slider_ch_volume_3", -600);
  EXPECT_EQ(Live().currChannel, 3);
  EXPECT_EQ(v, -600);
  EXPECT_FLOAT_EQ(Live().channels[3].gain, -60.0f);
  EXPECT_EQ(Text(u"edit_ch_volume_3"), u"-60dB");  // the slider writes no "off" text
  Cmds sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "Trim ch3 60");

  struct Case {
    const char16_t* text;
    const char16_t* shown;
    float level;
    int slider;
    Cmds sent;
  } cases[] = {
      {u"-70", u"Off", -60.0f, -600, {}},
      {u"-12dB", u"-12dB", -12.0f, -120, {"Trim ch3 12"}},
      // A text without a number keeps the stored level (not 0 dB, the loudest).
      {u"junk", u"-12dB", -12.0f, -120, {}},
      {u"", u"-12dB", -12.0f, -120, {}},
      {u"Off", u"Off", -60.0f, -600, {"Trim ch3 60"}},  // the "off" text is the lowest level
      {u"5", u"0dB", 0.0f, 0, {"Trim ch3 0"}},
      {u"oFF", u"Off", -60.0f, -600, {"Trim ch3 60"}},  // in any letter case
      {u"-3", u"-3dB", -3.0f, -30, {"Trim ch3 3"}},
      {u"\u5173", u"Off", -60.0f, -600, {"Trim ch3 60"}},  // and in the other language
      {u"99999999999", u"0dB", 0.0f, 0, {"Trim ch3 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    TypeReturn(u"edit_ch_volume_3", c.text);
    EXPECT_EQ(Text(u"edit_ch_volume_3"), std::u16string(c.shown));
    EXPECT_FLOAT_EQ(Live().channels[3].gain, c.level);
    EXPECT_EQ(Slider(u"slider_ch_volume_3")->GetValue(), c.slider);
    EXPECT_EQ(Sent(), c.sent);
  }
  // An "off" edit that loses the focus stays at the lowest level.
  TypeReturn(u"edit_ch_volume_3", u"-60");
  Sent();
  Click(u"edit_ch_volume_3");
  M().paintManager->SetFocus(nullptr);
  EXPECT_FLOAT_EQ(Live().channels[3].gain, -60.0f);
  EXPECT_EQ(Sent(), Cmds{});

  // Steps of 1 dB; none beyond the top.
  TypeReturn(u"edit_ch_volume_3", u"-1");
  Sent();
  Wheel(u"edit_ch_volume_3", 1);
  EXPECT_EQ(Text(u"edit_ch_volume_3"), u"0dB");
  EXPECT_EQ(Sent(), Cmds{"Trim ch3 0"});
  Wheel(u"edit_ch_volume_3", 1);
  Key(u"edit_ch_volume_3", VK_DOWN);
  EXPECT_EQ(Text(u"edit_ch_volume_3"), u"-1dB");
  EXPECT_EQ(Sent(), Cmds{"Trim ch3 1"});
  EXPECT_EQ(sim::LiveSettings().ch[3].trim_int, 1);
}

TEST_F(CrossoverLevel, LinkedLevelKeepsItsDistanceAndSubwoofersMirror) {
  // Unlinked subwoofers: the other one takes the same level.
  TypeReturn(u"edit_ch_volume_4", u"-10");
  EXPECT_EQ(Sent(), (Cmds{"Trim ch4 10", "Trim ch5 10"}));
  TypeReturn(u"edit_ch_volume_4", u"-8");
  EXPECT_EQ(Sent(), (Cmds{"Trim ch4 8", "Trim ch5 8"}));
  EXPECT_FLOAT_EQ(Live().channels[5].gain, -8.0f);
  EXPECT_EQ(Text(u"edit_ch_volume_5"), u"-8dB");

  // Linked front pair: the partner moves by the same amount.
  TypeReturn(u"edit_ch_volume_0", u"-10");
  TypeReturn(u"edit_ch_volume_1", u"-20");
  LinkThroughDialog({0});
  Sent();
  TypeReturn(u"edit_ch_volume_0", u"-6");
  EXPECT_EQ(Sent(), (Cmds{"Trim ch0 6", "Trim ch1 16"}));
  EXPECT_FLOAT_EQ(Live().channels[1].gain, -16.0f);
  EXPECT_EQ(Text(u"edit_ch_volume_1"), u"-16dB");
  // Ten steps down and ten up bring both back exactly: no drift.
  for (int i = 0; i < 10; ++i) Key(u"edit_ch_volume_0", VK_DOWN);
  for (int i = 0; i < 10; ++i) Key(u"edit_ch_volume_0", VK_UP);
  EXPECT_FLOAT_EQ(Live().channels[0].gain, -6.0f);
  EXPECT_FLOAT_EQ(Live().channels[1].gain, -16.0f);
  EXPECT_EQ(Slider(u"slider_ch_volume_1")->GetValue(), -160);
  Sent();
  // The partner stops at its slider's end and keeps what it has there.
  TypeReturn(u"edit_ch_volume_0", u"-55");
  EXPECT_EQ(Sent(), (Cmds{"Trim ch0 55", "Trim ch1 60"}));
  EXPECT_EQ(sim::LiveSettings().ch[1].trim_int, 60);
}

TEST_F(CrossoverLevel, DelayInItsThreeUnits) {
  struct Case {
    int unit;
    const char16_t* text;
    const char16_t* shown;
    float ms;
    int slider;
    Cmds sent;
  } cases[] = {
      {0, u"10", u"10.000", 10.0f, 10000, {"Delay ch2 10.000"}},
      {0, u"16", u"15.000", 15.0f, 15000, {"Delay ch2 15.000"}},
      // A text without a number keeps the stored delay.
      {0, u"nan", u"15.000", 15.0f, 15000, {}},
      {0, u"", u"15.000", 15.0f, 15000, {}},
      {1, u"600", u"519", 15.0f, 15000, {"Delay ch2 15.000"}},
      {1, u"-3", u"0", 0.0f, 0, {"Delay ch2 0.000"}},
      {1, u"1e300", u"519", 15.0f, 15000, {"Delay ch2 15.000"}},
      {2, u"102", u"102", 7.5f, 7500, {"Delay ch2 7.500"}},
      // 14.958 ms shows as 518 cm; committing that text again is no edit (518 cm would
      // read as 14.971 ms).
      {0, u"14.958", u"14.958", 14.958f, 14958, {"Delay ch2 14.958"}},
      {1, u"518", u"518", 14.958f, 14958, {}},
      {2, u"-", u"203", 14.958f, 14958, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    if (FindAs<CComboUI>(u"comb_ch_unit")->GetCurSel() != c.unit) {
      ASSERT_TRUE(Pick(u"comb_ch_unit", c.unit));
    }
    Sent();
    TypeReturn(u"edit_ch_delay_2", c.text);
    EXPECT_EQ(Text(u"edit_ch_delay_2"), std::u16string(c.shown));
    EXPECT_FLOAT_EQ(Live().channels[2].delay, c.ms);
    EXPECT_EQ(Slider(u"slider_ch_delay_2")->GetValue(), c.slider);
    EXPECT_EQ(Sent(), c.sent);
    M().paintManager->SetFocus(nullptr);
    Sent();
  }
  // 10 ms in each unit; switching units sends nothing.
  Pick(u"comb_ch_unit", 0);
  TypeReturn(u"edit_ch_delay_2", u"10");
  M().paintManager->SetFocus(nullptr);
  Sent();
  const char16_t* shown[3] = {u"10.000", u"346", u"136"};
  for (int unit : {1, 2, 0}) {
    ASSERT_TRUE(Pick(u"comb_ch_unit", unit));
    EXPECT_EQ(Text(u"edit_ch_delay_2"), std::u16string(shown[unit]));
  }
  EXPECT_EQ(Sent(), Cmds{});
  // A step is 21 microseconds; the other channels keep their delay.
  Wheel(u"edit_ch_delay_2", 1);
  EXPECT_EQ(Text(u"edit_ch_delay_2"), u"10.021");
  EXPECT_EQ(Sent(), Cmds{"Delay ch2 10.021"});
  EXPECT_FLOAT_EQ(Live().channels[3].delay, 0.0f);
  EXPECT_NEAR(sim::LiveSettings().ch[2].DelayMs(), 10.021, 1e-9);

  // The delay slider, dragged: microseconds, shown in the edit and sent as the delay.
  M().paintManager->SetFocus(nullptr);
  Sent();
  const int us = DragSlider(u"slider_ch_delay_2", 5000);
  ASSERT_GT(us, 0);
  EXPECT_FLOAT_EQ(Live().channels[2].delay, static_cast<float>(us) / 1000.0f);
  EXPECT_EQ(Text(u"edit_ch_delay_2"), fmt16::FormatW(u"%d.%03d", us / 1000, us % 1000));
  const Cmds dragged = Sent();
  ASSERT_FALSE(dragged.empty());
  for (const auto& c : dragged) EXPECT_EQ(c.rfind("Delay ch2 ", 0), 0u) << c;
  char last[40];
  std::snprintf(last, sizeof last, "Delay ch2 %d.%03d", us / 1000, us % 1000);
  EXPECT_EQ(dragged.back(), last);
}

TEST_F(CrossoverLevel, MuteAndPhaseStayWithTheirChannel) {
  LinkThroughDialog({0});
  Sent();
  Click(u"ch_mute_0");
  Click(u"ch_phase_1");
  EXPECT_EQ(Sent(), (Cmds{"Mute ch0 1", "Phase ch1 1"}));
  EXPECT_EQ(Live().channels[0].mute, 1);
  EXPECT_EQ(Live().channels[1].mute, 0);
  EXPECT_EQ(Live().channels[1].phase, 1);
  EXPECT_EQ(Text(u"ch_phase_1"), u"Inverted");
  Click(u"ch_phase_1");
  EXPECT_EQ(Text(u"ch_phase_1"), u"Normal");
  EXPECT_EQ(Sent(), Cmds{"Phase ch1 0"});
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.ch[0].mute, 1);
  EXPECT_EQ(dev.ch[1].mute, 0);
}

TEST_F(CrossoverLevel, MainVolumeAndMute) {
  TypeReturn(u"edit_main_volume", u"-5");
  EXPECT_EQ(Sent(), Cmds{"MainVolume 11"});
  EXPECT_EQ(Text(u"edit_main_volume"), u"-5dB");
  TypeReturn(u"edit_main_volume", u"Off");
  EXPECT_EQ(Sent(), Cmds{"MainVolume 66"});
  EXPECT_EQ(Live().mainVolume, -60);
  EXPECT_EQ(Text(u"edit_main_volume"), u"Off");
  TypeReturn(u"edit_main_volume", u"-999999999999");
  EXPECT_EQ(Sent(), Cmds{"MainVolume 66"});
  Wheel(u"edit_main_volume", 1);
  EXPECT_EQ(Text(u"edit_main_volume"), u"-59dB");
  EXPECT_EQ(Sent(), Cmds{"MainVolume 65"});
  Key(u"edit_main_volume", VK_DOWN);
  EXPECT_EQ(Text(u"edit_main_volume"), u"Off");
  Key(u"edit_main_volume", VK_DOWN);  // at the bottom
  EXPECT_EQ(Sent(), Cmds{"MainVolume 66"});
  M().paintManager->SetFocus(nullptr);  // the edit's focus loss commits the shown text: no edit
  EXPECT_EQ(Sent(), Cmds{});
  // A text without a number keeps the stored volume (not 0 dB, the loudest).
  TypeReturn(u"edit_main_volume", u"-20");
  EXPECT_EQ(Sent(), Cmds{"MainVolume 26"});
  for (const char16_t* junk : {u"", u"loud", u"dB"}) {
    TypeReturn(u"edit_main_volume", junk);
    EXPECT_EQ(Text(u"edit_main_volume"), u"-20dB");
    EXPECT_EQ(Sent(), Cmds{});
  }
  TypeReturn(u"edit_main_volume", u"OFF");
  EXPECT_EQ(Sent(), Cmds{"MainVolume 66"});
  EXPECT_EQ(Text(u"edit_main_volume"), u"Off");
  Click(u"main_mute");
  EXPECT_EQ(Sent(), Cmds{"MainMute 1"});
  EXPECT_EQ(Live().mainVolumeMute, 1);
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.mute, 1);
  EXPECT_EQ(dev.main_volume_db, -60);
}

}  // namespace
