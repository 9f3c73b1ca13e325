// Live editing through the program's main window: its own dispatch takes the user's input
// to the equaliser manager, and the simulated processor ends up holding the values. One
// path per family of controls, on a single and on a linked pair of outputs.
#include <gtest/gtest.h>

#include "app/main_wnd.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "tests/app/main_wnd_support.h"
#include "toolkit/edit.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

class LiveEditMain : public mwtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The lock name must outlive the window (the shared set-up hands over a temporary's text).
    static const std::string instance = mwtest::InstanceNameForThisProcess();
    CMainWnd::Settings().instanceName = instance.c_str();
    wnd_ = Open();
    Drain();
  }

  CControlUI* C(const std::u16string& name) { return uitest::Find(wnd_, name.c_str()); }
  EqualizerManager& M() { return wnd_->Manager(); }

  // Waits until everything queued so far has reached the processor.
  void Drain() {
    marker_ = marker_ == -11 ? -12 : -11;
    M().cmdChannel.Input_Ch_Threshold_Ctrl(static_cast<std::int8_t>(marker_), false);
    testsupport::PumpUntil([&] { return sim::LiveSettings().input_threshold == marker_; });
  }
  void Type(const std::u16string& edit, const std::u16string& text, bool leave) {
    UiDriver::Click(C(edit));
    UiDriver::Pump();
    if (auto* e = dynamic_cast<CEditUI*>(C(edit))) e->SetSelAll();
    UiDriver::Type(wnd_, text);
    UiDriver::Key(wnd_, VK_RETURN);
    UiDriver::Pump();
    if (leave) uitest::Manager(wnd_)->SetFocus(nullptr);
    UiDriver::Pump();
  }
  void Click(const std::u16string& name) {
    UiDriver::Click(C(name));
    UiDriver::Pump();
  }

  int marker_ = -11;
};

TEST_F(LiveEditMain, EditsReachTheProcessorForAnOutputAndItsPartner) {
  // Link outputs 1 and 2 through the dialog.
  uitest::AnswerNextModal([](CWindowWnd* w) {
    uitest::Click(w, u"check_box_0");
    uitest::Click(w, u"confirm_btn");
  });
  Click(u"btn_link_output");
  Drain();
  sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.link.on, 1);
  EXPECT_EQ(dev.lock, 1);
  EXPECT_TRUE(M().mBtnLinkOutput->IsSelected());

  // A band gain typed on output 1 lands on both outputs.
  Type(u"eq_gain_17", u"4.5", true);
  // The high-pass frequency and slope.
  ASSERT_TRUE(UiDriver::PickComboItem(dynamic_cast<CComboUI*>(C(u"hp_slop")), 2));
  Type(u"hp_freq", u"1k2", true);
  // A level and a delay; the mute of output 4.
  Type(u"edit_ch_volume_0", u"-12", true);
  Type(u"edit_ch_delay_3", u"2.5", true);
  Click(u"ch_mute_3");
  // The main volume stepped with the wheel.
  UiDriver::Wheel(C(u"edit_main_volume"), -1);
  UiDriver::Pump();
  Drain();

  dev = sim::LiveSettings();
  for (int ch : {0, 1}) {
    SCOPED_TRACE(ch);
    EXPECT_NEAR(dev.ch[ch].bands[17].GainDb(), 4.5, 1e-9);
    EXPECT_EQ(dev.ch[ch].peq_bypass, 0);
    EXPECT_EQ(dev.ch[ch].hp.freq, 1200);
    EXPECT_EQ(dev.ch[ch].hp.slope, 2);
    EXPECT_EQ(dev.ch[ch].trim_int, 12);
  }
  EXPECT_NEAR(dev.ch[3].DelayMs(), 2.5, 1e-9);
  EXPECT_EQ(dev.ch[3].mute, 1);
  EXPECT_EQ(dev.ch[1].mute, 0);
  EXPECT_EQ(dev.main_volume_db, -6);
  EXPECT_EQ(uitest::Text(wnd_, u"hp_freq"), u"1200Hz");
  EXPECT_EQ(uitest::Text(wnd_, u"edit_ch_volume_1"), u"-12dB");
  EXPECT_EQ(uitest::Text(wnd_, u"edit_main_volume"), u"-6dB");
}

TEST_F(LiveEditMain, ReturnInAGainEditCommitsItInGraphicMode) {
  ASSERT_FALSE(M().mBtnArgEq->IsSelected());  // graphic mode: frequency and Q edits are off
  Type(u"eq_gain_4", u"-2.5", false);
  CControlUI* focus = uitest::Manager(wnd_)->GetFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(std::u16string(focus->GetName()), u"eq_gain_5");
  Drain();
  EXPECT_NEAR(sim::LiveSettings().ch[0].bands[4].GainDb(), -2.5, 1e-9);
  EXPECT_FLOAT_EQ(M().currentProfile.channels[0].eqArray[4].gain, -2.5f);
}

TEST_F(LiveEditMain, SourceMixingAndSpeakerButtons) {
  ASSERT_TRUE(UiDriver::PickComboItem(dynamic_cast<CComboUI*>(C(u"btn_input_source")), 2));
  Click(u"option_ch_in2_0");
  Click(u"speaker_18");
  Drain();
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.source, 0x53);
  EXPECT_EQ(dev.mix[2][0], 3);
  EXPECT_EQ(M().currentProfile.currChannel, 3);
  EXPECT_FALSE(C(u"option_ch_in3_0")->IsVisible());

  // Reset to the defaults through the message box.
  uitest::AnswerNextModal([](CWindowWnd* w) { uitest::Click(w, u"confirm_btn"); });
  Click(u"btn_reset_output");
  Drain();
  EXPECT_EQ(M().currentProfile.currChannel, 0);
  EXPECT_EQ(sim::LiveSettings().ch[5].speaker, 23);
}

}  // namespace
