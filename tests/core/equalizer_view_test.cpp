// The equaliser view as a user drives it: bypass and restore, reset, the mode switch and
// the curve switches, checked by what the processor stores and what the controls show;
// and the curve rows the view computes.
#include "tests/core/core_fixture.h"

#include "eqgraph/response_engine.h"
#include "eqgraph/ui_equalizer.h"
#include "toolkit/slider.h"

namespace coretest {
namespace {

// Fixture for tests that drive the real window against the simulated processor. Clicks go through
// the controls, and the results are read from the model, the controls and the simulator.
class EqualizerView : public BoundWindow {
 protected:
  // Channel 0 with its equaliser on and band 5 at +3 dB, read from the processor.
  void OpenWithBoostedBand() {
    // The simulator is changed before connecting, because the window takes its values from the
    // read that follows. The stored gain_int is offset by 18: 21 means +3 dB and 18 means flat.
    sim::Modify([](sim::Processor& p) {
      p.live.ch[0].peq_bypass = 0;
      p.live.ch[0].bands[5].gain_int = 21;
    });
    Open();
    ConnectAndRead();
  }
  // The slider counts tenths of a dB, so +3 dB reads 30.
  int Slider(int band) { return M().mEqSlider[band]->GetValue(); }
  // Waits until the command worker has delivered what the processor must now hold.
  void WaitFor(const std::function<bool(const sim::Settings&)>& pred,
               std::source_location where = std::source_location::current()) {
    // The default argument is evaluated at the call, so passing where on lets a failed wait point
    // at the test's own line.
    PumpUntil([&] { return pred(sim::LiveSettings()); }, "the processor's settings", where);
  }
};

TEST_F(EqualizerView, BypassAsksKeepsTheGainsAndRestoreBringsThemBack) {
  OpenWithBoostedBand();
  // Confirms that the boosted band arrived before the click. On a flat channel the button would
  // ask nothing and the test would prove little.
  ASSERT_EQ(Slider(5), 30);
  ASSERT_EQ(Text(u"btn_bypass"), Lang(u"${bypass_eq}"));

  Click(u"btn_bypass");
  // The click only queues the command, so the processor's state has to be waited for.
  WaitFor([](const sim::Settings& s) { return s.ch[0].peq_bypass == 1; });
  auto boxes = TakeBoxTexts();
  // Taking the texts also empties the list, so the count after the second click covers that click
  // alone.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Lang(u"${bypass_all_eq_tips}"));
  EXPECT_EQ(Slider(5), 0);
  EXPECT_EQ(Text(u"eq_gain_", 5), u"0.0");
  EXPECT_FALSE(M().mPtEnable[5]->IsSelected());
  EXPECT_EQ(Text(u"btn_bypass"), Lang(u"${restore_eq}"));
  // The gain lives in two places. The profile keeps 3.0 while the curve control and the edits show
  // 0, and restoring copies from the profile.
  EXPECT_FLOAT_EQ(M().currentProfile.channels[0].eqArray[5].gain, 3.0f);
  EXPECT_FLOAT_EQ(M().mEqualizer->mBands[5].gain, 0.0f);

  Click(u"btn_bypass");
  WaitFor([](const sim::Settings& s) { return s.ch[0].peq_bypass == 0; });
  boxes = TakeBoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Lang(u"${restore_all_eq_tips}"));
  EXPECT_EQ(Slider(5), 30);
  EXPECT_EQ(Text(u"eq_gain_", 5), u"3.0");
  EXPECT_EQ(Text(u"btn_bypass"), Lang(u"${bypass_eq}"));
}

TEST_F(EqualizerView, DecliningTheQuestionChangesNothing) {
  OpenWithBoostedBand();
  // 0 declines each question. The answer is set back to 1 once the three clicks are done.
  AnswerBoxesWith(0);
  Click(u"btn_bypass");
  Click(u"btn_reset_eq");
  Click(u"btn_arg_eq");
  AnswerBoxesWith(1);
  EXPECT_EQ(TakeBoxTexts().size(), 3u);
  // Gives a wrongly queued command time to arrive; without it the check for no requests could pass
  // too early.
  PumpIdle();
  EXPECT_TRUE(sim::ReceivedRequests().empty());
  EXPECT_EQ(Slider(5), 30);
  EXPECT_FALSE(M().mBtnArgEq->IsSelected());
}

// A flat channel asks nothing: unbypassed it sends 0, bypassed (stored gains all 0) 1.
TEST_F(EqualizerView, AFlatChannelAsksNothingAndSendsItsFlag) {
  struct Case {
    std::uint8_t bypassAtDevice;
    std::uint8_t sent;
  } cases[] = {{0, 0}, {1, 1}};
  for (const auto& c : cases) {
    // Each round starts from a fresh simulator, so requests from the round before are not counted.
    sim::Reset(FastSim());
    sim::Modify([&](sim::Processor& p) { p.live.ch[0].peq_bypass = c.bypassAtDevice; });
    Open();
    ConnectAndRead();
    Click(u"btn_bypass");
    PumpUntil([] { return !sim::ReceivedRequests().empty(); });
    const auto requests = sim::ReceivedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].sub, 0x12);
    // The flag is the last byte of the bypass command.
    EXPECT_EQ(requests[0].data.back(), c.sent);
    EXPECT_TRUE(TakeBoxTexts().empty());
    // The window is closed and destroyed here so that the next round can open and connect a new
    // one.
    wnd_->Close();
    wnd_.reset();
  }
}

TEST_F(EqualizerView, ResetFlattensTheChannelAndItsLinkedPartnerWithOneCommand) {
  sim::Modify([](sim::Processor& p) {
    for (int ch : {1, 4}) {
      p.live.ch[ch].peq_bypass = 0;
      p.live.ch[ch].bands[3].gain_int = 24;
      // Moved off the band's standard 40 Hz so that the reset of the frequency shows as well as
      // that of the gain.
      p.live.ch[ch].bands[3].freq = 45;
    }
    p.live.link.on = 1;
    p.live.link.count = 1;
    // Pairs hold channel indexes counted from 0, and the model mirrors them in linkOutputs.
    p.live.link.pairs[0] = {1, 4};
    p.live.lock = 1;
  });
  Open();
  ConnectAndRead();
  ASSERT_EQ(M().currentProfile.linkOutputs[1], 4);
  // The channel is selected directly in the model, so the controls have to be refreshed by hand
  // before the click.
  M().currentProfile.currChannel = 1;
  M().UpdateEqBandControls(1);
  Click(u"btn_reset_eq");
  WaitFor([](const sim::Settings& s) { return s.ch[1].bands[3].gain_int == 18 && s.ch[4].bands[3].gain_int == 18; });
  const auto requests = sim::ReceivedRequests();
  // One command has to flatten both channels; a second one for the partner would fail here.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].sub, 0x11);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::u16string>{Lang(u"${reset_all_eq_tips}")});
  // The model must follow for the partner too, although only channel 1 is on display.
  for (int ch : {1, 4}) {
    const EqBand& b = M().currentProfile.channels[ch].eqArray[3];
    EXPECT_EQ(b.gain, 0.0f);
    EXPECT_EQ(b.freq, 40);
    EXPECT_FLOAT_EQ(b.q, 5.8f);
  }
  EXPECT_EQ(Text(u"eq_freq_", 3), u"40");
  EXPECT_EQ(Text(u"btn_bypass"), Lang(u"${bypass_eq}"));
}

// Bypassing a linked channel bypasses its partner too, one command for each of the two.
TEST_F(EqualizerView, BypassOfALinkedChannelCarriesItsPartner) {
  sim::Modify([](sim::Processor& p) {
    for (int ch : {1, 4}) {
      p.live.ch[ch].peq_bypass = 0;
      // 22 - 18 = +4 dB, which the slider shows as 40 below.
      p.live.ch[ch].bands[6].gain_int = 22;
    }
    p.live.link.on = 1;
    p.live.link.count = 1;
    p.live.link.pairs[0] = {1, 4};
    p.live.lock = 1;
  });
  Open();
  ConnectAndRead();
  ASSERT_EQ(M().currentProfile.linkOutputs[1], 4);
  M().currentProfile.currChannel = 1;
  M().UpdateEqBandControls(1);
  ASSERT_EQ(Slider(6), 40);
  Click(u"btn_bypass");
  WaitFor([](const sim::Settings& s) { return s.ch[1].peq_bypass == 1 && s.ch[4].peq_bypass == 1; });
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::u16string>{Lang(u"${bypass_all_eq_tips}")});
  EXPECT_TRUE(M().currentProfile.channels[4].bypass);
  const auto requests = sim::ReceivedRequests();
  ASSERT_EQ(requests.size(), 2u);
  // The two commands differ only in the third and fourth bytes, which carry the channel index. The
  // last byte is the bypass flag.
  EXPECT_EQ(requests[0].data, (sim::Bytes{0, 0, 1, 1, 1}));
  EXPECT_EQ(requests[1].data, (sim::Bytes{0, 0, 4, 4, 1}));
  // Channel 0 is not touched by the setup and begins bypassed in the simulator, so it must still
  // read 1.
  EXPECT_EQ(sim::LiveSettings().ch[0].peq_bypass, 1) << "an unlinked channel changed";
}

// Switching the mode sets every band's Q to 5.8 on all six channels, and sends each band
// with its stored gain, a bypassed channel's too (the processor's own bypass mutes them),
// so that restoring the channel plays them again.
TEST_F(EqualizerView, ModeSwitchSetsQAndKeepsABypassedChannelsGains) {
  sim::Modify([](sim::Processor& p) {
    p.live.ch[5].peq_bypass = 1;  // bypassed, with a stored boost
    // Q is stored as a whole part and hundredths. A start of 2.00 makes the change to 5 and 80
    // visible.
    p.live.ch[5].bands[3].q_int = 2;
    p.live.ch[5].bands[3].q_hundredths = 0;
    p.live.ch[5].bands[3].gain_int = 22;
    p.live.ch[2].peq_bypass = 0;
    p.live.ch[2].bands[8].q_int = 1;
    p.live.ch[2].bands[8].gain_int = 20;
  });
  Open();
  ConnectAndRead();
  Click(u"btn_arg_eq");
  // Waits for both prepared bands, on the bypassed and on the playing channel, before the settings
  // are copied for the checks.
  WaitFor([](const sim::Settings& s) { return s.ch[5].bands[3].q_int == 5 && s.ch[2].bands[8].q_int == 5; });
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::u16string>{Lang(u"${peq_mode_tips}")});
  const sim::Settings s = sim::LiveSettings();
  EXPECT_EQ(s.ch[5].bands[3].q_hundredths, 80);
  // The model's stored gain has to be sent here, not the 0 dB that a bypassed channel shows. 22 -
  // 18 gives the 4 dB.
  EXPECT_DOUBLE_EQ(s.ch[5].bands[3].GainDb(), 4.0) << "a bypassed channel's band lost its gain";
  EXPECT_EQ(s.ch[5].peq_bypass, 1);
  EXPECT_DOUBLE_EQ(s.ch[2].bands[8].GainDb(), 2.0);
  EXPECT_EQ(sim::ReceivedRequests().size(), 2u);
  EXPECT_TRUE(M().mBtnArgEq->IsSelected());
  EXPECT_EQ(Text(u"btn_arg_eq"), Lang(u"${peq_mode}"));
  // Parametric mode opens the frequency and Q edits and lets curve points move sideways as well as
  // up and down. The second click takes all of this back.
  EXPECT_TRUE(M().mEqFreq[0]->IsEnabled());
  EXPECT_TRUE(M().mEqQ[30]->IsEnabled());
  EXPECT_TRUE(M().mEqualizer->dragAllDirection());

  Click(u"btn_arg_eq");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::u16string>{Lang(u"${geq_mode_tips}")});
  EXPECT_FALSE(M().mBtnArgEq->IsSelected());
  EXPECT_EQ(Text(u"btn_arg_eq"), Lang(u"${geq_mode}"));
  EXPECT_FALSE(M().mEqFreq[0]->IsEnabled());
  EXPECT_FALSE(M().mEqualizer->dragAllDirection());
}

TEST_F(EqualizerView, HidingACurveSendsNothing) {
  Open();
  ConnectAndRead();
  // Curve 2 starts hidden, so the first click shows it and the second hides it.
  Click(u"ch_show_2");
  EXPECT_EQ(M().currentProfile.showChEqualizer[2], 1);
  EXPECT_TRUE(M().mEqualizer->curveVisible(2));
  Click(u"ch_show_2");
  EXPECT_EQ(M().currentProfile.showChEqualizer[2], 0);
  EXPECT_FALSE(M().mEqualizer->curveVisible(2));
  // Lets pending work finish first, so that an empty request list means nothing was sent.
  PumpIdle();
  EXPECT_TRUE(sim::ReceivedRequests().empty());
}

TEST_F(EqualizerView, FocusOnABandEditSelectsItsPointInTheCurve) {
  Open();
  // No processor is connected: the link from edit focus to curve point works on the window alone.
  DuiLib::driver::UiDriver::Click(M().mEqGain[12]);
  PumpIdle();
  EXPECT_EQ(M().mEqualizer->mCurrentControlIndex, 12);
}

// The curve rows the view computes, on the model alone.
class ChannelCurves : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so changes to this model do not carry over.
  EqualizerManager m;
};

TEST_F(ChannelCurves, AFlatChannelWithoutFiltersIsZeroEverywhere) {
  ChannelConfig& ch = m.currentProfile.channels[1];
  // Slope 0 takes both crossover filters out, leaving the flat bands as the only contribution.
  ch.crossover.SetHpSlope(0);
  ch.crossover.SetLpSlope(0);
  // The arguments are the channel, whether it counts as bypassed, and the number of points to
  // fill.
  m.CalcChannelCurve(1, false, 512);
  const auto& grid = FilterMath::ResponseGrid::Standard();
  for (int j = 0; j < 512; ++j) {
    EXPECT_NEAR(m.currentProfile.channelCurve[1][j], 0.0, 1e-9) << j;
    EXPECT_DOUBLE_EQ(m.currentProfile.freqAxis[1][j], grid.frequencies()[j]) << j;
  }
}

TEST_F(ChannelCurves, BypassedOrDisabledBandsCountAsFlat) {
  ChannelConfig& ch = m.currentProfile.channels[0];
  ch.eqArray[17].gain = 9.0f;
  // The bypass is passed as an argument, so the +9 dB stays stored and the later calls can bring
  // it back.
  m.CalcChannelCurve(0, true, 512);
  double peak = -100;
  for (int j = 0; j < 512; ++j) peak = std::max(peak, m.currentProfile.channelCurve[0][j]);
  // The default crossover is still in the curve, so only the peak is checked, not every point
  // against 0.
  EXPECT_LT(peak, 0.01);
  ch.eqArray[17].enable = false;
  m.CalcChannelCurve(0, false, 512);
  peak = -100;
  for (int j = 0; j < 512; ++j) peak = std::max(peak, m.currentProfile.channelCurve[0][j]);
  EXPECT_LT(peak, 0.01);
  ch.eqArray[17].enable = true;
  m.CalcChannelCurve(0, false, 512);
  peak = -100;
  for (int j = 0; j < 512; ++j) peak = std::max(peak, m.currentProfile.channelCurve[0][j]);
  // The margin allows for a band centre that falls between two grid points and for the crossover's
  // own small effect.
  EXPECT_NEAR(peak, 9.0, 0.3);
}

// A channel with no band in use still gets its row: the crossover alone on the grid.
TEST_F(ChannelCurves, AChannelWithNoBandInUseStillFillsItsRow) {
  ChannelConfig& ch = m.currentProfile.channels[4];  // the subwoofer crossover
  // With no bands to add up, the row and its frequency axis must still be written, or values from
  // an earlier calculation would stay on display.
  ch.eqSize = 0;
  m.CalcChannelCurve(4, false, 512);
  const auto& grid = FilterMath::ResponseGrid::Standard();
  EXPECT_DOUBLE_EQ(m.currentProfile.freqAxis[4][100], grid.frequencies()[100]);
  // Point 500 of 512 lies near the top of the frequency range, far above the low-pass, so a strong
  // cut proves that the crossover was applied.
  EXPECT_LT(m.currentProfile.channelCurve[4][500], -20.0);  // the low-pass at 50 Hz
}

}  // namespace
}  // namespace coretest
