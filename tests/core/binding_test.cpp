// Binding the main window's controls: the starting state the manager puts them in, the
// scaled combo items, and a layout that lacks a control.
#include "tests/core/core_fixture.h"

#include "toolkit/container.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"

namespace coretest {
namespace {

// Opens a main window through the fixture and checks the state of its controls once the manager
// has bound them. Open uses the window already in wnd_ if a test has made one, and otherwise
// supplies it. Tests needing another starting point therefore create wnd_ first, then set the
// manager's profile or a beforeInit hook that changes the layout ahead of binding. Tests that open
// several windows close and reset wnd_ between rounds.
class Binding : public BoundWindow {};

TEST_F(Binding, StartsInGraphicModeWithTheDefaultOutputsShownAndFocusOnConnect) {
  Open();
  for (int code = 1; code <= 24; ++code) {
    const bool used = code == 6 || code == 12 || code == 15 || code == 18 || code == 22 || code == 23;
    ASSERT_TRUE(M().mSpeaker[code]) << code;
    EXPECT_EQ(M().mSpeaker[code]->IsVisible(), used) << code;
    EXPECT_EQ(M().mSpeaker[code]->GetText(), u"") << code;
  }
  EXPECT_EQ(Text(u"ch_output_btn_", 0), Lang(u"${front_left_full}"));
  EXPECT_EQ(Text(u"ch_output_btn_", 4), Lang(u"${left_subwoofer_freq}"));
  EXPECT_FALSE(M().mBtnArgEq->IsSelected());
  EXPECT_TRUE(M().mBtnConnect->IsFocused());
  EXPECT_EQ(M().mSliderMainVolume->GetValue(), -5);
  EXPECT_EQ(Text(u"edit_main_volume"), u"-5dB");
  EXPECT_EQ(M().mInputSource->GetCurSel(), 5);
  for (int c = 0; c < 6; ++c) {
    auto* s = M().mSliderChVolume[c];
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetMinValue(), -600);
    EXPECT_EQ(s->GetMaxValue(), 0);
    EXPECT_EQ(s->GetChangeStep(), 10);
    EXPECT_FALSE(M().mOptionChIn[4][c]);
    EXPECT_FALSE(M().mOptionChIn[5][c]);
    // Binding's choice of the high-level input was a change (the layout's combo starts
    // unselected): the live source is the high-level input, and the boxes show its masks.
    ASSERT_EQ(M().currentProfile.inputSource, 5);
    const int mask = M().currentProfile.inputs[5][c];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(M().mOptionChIn[k][c]->IsSelected(), ((mask >> k) & 1) != 0) << c << k;
    EXPECT_TRUE(M().mOptionChIn[2][c]->IsEnabled());
  }
  // Only Bluetooth and the high-level input can be chosen.
  for (const auto& [name, visible] : std::vector<std::pair<const char16_t*, bool>>{
           {u"source_opt", false}, {u"source_coax", false}, {u"source_bt", true}, {u"source_aux", false},
           {u"source_low", false}, {u"source_hi", true}, {u"source_dmp", false}})
    EXPECT_EQ(wnd_->PM().FindSubControlByName(M().mInputSource, name)->IsVisible(), visible);
}

// The layout leaves the source combo without a selection, so binding's choice of the
// high-level input is a change: it raises "itemselect" for the dispatch to handle.
TEST_F(Binding, TheSourceComboStartsUnselectedAndBindingPicksTheHighLevelInput) {
  // Neither 0 nor 99 (combo not found) equals the expected -1, so the check below passes only if
  // the hook ran and found an unselected combo.
  int before = 0;
  wnd_ = std::make_unique<MainTestWindow>();
  wnd_->beforeInit = [&](MainTestWindow& w) {
    auto* combo = dynamic_cast<DuiLib::CComboUI*>(w.PM().FindControl(u"btn_input_source"));
    before = combo ? combo->GetCurSel() : 99;
  };
  Open();
  EXPECT_EQ(before, -1);
  EXPECT_EQ(M().mInputSource->GetCurSel(), 5);
  const auto& n = wnd_->notifications;
  EXPECT_NE(std::find(n.begin(), n.end(), std::make_pair(std::u16string(u"itemselect"), std::u16string(u"btn_input_source"))),
            n.end());
}

TEST_F(Binding, ComboItemsAndTheSourceDropDownFollowTheScale) {
  struct Case {
    int dpi, item, drop;
  } cases[] = {{96, 16, 32}, {144, 24, 48}, {192, 32, 64}};  // two items shown, none kept for the hidden
  for (const auto& c : cases) {
    Open(c.dpi);
    for (auto* combo : {M().mChDelayUnit, M().mHpType, M().mLpType, M().mHpSlope, M().mLpSlope, M().mInputSource}) {
      ASSERT_TRUE(combo);
      for (int i = 0; i < combo->GetCount(); ++i) EXPECT_EQ(combo->GetItemAt(i)->GetFixedHeight(), c.item) << c.dpi;
    }
    EXPECT_EQ(M().mInputSource->GetDropBoxSize().cy, c.drop) << c.dpi;
    wnd_->Close();
    wnd_.reset();
  }
}

TEST_F(Binding, WithTheAuxSourceAtBindingInputsThreeAndFourStartDisabled) {
  for (int source : {3, 2, 0}) {
    wnd_ = std::make_unique<MainTestWindow>();
    wnd_->manager.currentProfile.inputSource = source;
    // A combo already on the high-level input: binding's choice of it changes nothing,
    // so the live source stays the one bound with.
    wnd_->beforeInit = [](MainTestWindow& w) {
      auto* combo = dynamic_cast<DuiLib::CComboUI*>(w.PM().FindControl(u"btn_input_source"));
      ASSERT_TRUE(combo);
      combo->SelectItem(5);
    };
    Open();
    ASSERT_EQ(M().currentProfile.inputSource, source);
    for (int c = 0; c < 6; ++c) {
      const bool narrow = source == 2 || source == 3;
      EXPECT_EQ(M().mOptionChIn[2][c]->IsEnabled(), !narrow) << source;
      EXPECT_EQ(M().mOptionChIn[3][c]->IsEnabled(), !narrow) << source;
      EXPECT_TRUE(M().mOptionChIn[0][c]->IsEnabled());
    }
    wnd_->Close();
    wnd_.reset();
  }
}

TEST_F(Binding, ChannelLevelSlidersGetTheirRangeWhateverTheLayoutSays) {
  wnd_ = std::make_unique<MainTestWindow>();
  wnd_->beforeInit = [](MainTestWindow& w) {
    for (int c = 0; c < 6; ++c) {
      auto* s = dynamic_cast<DuiLib::CSliderUI*>(w.PM().FindControl(fmt16::FormatW(u"slider_ch_volume_%d", c)));
      // A failed ASSERT inside the hook returns from the lambda only; the test body still goes on
      // to Open.
      ASSERT_TRUE(s);
      // All three values differ from what binding must set, so the checks below cannot pass on
      // leftovers from the layout.
      s->SetMinValue(-100);
      s->SetMaxValue(50);
      s->SetChangeStep(1);
    }
  };
  Open();
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(M().mSliderChVolume[c]->GetMinValue(), -600);
    EXPECT_EQ(M().mSliderChVolume[c]->GetMaxValue(), 0);
    EXPECT_EQ(M().mSliderChVolume[c]->GetChangeStep(), 10);
  }
}

// A skin without a control degrades that control only.
TEST_F(Binding, ALayoutWithoutSomeControlsBindsAndRunsNormally) {
  wnd_ = std::make_unique<MainTestWindow>();
  wnd_->beforeInit = [](MainTestWindow& w) {
    // One control each from the delay labels, band gains, bypass, equalizer and mutes, so that
    // several kinds of binding meet a missing name.
    for (const char16_t* name : {u"delay_lable_3", u"eq_gain_7", u"btn_bypass", u"equalizer", u"ch_mute_2"}) {
      DuiLib::CControlUI* c = w.PM().FindControl(name);
      ASSERT_TRUE(c) << wstr::WideToUtf8(name);
      auto* parent = dynamic_cast<DuiLib::CContainerUI*>(c->GetParent());
      ASSERT_TRUE(parent);
      // Removal goes through the parent container, after which binding's lookup by name finds
      // nothing and the manager's pointer stays null.
      parent->Remove(c);
    }
  };
  Open();
  EXPECT_FALSE(M().mDelayLabel[3]);
  EXPECT_TRUE(M().mDelayLabel[2]);
  EXPECT_FALSE(M().mEqGain[7]);
  EXPECT_FALSE(M().mEqualizer);
  // Changes the simulated device before connecting, so the read brings in values for channels and
  // bands whose controls were removed.
  sim::Modify([](sim::Processor& p) {
    p.live.ch[0].peq_bypass = 0;
    p.live.ch[0].bands[7].gain_int = 21;
    p.live.ch[2].mute = 1;
  });
  ConnectAndRead();
  // Band 7 lost its gain control but kept its slider, which must still follow the device: a
  // gain_int of 21 puts it at 30.
  EXPECT_EQ(M().mEqSlider[7]->GetValue(), 30);
  // The mute button of channel 2 is gone, yet the profile must still take the value read from the
  // device.
  EXPECT_TRUE(M().currentProfile.channels[2].mute);
  // Runs the click handling and the refresh methods while the removed controls are null; the
  // connection check at the end shows that the session outlived them.
  Click(u"btn_arg_eq");
  M().SetOutputBypass();
  M().SetOutputEqRest();
  M().SetReadCurProfileToUI();
  M().UpdateAllVolumeEdit();
  PumpIdle();
  EXPECT_TRUE(M().cmdChannel.IsConnected());
}

}  // namespace
}  // namespace coretest
