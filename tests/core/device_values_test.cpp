// Device values applied to the model and the controls. Values the processor holds are
// asked for through the program's own requests and come back through its decoders;
// records the simulated processor cannot produce (out-of-table numbers) are posted to the
// window as the decoders post them.
#include "tests/core/core_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/profile_files.h"
#include "device/reply_records.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"

namespace coretest {
namespace {

// Follows values from the simulated processor, or from a posted record, into the profile and the
// controls. SetUp connects and finishes the read-all, so tests start from known values and an
// empty trace. Changing the processor with sim::Modify does not reach the window by itself: the
// matching getter must be sent through Ch(), and PumpIdle must run the posted messages before
// anything is checked. Post skips the request and the decoder.
class DeviceValues : public BoundWindow {
 protected:
  void SetUp() override {
    BoundWindow::SetUp();
    Open();
    ConnectAndRead();
  }
  // The kind must belong to R, because the handler gets a bare pointer. The record is zeroed
  // memory without a constructor call, so R has to be a plain struct; FreeRecord releases it, not
  // the test. A failed ASSERT_TRUE leaves only this helper, and the calling test runs on.
  template <typename R>
  void Post(UINT msg, WPARAM kind, const R& value) {
    auto* r = static_cast<R*>(std::calloc(1, sizeof(R)));
    *r = value;
    ASSERT_TRUE(winmsg::PostRecord(wnd_->GetHWND(), msg, kind, reinterpret_cast<LPARAM>(r), winmsg::FreeRecord));
    PumpIdle();
  }
  HidCmdChannel& Ch() { return M().cmdChannel; }
};

TEST_F(DeviceValues, DelayIsShownInTheChosenUnitRounded) {
  sim::Modify([](sim::Processor& p) {
    p.live.ch[2].delay_ms = 1;
    p.live.ch[2].delay_thousandths = 234;
  });
  struct Case {
    int unit;
    const char16_t* text;
  } cases[] = {{0, u"1.234"}, {1, u"43"}, {2, u"17"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(DuiLib::driver::UiDriver::PickComboItem(M().mChDelayUnit, c.unit));
    PumpIdle();
    Ch().Get_Delay(0, 0, 0, 5);
    PumpIdle();
    EXPECT_EQ(Text(u"edit_ch_delay_", 2), c.text) << c.unit;
    EXPECT_EQ(M().mSliderChDelay[2]->GetValue(), 1234);
  }
}

// Only the bottom of the slider shows off; a level is shown in whole dB, cut towards 0.
// The processor sends whole dB, or hundredths too where both sides use that format.
TEST_F(DeviceValues, LevelsAtTheBottomOfTheSliderShowOff) {
  struct Case {
    bool hundredths;
    std::uint8_t attenuation, hundredthsOfDb;
    float level;
    const char16_t* text;
  } cases[] = {
      {false, 60, 0, -60.0f, u"${off}"}, {false, 59, 0, -59.0f, u"-59dB"}, {false, 0, 0, 0.0f, u"0dB"},
      {true, 60, 0, -60.0f, u"${off}"},  {true, 59, 50, -59.5f, u"-59dB"}, {true, 0, 50, -0.5f, u"0dB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "-" << int(c.attenuation) << "." << int(c.hundredthsOfDb)
                                      << (c.hundredths ? " in hundredths" : ""));
    sim::SetTrimHundredths(c.hundredths);
    Ch().SetDeviceInfo(19, 6, 4, c.hundredths ? 1 : 0);
    sim::Modify([&](sim::Processor& p) {
      p.live.ch[1].trim_int = c.attenuation;
      p.live.ch[1].trim_hundredths = c.hundredthsOfDb;
    });
    Ch().Get_Trim(0, 0, 0, 5);
    PumpIdle();
    EXPECT_FLOAT_EQ(M().currentProfile.channels[1].gain, c.level);
    EXPECT_EQ(M().mSliderChVolume[1]->GetValue(), static_cast<int>(c.level * 10.0f));
    const std::u16string expected = c.text[0] == u'$' ? Lang(c.text) : std::u16string(c.text);
    EXPECT_EQ(Text(u"edit_ch_volume_", 1), expected);
  }
}

TEST_F(DeviceValues, AnUnknownSourceCodeSelectsTheLowLevelInput) {
  sim::Modify([](sim::Processor& p) { p.live.source = 0x58; });
  Ch().Get_Source();
  PumpIdle();
  EXPECT_EQ(M().currentProfile.inputSource, 4);
  EXPECT_EQ(M().mInputSource->GetCurSel(), 4);
}

TEST_F(DeviceValues, LinkPairsComeAsNibblesAndALockOffWhileLinkedUnlinks) {
  sim::Modify([](sim::Processor& p) {
    p.live.link.on = 1;
    p.live.link.count = 2;
    p.live.link.pairs[0] = {0, 1};
    p.live.link.pairs[1] = {2, 3};
    p.live.lock = 1;
  });
  Ch().Get_CH_Link(0);
  Ch().Get_CH_Lock(0);
  PumpIdle();
  // Each entry names the partner, so a pair is stored in both directions: pair 0,1 gives entry 0
  // the value 1 and entry 1 the value 0. Channels 4 and 5 are in no pair and hold -1.
  const std::int32_t linked[6] = {1, 0, 3, 2, -1, -1};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(M().currentProfile.linkOutputs[c], linked[c]) << c;
    EXPECT_FALSE(M().mChOutputBtn[c]->IsEnabled());
  }
  EXPECT_TRUE(M().mBtnLinkOutput->IsSelected());
  EXPECT_TRUE(M().mBtnLockOutput->IsSelected());

  sim::Modify([](sim::Processor& p) { p.live.lock = 0; });
  sim::ClearTrace();
  Ch().Get_CH_Lock(0);
  // The test sends no unlink request; the window must do so itself on learning that the lock is
  // off. The wait is therefore on the processor's own setting.
  PumpUntil([] { return sim::LiveSettings().link.on == 0; });
  EXPECT_EQ(M().currentProfile.linkMode, 0);
  EXPECT_EQ(M().currentProfile.lockMode, 0);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(M().currentProfile.linkOutputs[c], -1);
    EXPECT_TRUE(M().mChOutputBtn[c]->IsEnabled());
  }
  EXPECT_FALSE(M().mBtnLinkOutput->IsSelected());
}

TEST_F(DeviceValues, AMixTrimOfZeroForAMixedInputIsStoredAsFull) {
  sim::Modify([](sim::Processor& p) {
    p.live.mix[5][0] = 0x1;  // output 0 mixes input 1 (index 0) of the high-level source
    p.live.mix_trim[5][0][0] = 0;
    p.live.mix_trim[5][0][1] = 0;  // output 1 does not mix it
    p.live.mix_trim[5][0][2] = 37;
  });
  // The mix bits are asked for ahead of the trims, because a trim of 0 depends on them: output 0
  // has its bit set and becomes 100, output 1 has it clear and stays 0. The 37 is taken as it is.
  Ch().Get_Mix_Ch(0, 5, 0, 5);
  Ch().Get_Input_Mix_CH_Trim(0, 5, 0, 0, 2);
  PumpIdle();
  EXPECT_EQ(M().currentProfile.mixTrims[5][0][0], 100);
  EXPECT_EQ(M().currentProfile.mixTrims[5][0][1], 0);
  EXPECT_EQ(M().currentProfile.mixTrims[5][0][2], 37);
}

TEST_F(DeviceValues, AChineseSceneNameFillsItsSlotWithAZeroUnitAfterIt) {
  const std::string gbk = wstr::WideToAnsi(u"夜间");
  sim::Modify([&](sim::Processor& p) {
    p.names[2].fill(0);
    std::memcpy(p.names[2].data(), gbk.data(), gbk.size());
  });
  // Requests count scenes from 1, the name arrays from 0, so scene 3 fills slot 2. The zero must
  // follow the two UTF-16 units, however many bytes the processor sent.
  Ch().Get_Scene_Name(3);
  PumpIdle();
  EXPECT_EQ(std::u16string(M().sceneName[2], 2), u"夜间");
  EXPECT_EQ(M().sceneName[2][2], 0);
}

TEST_F(DeviceValues, AStoredScenesValuesChangeOnlyItsRecord) {
  sim::Modify([](sim::Processor& p) {
    p.scenes[3].ch[0].bands[2].gain_int = 25;
    p.scenes[3].ch[0].mute = 1;
  });
  // Scene 4 is sceneArray[3], while scene 0 means the live settings. A band's gain_int carries an
  // offset of 18, so 25 is stored as 7.0 dB.
  Ch().Get_EQ(4, 0, 0, 0, 7);
  Ch().Get_Mute_Ch(4, 0, 0, 5);
  PumpIdle();
  EXPECT_FLOAT_EQ(M().sceneArray[3].channels[0].eqArray[2].gain, 7.0f);
  EXPECT_EQ(M().sceneArray[3].channels[0].mute, 1);
  EXPECT_FLOAT_EQ(M().currentProfile.channels[0].eqArray[2].gain, 0.0f);
  EXPECT_EQ(M().currentProfile.channels[0].mute, 0);
  EXPECT_EQ(Text(u"eq_gain_", 2), u"0.0");
  EXPECT_FALSE(M().mChMute[0]->IsSelected());
}

TEST_F(DeviceValues, ABandReplyOfABypassedChannelIsStoredButShownFlat) {
  sim::Modify([](sim::Processor& p) {
    p.live.ch[0].peq_bypass = 1;
    p.live.ch[0].bands[4].gain_int = 22;
  });
  // The bypass flag is fetched first, so the band reply meets a channel already marked as
  // bypassed. The model gets 22 - 18 = 4 dB while the edit, slider and point button show a flat
  // band.
  Ch().Get_PEQ_Bypass(0, 0, 0, 5);
  Ch().Get_EQ(0, 0, 0, 0, 7);
  PumpIdle();
  EXPECT_FLOAT_EQ(M().currentProfile.channels[0].eqArray[4].gain, 4.0f);
  EXPECT_EQ(Text(u"eq_gain_", 4), u"0.0");
  EXPECT_EQ(M().mEqSlider[4]->GetValue(), 0);
  EXPECT_FALSE(M().mPtEnable[4]->IsSelected());
  EXPECT_EQ(Text(u"btn_bypass"), Lang(u"${restore_eq}"));
}

// The speaker code comes from the processor as it stands: a code beyond the table never
// indexes the speaker buttons or the text table.
TEST_F(DeviceValues, ASpeakerCodeOutsideTheTableIsIgnored) {
  sim::Modify([](sim::Processor& p) {
    p.live.ch[0].speaker = 30;
    p.live.ch[1].speaker = 19;
  });
  // One request covers all six channels, so the bad code of channel 0 must not keep the good one
  // of channel 1 from being applied.
  Ch().Get_CH_Type(0, 0, 0, 5);
  PumpIdle();
  EXPECT_EQ(M().currentProfile.outputs[0], 6);
  EXPECT_EQ(M().currentProfile.outputs[1], 19);
  EXPECT_TRUE(M().mSpeaker[19]->IsVisible());
  EXPECT_FALSE(M().mSpeaker[12]->IsVisible());
  EXPECT_EQ(Text(u"ch_output_btn_", 1), Lang(u"${center_tweeter}"));
}

// Records with a number outside its table change nothing (and are freed: ASan checks).
TEST_F(DeviceValues, RecordsOutsideTheirTablesChangeNothing) {
  const DspProfile before = M().currentProfile;
  const DspProfile scene1 = M().sceneArray[0];
  Post(WM_DSP_VALUE, 6, EqBandValue{0, 0, 31, 1000, 2.0f, 6.0f});   // band 31 of 31
  Post(WM_DSP_VALUE, 6, EqBandValue{0, 9, 1, 1000, 2.0f, 6.0f});    // channel 9
  Post(WM_DSP_VALUE, 6, EqBandValue{11, 0, 1, 1000, 2.0f, 6.0f});   // scene 11
  Post(WM_DSP_VALUE, 6, EqBandValue{-1, 0, 1, 1000, 2.0f, 6.0f});   // scene -1
  Post(WM_DSP_VALUE, 5, FilterValue{0, 6, 1, 100, 2, 1, 1000, 2});  // channel 6 of "4..7"
  Post(WM_DSP_VALUE, 7, ChFloatValue{0, -1, 3.0f});
  Post(WM_DSP_VALUE, 8, ChFloatValue{0, 6, -3.0f});
  Post(WM_DSP_VALUE, 9, ChIntValue{0, 6, 1});
  Post(WM_DSP_VALUE, 10, ChIntValue{0, 100, 1});
  // Channel 0 is valid here; it is the value, -1 or 25, that lies outside its table.
  Post(WM_DSP_VALUE, 13, ChIntValue{0, 0, -1});
  Post(WM_DSP_VALUE, 13, ChIntValue{0, 0, 25});
  Post(WM_DSP_VALUE, 18, ChIntValue{0, 7, 0});
  Post(WM_DSP_VALUE, 11, MixValue{0, 7, 0, 0xF});
  Post(WM_DSP_VALUE, 11, MixValue{0, 0, 6, 0xF});
  Post(WM_DSP_VALUE, 36, InputMixTrimValue{0, 5, 8, 0, 5, {1, 2, 3, 4, 5, 6}});  // input 8
  // Outputs 4 and 5 exist, yet the range runs to 9, so the whole record is dropped: the memcmp
  // below allows no partial write.
  Post(WM_DSP_VALUE, 36, InputMixTrimValue{0, 5, 0, 4, 9, {1, 2, 3, 4, 5, 6}});  // outputs to 9
  Post(WM_DSP_VALUE, 36, InputMixTrimValue{0, 9, 0, 0, 5, {1, 2, 3, 4, 5, 6}});  // source 9
  Post(WM_DSP_VALUE, 14, LinkValue{12, 1, {0x01}});
  // Each byte holds a pair as two nibbles: 0x06 and 0x60 join channel 0 with a channel 6 that does
  // not exist. Channel 0 must stay at -1 rather than keep half a link.
  Post(WM_DSP_VALUE, 14, LinkValue{0, 1, {0x77, 0x06, 0x60}});  // pairs beyond the channels
  Post(WM_DSP_VALUE, 39, InputNoiseValue{0, 40, {}});
  Post(WM_SCENE_VALUE, SCENE_VALUE_NAME, SceneNameValue{0, 10, {'x'}});
  Post(WM_SCENE_VALUE, SCENE_VALUE_NAME, SceneNameValue{0, -1, {'x'}});

  const DspProfile& now = M().currentProfile;
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(now.outputs[c], before.outputs[c]);
    EXPECT_EQ(now.channels[c].mute, before.channels[c].mute);
    EXPECT_EQ(now.channels[c].gain, before.channels[c].gain);
    EXPECT_EQ(now.channels[c].delay, before.channels[c].delay);
    EXPECT_EQ(now.linkOutputs[c], -1) << c;
    for (int b = 0; b < 31; ++b) EXPECT_EQ(now.channels[c].eqArray[b].gain, before.channels[c].eqArray[b].gain);
    for (int s = 0; s < 7; ++s) EXPECT_EQ(now.inputs[s][c], before.inputs[s][c]);
  }
  EXPECT_EQ(std::memcmp(now.mixTrims, before.mixTrims, sizeof now.mixTrims), 0);
  EXPECT_EQ(std::memcmp(M().sceneArray[0].bandTable, scene1.bandTable, sizeof scene1.bandTable), 0);
  EXPECT_EQ(M().sceneName[9][0], 0);
  EXPECT_EQ(Text(u"ch_output_btn_", 0), Lang(u"${front_left_full}"));
}

// Delays and levels far beyond anything the processor can report (a broken record): they
// are stored as reported, and showing them converts without overflow (the sanitizer
// build stops on an undefined conversion); the sliders stay inside their ranges.
TEST_F(DeviceValues, RealValuesBeyondAnyRangeAreShownWithoutOverflow) {
  const float values[] = {3.0e38f, -3.0e38f, std::nanf("")};
  auto inRange = [](DuiLib::CSliderUI* s) { return s->GetValue() >= s->GetMinValue() && s->GetValue() <= s->GetMaxValue(); };
  for (int unit : {0, 1, 2}) {
    ASSERT_TRUE(DuiLib::driver::UiDriver::PickComboItem(M().mChDelayUnit, unit));
    PumpIdle();
    for (float v : values) {
      Post(WM_DSP_VALUE, 7, ChFloatValue{0, 2, v});
      Post(WM_DSP_VALUE, 8, ChFloatValue{0, 1, v});
      EXPECT_TRUE(inRange(M().mSliderChDelay[2])) << unit << " " << v;
      EXPECT_TRUE(inRange(M().mSliderChVolume[1])) << unit << " " << v;
      M().SetReadCurProfileToUI();
      M().UpdateAllVolumeEdit();
      EXPECT_FALSE(Text(u"edit_ch_delay_", 2).empty());
    }
  }
  // Held to the model's ranges; what is no number at all takes the lowest end.
  EXPECT_EQ(M().currentProfile.channels[2].delay, 0.0f);
  EXPECT_EQ(M().currentProfile.channels[1].gain, -60.0f);
}

// Values outside the model's ranges are held to them when they arrive, so that the
// controls show what the model holds and a profile file written from it opens again.
TEST_F(DeviceValues, ValuesOutsideTheModelsRangesAreHeldToThem) {
  Post(WM_DSP_VALUE, 6, EqBandValue{0, 0, 3, 65000, 25.99f, 40.0f});
  Post(WM_DSP_VALUE, 6, EqBandValue{0, 0, 4, 5, 0.1f, -30.0f});
  Post(WM_DSP_VALUE, 7, ChFloatValue{0, 0, 200.0f});
  Post(WM_DSP_VALUE, 8, ChFloatValue{0, 0, -90.0f});
  Post(WM_DSP_VALUE, 5, FilterValue{0, 0, 1, 100, 20, 2, 8000, 12});
  Post(WM_DSP_VALUE, 6, EqBandValue{4, 1, 2, 30000, 12.0f, 0.0f});  // scene 4
  const ChannelConfig& ch = M().currentProfile.channels[0];
  EXPECT_EQ(ch.eqArray[3].freq, 20000);
  EXPECT_FLOAT_EQ(ch.eqArray[3].q, 9.0f);
  EXPECT_FLOAT_EQ(ch.eqArray[3].gain, 12.0f);
  EXPECT_EQ(ch.eqArray[4].freq, 20);
  EXPECT_FLOAT_EQ(ch.eqArray[4].q, 0.5f);
  EXPECT_FLOAT_EQ(ch.eqArray[4].gain, -18.0f);
  EXPECT_FLOAT_EQ(ch.delay, 15.0f);
  EXPECT_FLOAT_EQ(ch.gain, -60.0f);
  EXPECT_EQ(ch.crossover.GetHpSlope(), 8);
  EXPECT_EQ(ch.crossover.GetLpSlope(), 8);
  EXPECT_EQ(M().sceneArray[3].channels[1].eqArray[2].freq, 20000);
  EXPECT_FLOAT_EQ(M().sceneArray[3].channels[1].eqArray[2].q, 9.0f);
  // The controls show what the model holds.
  EXPECT_EQ(M().mHpSlope->GetCurSel(), 8);
  EXPECT_EQ(Text(u"eq_freq_", 3), u"20000");
  EXPECT_EQ(Text(u"eq_q_", 3), u"9.00");
  EXPECT_EQ(Text(u"edit_ch_delay_", 0), u"15.000");
  // What the program writes it reads again.
  DspProfile read;
  EXPECT_EQ(ProfileFile::ParseSceneText(ProfileFile::SceneFileText(M().currentProfile).c_str(),
                                        ProfileFile::SceneFileText(M().currentProfile).size(), &read),
            ProfileResult::kOk);
}

TEST_F(DeviceValues, KaraokeAndPowerOffValuesLandInTheLiveRecord) {
  // The value itself travels in LPARAM, so there is no record to free. Three times the item number
  // gives each item its own value, so a mix-up of two items would show.
  for (WPARAM item = 1; item <= 10; ++item)
    ASSERT_TRUE(PostMessage(wnd_->GetHWND(), WM_KTV_VALUE, item, static_cast<LPARAM>(item * 3)));
  ASSERT_TRUE(PostMessage(wnd_->GetHWND(), WM_MCU_VALUE, MCU_VALUE_POWER_OFF_TIME, 1500));
  PumpIdle();
  const DspProfile& p = M().currentProfile;
  EXPECT_EQ(p.ktvMicVolume, 3);
  EXPECT_EQ(p.ktvMusicVolume, 6);
  EXPECT_EQ(p.ktvHowling, 9);
  EXPECT_EQ(p.ktvTrebleGain, 30);
  EXPECT_EQ(p.powerOffDelay, 1500);
  Ch().Get_Flash_Version();
  PumpIdle();
  EXPECT_EQ(p.flashVersion[1], 15);
}

}  // namespace
}  // namespace coretest
