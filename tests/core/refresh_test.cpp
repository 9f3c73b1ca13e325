// Showing the whole live record again (after a scene or profile was applied), and the
// volume texts after a language switch.
#include "tests/core/core_fixture.h"

#include "toolkit/list.h"
#include "toolkit/slider.h"

namespace coretest {
namespace {

class Refresh : public BoundWindow {
 protected:
  void SetUp() override {
    BoundWindow::SetUp();
    Open();
  }
  DspProfile& P() { return M().currentProfile; }
};

// The option buttons are indexed by input first and output channel second. Sources 4 and 5 offer
// inputs 2 and 3, sources 2 and 3 hide them, and the case order takes the same buttons from shown
// to hidden and back.
TEST_F(Refresh, InputsThreeAndFourFollowTheSource) {
  struct Case {
    int source;
    bool shown;
  } cases[] = {{5, true}, {2, false}, {3, false}, {4, true}};
  for (const auto& c : cases) {
    P().inputSource = c.source;
    M().SetReadCurProfileToUI();
    for (int ch = 0; ch < 6; ++ch) {
      for (int k : {2, 3}) {
        EXPECT_EQ(M().mOptionChIn[k][ch]->IsVisible(), c.shown) << c.source;
        EXPECT_EQ(M().mOptionChIn[k][ch]->IsEnabled(), c.shown) << c.source;
      }
      // Bit k of the source's mask is input k, so a mask of 5 selects inputs 0 and 2. Selection is
      // checked for the hidden inputs as well.
      const int mask = P().inputs[c.source][ch];
      for (int k = 0; k < 4; ++k) EXPECT_EQ(M().mOptionChIn[k][ch]->IsSelected(), ((mask >> k) & 1) != 0);
    }
  }
}

TEST_F(Refresh, LinksAreRebuiltFromTheSpeakerCodes) {
  // In the second case channels 0 and 4 hold 19 and 24, whose mirror code is 0, and channels 1 and
  // 5 do hold 0. They must still end at -1, because 0 isn't a partner.
  struct Case {
    SpeakerCode outputs[6];
    std::int32_t linked[6];
  } cases[] = {
      {{6, 12, 15, 18, 22, 23}, {1, 0, 3, 2, 5, 4}},
      {{19, 0, 15, 18, 24, 0}, {-1, -1, 3, 2, -1, -1}},
  };
  for (const auto& c : cases) {
    std::copy(std::begin(c.outputs), std::end(c.outputs), P().outputs);
    P().linkMode = 1;
    // The lock starts cleared to show that linking alone turns it on during the refresh.
    P().lockMode = 0;
    M().SetReadCurProfileToUI();
    EXPECT_EQ(P().lockMode, 1);
    for (int ch = 0; ch < 6; ++ch) {
      EXPECT_EQ(P().linkOutputs[ch], c.linked[ch]) << ch;
      EXPECT_FALSE(M().mChOutputBtn[ch]->IsEnabled());
    }
    EXPECT_TRUE(M().mBtnLinkOutput->IsSelected());
    EXPECT_TRUE(M().mBtnLockOutput->IsSelected());
    for (int code = 1; code <= 24; ++code) {
      const bool used = std::find(std::begin(c.outputs), std::end(c.outputs), code) != std::end(c.outputs);
      EXPECT_EQ(M().mSpeaker[code]->IsVisible(), used) << code;
    }
  }
  // The last case left channels 2 and 3 pointing at each other, so the -1 checks below prove that
  // old links are erased. The lock stays, since it can be on without a link.
  P().linkMode = 0;
  P().lockMode = 1;
  M().SetReadCurProfileToUI();
  EXPECT_FALSE(M().mBtnLinkOutput->IsSelected());
  EXPECT_TRUE(M().mBtnLockOutput->IsSelected());
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(P().linkOutputs[ch], -1);
}

TEST_F(Refresh, DelayIsTruncatedInEachUnit) {
  struct Case {
    int unit;
    const char16_t* text;
  } cases[] = {{0, u"2.500"}, {1, u"86"}, {2, u"34"}};
  P().channels[3].delay = 2.5f;
  for (const auto& c : cases) {
    ASSERT_TRUE(DuiLib::driver::UiDriver::PickComboItem(M().mChDelayUnit, c.unit));
    PumpIdle();
    M().SetReadCurProfileToUI();
    EXPECT_EQ(Text(u"edit_ch_delay_", 3), c.text);
    // The slider holds thousandths of the stored value, 2.5 giving 2500, whichever unit the text
    // uses.
    EXPECT_EQ(M().mSliderChDelay[3]->GetValue(), 2500);
  }
}

TEST_F(Refresh, TheWholeRecordIsShown) {
  P().mainVolume = -60;
  P().mainVolumeMute = 1;
  P().channels[0].gain = -60.0f;
  // Text and slider differ here: the text drops the fraction and shows 0dB, while the slider keeps
  // tenths, so -0.5 becomes -5.
  P().channels[1].gain = -0.5f;
  P().channels[2].mute = 1;
  P().channels[5].phase = 1;
  P().channels[0].crossover.SetHpFs(120);
  P().channels[0].crossover.SetHpSlope(4);
  P().channels[0].bypass = false;
  P().channels[0].eqArray[10].gain = -2.5f;
  // -2.9 dB as the device's reply decodes it (-2.8999996): -29 tenths, not a truncated -28.
  P().channels[0].eqArray[11].gain = 15.0f + 0.1f - 18.0f;
  // 0.7f lies just below 0.7, so a product cut off in double precision would give 6 where the
  // slider must show 7.
  P().channels[0].eqArray[12].gain = 0.7f;
  M().SetReadCurProfileToUI();
  EXPECT_EQ(Text(u"edit_main_volume"), Lang(u"${off}"));
  EXPECT_TRUE(M().mMainMute->IsSelected());
  EXPECT_EQ(Text(u"edit_ch_volume_", 0), Lang(u"${off}"));
  EXPECT_EQ(Text(u"edit_ch_volume_", 1), u"0dB");
  EXPECT_EQ(M().mSliderChVolume[1]->GetValue(), -5);
  EXPECT_TRUE(M().mChMute[2]->IsSelected());
  EXPECT_TRUE(M().mChPhase[5]->IsSelected());
  EXPECT_EQ(Text(u"ch_phase_", 5), Lang(u"${reverse phase}"));
  EXPECT_EQ(Text(u"ch_phase_", 4), Lang(u"${positive_phase}"));
  EXPECT_EQ(Text(u"hp_freq"), u"120Hz");
  EXPECT_EQ(M().mHpSlope->GetCurSel(), 4);
  EXPECT_EQ(Text(u"eq_gain_", 10), u"-2.5");
  EXPECT_EQ(M().mEqSlider[10]->GetValue(), -25);
  EXPECT_EQ(M().mEqSlider[11]->GetValue(), -29);
  EXPECT_EQ(M().mEqSlider[12]->GetValue(), 7);
  EXPECT_EQ(Text(u"eq_gain_", 11), u"-2.9");
  double low = 0;
  for (int j = 0; j < 512; ++j) low = std::min(low, P().channelCurve[0][j]);
  EXPECT_LT(low, -2.0);
}

TEST_F(Refresh, ALanguageSwitchRewritesOnlyTheVolumeTexts) {
  P().mainVolume = -60;
  P().channels[2].gain = -60.0f;
  P().channels[3].gain = -12.0f;
  M().SetReadCurProfileToUI();
  // A marker text outside the volume fields; it survives only if UpdateAllVolumeEdit leaves this
  // button alone.
  M().mChOutputBtn[0]->SetText(u"kept");
  LanguageTexts::Instance().SetLanguage(u"cn_zh");
  M().UpdateAllVolumeEdit();
  EXPECT_EQ(Text(u"edit_main_volume"), Lang(u"${off}"));
  EXPECT_EQ(Lang(u"${off}"), u"关");
  EXPECT_EQ(Text(u"edit_ch_volume_", 2), u"关");
  EXPECT_EQ(Text(u"edit_ch_volume_", 3), u"-12dB");
  EXPECT_EQ(Text(u"ch_output_btn_", 0), u"kept");
  // The language is held by a shared instance, so it's set back for later tests. The checks above
  // are EXPECTs, which let a failing test still reach this line.
  LanguageTexts::Instance().SetLanguage(u"en");
}

}  // namespace
}  // namespace coretest
