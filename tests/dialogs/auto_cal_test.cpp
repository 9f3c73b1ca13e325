// The room-correction dialog driving whole runs of the simulated processor: every status
// of a run, spectra and correction bands in the curve view, failure with its reason, stop,
// keep, discard, the close rules and the close from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dialogs/auto_cal_wnd.h"
#include "eqgraph/ui_equalizer_ac.h"
#include "sim/room_correction.h"
#include "tests/dialogs/dialog_fixture.h"

using namespace DuiLib;
using dlgtest::DialogTest;
using dlgtest::UiDriver;

namespace {

std::u16string T(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

constexpr std::uint8_t kIrcCtrl = 0x13;

class AutoCal : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    // The poller acts on the status the window has applied by the end of its pause (the
    // program waits 500 ms): here each pause lasts until the window has handled what
    // the last request brought, however loaded the machine.
    CAutoCalWnd::SetPollPacedByWindow(true);
    sim::SetIrcPollsPerStatus(1);
    sim::SetIrcFailure(-1, 0);
    // Four measured outputs and the two subwoofers.
    const SpeakerCode codes[6] = {12, 6, 18, 15, 22, 23};
    for (int c = 0; c < 6; ++c) manager_->currentProfile.outputs[c] = codes[c];
  }
  void TearDown() override {
    CAutoCalWnd::SetPollPacedByWindow(false);
    DialogTest::TearDown();
  }

  static CAutoCalWnd* Dlg(CWindowWnd* w) { return dynamic_cast<CAutoCalWnd*>(w); }

  // Pumps until the run has ended, keeping the distinct texts the status line showed.
  static std::vector<std::u16string> WaitRunEnd(CWindowWnd* w) {
    std::vector<std::u16string> tips;
    CAutoCalWnd* d = Dlg(w);
    PumpUntil(
        [&] {
          const std::u16string t = uitest::Text(w, u"tips");
          if (tips.empty() || tips.back() != t) tips.push_back(t);
          return !d->IsRunning() && (d->mIrcStatus == 10 || d->mIrcStatus == 11 || d->mIrcStatus == 12);
        },
        "the run to end");
    UiDriver::Pump();
    const std::u16string t = uitest::Text(w, u"tips");
    if (tips.back() != t) tips.push_back(t);
    return tips;
  }

  // The room-correction control commands received, as [action, mask, mode].
  static std::vector<std::array<int, 3>> IrcCtrls() {
    std::vector<std::array<int, 3>> out;
    for (const sim::Request& r : sim::ReceivedRequests())
      if (r.mcmd == 1 && r.sub == kIrcCtrl && r.op == 0xBB && r.data.size() >= 4)
        out.push_back({r.data[0], r.data[1] << 8 | r.data[2], r.data[3]});
    return out;
  }
};

TEST_F(AutoCal, AFullRunShowsEveryStatusTheSpectraAndTheCorrection) {
  int result = -1;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    // Empty and subwoofer outputs start unticked and disabled.
    for (int c = 0; c < 6; ++c) {
      auto* box = Get<COptionUI>(w, fmt16::FormatW(u"ch_checkbox_%d", c).c_str());
      EXPECT_EQ(box->IsSelected(), c < 4) << c;
      EXPECT_EQ(box->IsEnabled(), c < 4) << c;
    }
    EXPECT_EQ(Get(w, u"ch_checkbox_4")->GetToolTip(), T(u"${irc_subwoof_not_test}"));
    UiDriver::Click(Get(w, u"ch_checkbox_3"));  // output 4 left out of this run
    UiDriver::Click(Get(w, u"audio_effect_4"));
    UiDriver::Click(Get(w, u"audio_effect_2"));  // the first ticked preset counts

    UiDriver::Click(Get(w, u"start_auto_cal"));
    EXPECT_EQ(uitest::Text(w, u"start_auto_cal"), T(u"${stop}"));
    EXPECT_FALSE(Get(w, u"closebtn")->IsEnabled());
    const std::vector<std::u16string> tips = WaitRunEnd(w);

    // The texts of statuses 1..6 and 9, then done, in the order the processor went.
    const std::vector<std::u16string> order = {
        T(u"${start_irc_tips}"), T(u"${detect_speaker}"),     T(u"${detect_level}"),        T(u"${detect_location}"),
        T(u"${adjust_ch_volume}"), T(u"${compensate_eq}"),    T(u"${test_freq_response}"), T(u"${irc_completed}")};
    std::size_t at = 0;
    for (const std::u16string& t : tips) {
      auto it = std::find(order.begin() + at, order.end(), t);
      ASSERT_NE(it, order.end()) << wstr::WideToUtf8(t) << " out of order";
      at = static_cast<std::size_t>(it - order.begin());
    }
    EXPECT_EQ(tips.back(), T(u"${irc_completed}"));
    EXPECT_TRUE(Get(w, u"closebtn")->IsEnabled());
    EXPECT_EQ(uitest::Text(w, u"start_auto_cal"), T(u"${start_irc}"));
    EXPECT_TRUE(Dlg(w)->IsFinished());
    UiDriver::Pump();
    EXPECT_EQ(Get<CProgressUI>(w, u"progress")->GetValue(), 100);

    // Spectra and correction bands of the three measured outputs, in the dialog and in
    // the curve view; the output left out stays flat.
    auto* view = Get<UIEqualizerAc>(w, u"equalizer_ac");
    sim::RoomCorrection irc = sim::State().irc;
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k <= 120; k += 17) {
        const double level = c < 3 ? sim::RoomCorrection::Spectrum(c, k).level : 0.0;
        EXPECT_NEAR(Dlg(w)->SpectrumLevel(c, k), level, 0.011) << c << "," << k;
        EXPECT_NEAR(view->spectrumY(c)[k], level, 0.011);
      }
      for (int b = 0; b < 11; ++b) {
        const sim::Band band = irc.Correction(c, b);
        const double gain = c < 3 ? band.gain_int + band.gain_tenths / 10.0 - 18.0 : 0.0;
        EXPECT_NEAR(Dlg(w)->BandGain(c, b), gain, 0.06) << c << "," << b;
      }
      EXPECT_EQ(view->eqVisible(c), c < 3);
    }
    // Status 7 of output 1 gave exactly 14 spectrum requests, the last for 117..120.
    std::vector<std::array<int, 2>> spectrum;
    for (const sim::Request& r : sim::ReceivedRequests())
      if (r.mcmd == 1 && r.sub == 0x1A && r.op == 0x66 && r.data[0] == 1) spectrum.push_back({r.data[1], r.data[2]});
    ASSERT_EQ(spectrum.size(), 14u);
    EXPECT_EQ(spectrum.back(), (std::array<int, 2>{117, 120}));

    // Keep the result once; a second click only tells the user.
    UiDriver::Click(Get(w, u"irc_save_data"));
    EXPECT_EQ(uitest::Text(w, u"tips"), T(u"${irc_applyed}"));
    UiDriver::Click(Get(w, u"irc_save_data"));
    EXPECT_EQ(uitest::Text(w, u"tips"), T(u"${irc_start_tips}"));
    UiDriver::Click(Get(w, u"closebtn"));
  });
  result = ShowAutoCalWnd(nullptr, manager_.get());
  EXPECT_EQ(result, 1);
  const std::vector<std::array<int, 3>> expected = {{1, 0b0111, 3}, {2, 0, 3}};
  EXPECT_EQ(IrcCtrls(), expected);
  // The processor took the correction into its live settings.
  const sim::Settings live = sim::LiveSettings();
  sim::RoomCorrection irc;
  irc.Start(0b0111, 3);
  EXPECT_EQ(live.ch[1].bands[4], irc.Correction(1, 4));
  EXPECT_EQ(manager_->cmdChannel.mAutoCalWnd.load(), nullptr);
  EXPECT_EQ(OpenAutoCalWnd(), nullptr);
}

TEST_F(AutoCal, AFailedRunShowsItsReasonAndKeepsNothing) {
  struct Case {
    int at, reason;
    const char16_t* tips;
  } cases[] = {{4, 4, u"${irc_failed_ch_volume}"}, {2, 1, u"${irc_failed_mic}"}, {8, 5, u"${irc_failed_eq}"}};
  for (const Case& c : cases) {
    sim::SetIrcFailure(c.at, c.reason);
    sim::ClearTrace();
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      UiDriver::Click(Get(w, u"start_auto_cal"));
      WaitRunEnd(w);
      EXPECT_EQ(uitest::Text(w, u"tips"), T(c.tips)) << c.reason;
      EXPECT_FALSE(Dlg(w)->IsFinished());
      EXPECT_TRUE(Get(w, u"start_auto_cal")->IsEnabled());
      UiDriver::Click(Get(w, u"irc_save_data"));
      EXPECT_EQ(uitest::Text(w, u"tips"), T(u"${irc_start_tips}"));
      UiDriver::Key(w, VK_F4, false, true);  // the system close acts as the close button
    });
    EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 0);
    const std::vector<std::array<int, 3>> expected = {{1, 0b1111, 0}, {3, 0, 0}};
    EXPECT_EQ(IrcCtrls(), expected) << c.reason;
  }
}

TEST_F(AutoCal, StopEndsTheRunAndTheSystemCloseWaitsForIt) {
  sim::SetIrcPollsPerStatus(100000);  // a run that stays in its first steps
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::Click(Get(w, u"start_auto_cal"));
    PumpUntil([&] { return uitest::Text(w, u"tips") == T(u"${detect_speaker}"); });
    const HWND h = w->GetHWND();
    UiDriver::Key(w, VK_F4, false, true);  // ignored while the run goes on
    UiDriver::Pump();
    ASSERT_TRUE(::IsWindow(h));
    UiDriver::Click(Get(w, u"start_auto_cal"));  // stop
    EXPECT_FALSE(Dlg(w)->IsRunning());
    EXPECT_EQ(uitest::Text(w, u"tips"), T(u"${irc_stoped}"));
    EXPECT_EQ(uitest::Text(w, u"start_auto_cal"), T(u"${start_irc}"));
    EXPECT_TRUE(Get(w, u"closebtn")->IsEnabled());
    // Reports still in flight change nothing but the status.
    UiDriver::Pump();
    EXPECT_EQ(uitest::Text(w, u"tips"), T(u"${irc_stoped}"));
    UiDriver::Click(Get(w, u"irc_cancel_data"));
    EXPECT_EQ(uitest::Text(w, u"tips"), T(u"${irc_start_tips}"));
    UiDriver::Click(Get(w, u"closebtn"));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 0);
  const std::vector<std::array<int, 3>> expected = {{1, 0b1111, 0}, {0, 0, 0}, {3, 0, 0}};
  EXPECT_EQ(IrcCtrls(), expected);
}

TEST_F(AutoCal, OptionsChangedDuringARunLeaveItsStartAsClicked) {
  sim::SetIrcPollsPerStatus(100000);
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::Click(Get(w, u"audio_effect_1"));
    UiDriver::Click(Get(w, u"start_auto_cal"));
    // At once, while the poller may still be starting the run.
    UiDriver::Click(Get(w, u"irc_eq"));
    UiDriver::Click(Get(w, u"ch_checkbox_0"));
    UiDriver::Click(Get(w, u"audio_effect_1"));
    UiDriver::Click(Get(w, u"audio_effect_6"));
    EXPECT_EQ(Dlg(w)->mIrcModel, 6);
    PumpUntil([&] { return uitest::Text(w, u"tips") == T(u"${detect_speaker}"); });
    UiDriver::Click(Get(w, u"start_auto_cal"));  // stop
    EXPECT_EQ(Dlg(w)->mIrcCh, 0b1110);
    EXPECT_EQ(Dlg(w)->irc_eqmode, 7);
    UiDriver::Click(Get(w, u"closebtn"));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 0);
  const std::vector<std::array<int, 3>> expected = {{1, 0b1111, 2}, {0, 0, 0}, {3, 0, 0}};
  EXPECT_EQ(IrcCtrls(), expected);
  std::vector<int> modules;
  for (const sim::Request& r : sim::ReceivedRequests())
    if (r.mcmd == 1 && r.sub == 0x1E && r.op == 0xBB && !r.data.empty()) modules.push_back(r.data[0]);
  EXPECT_EQ(modules, std::vector<int>{7});
}

// No status of a run asks for the distances, so their labels stay hidden through a whole
// run; a distance report that does arrive shows each channel's value in its label.
TEST_F(AutoCal, DistancesShowOnlyWhenTheProcessorReportsThem) {
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::Click(Get(w, u"start_auto_cal"));
    WaitRunEnd(w);
    for (int c = 0; c < 6; ++c) EXPECT_FALSE(uitest::Visible(w, fmt16::FormatW(u"ch_%d: ", c).c_str())) << c;
    manager_->cmdChannel.IRC_Get_Distance(1, 3);
    PumpUntil([&] { return uitest::Visible(w, u"ch_3: "); });
    for (int c = 0; c < 6; ++c) {
      const std::u16string name = fmt16::FormatW(u"ch_%d: ", c);
      EXPECT_EQ(uitest::Visible(w, name.c_str()), c >= 1 && c <= 3) << c;
      if (c >= 1 && c <= 3) {
        EXPECT_EQ(uitest::Text(w, name.c_str()),
                  fmt16::FormatW(u"%f", sim::RoomCorrection::DistanceHundredths(c) / 100.0))
            << c;
      }
    }
    EXPECT_EQ(Dlg(w)->mIrcStatus, 20);
    UiDriver::Click(Get(w, u"irc_cancel_data"));
    UiDriver::Click(Get(w, u"closebtn"));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 1);
}

// Closing after a run asks whether to keep it; the answer is sent as the run's end.
struct KeepCase {
  const char* name;
  const char16_t* answer;
  int result, action;
};

class AutoCalKeep : public AutoCal, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(AutoCalKeep, ClosingAfterARunAsksWhetherToKeepIt) {
  const KeepCase& c = GetParam();
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::Click(Get(w, u"start_auto_cal"));
    WaitRunEnd(w);
    std::u16string asked;
    uitest::AnswerNextModal([&](CWindowWnd* box) {
      asked = uitest::Text(box, u"MessageText");
      uitest::Click(box, c.answer);
    });
    UiDriver::Click(Get(w, u"closebtn"));
    EXPECT_EQ(asked, T(u"${irc_apply_tips}"));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), c.result);
  ASSERT_EQ(IrcCtrls().size(), 2u);
  EXPECT_EQ(IrcCtrls()[1][0], c.action);
}

INSTANTIATE_TEST_SUITE_P(Answers, AutoCalKeep,
                         ::testing::Values(KeepCase{"Confirm", u"confirm_btn", 1, 2},
                                           KeepCase{"Cancel", u"cancel_btn", 0, 3},
                                           KeepCase{"CloseButton", u"closebtn", 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Discarding through the dialog closes with 1 and without a question.
TEST_F(AutoCal, DiscardingARunClosesWithoutAQuestion) {
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::Click(Get(w, u"start_auto_cal"));
    WaitRunEnd(w);
    UiDriver::Click(Get(w, u"irc_cancel_data"));
    EXPECT_EQ(uitest::Text(w, u"tips"), T(u"${irc_canceled}"));
    UiDriver::Click(Get(w, u"closebtn"));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 1);
  const std::vector<std::array<int, 3>> expected = {{1, 0b1111, 0}, {3, 0, 0}};
  EXPECT_EQ(IrcCtrls(), expected);
}

TEST_F(AutoCal, OptionsDisplayBoxesAndTheWarningWithoutCorrections) {
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    auto* view = Get<UIEqualizerAc>(w, u"equalizer_ac");
    UiDriver::Click(Get(w, u"display_eq"));
    for (int c = 0; c < 6; ++c) EXPECT_FALSE(view->eqVisible(c));
    UiDriver::Click(Get(w, u"ch_checkbox_1"));
    UiDriver::Click(Get(w, u"display_eq"));
    for (int c = 0; c < 6; ++c) EXPECT_EQ(view->eqVisible(c), c == 0 || c == 2 || c == 3) << c;
    for (int c = 0; c < 6; ++c) EXPECT_EQ(view->spectrumVisible(c), c == 0 || c == 2 || c == 3) << c;

    UiDriver::Click(Get(w, u"irc_eq"));
    UiDriver::Click(Get(w, u"irc_delay"));
    EXPECT_EQ(Dlg(w)->mIrcModel, 4);
    UiDriver::Click(Get(w, u"irc_phase"));
    std::u16string warned;
    uitest::AnswerNextModal([&](CWindowWnd* box) {
      warned = uitest::Text(box, u"MessageText");
      uitest::Click(box, u"confirm_btn");
    });
    UiDriver::Click(Get(w, u"start_auto_cal"));
    EXPECT_EQ(warned, T(u"${irc_option_warning_tips}"));
    EXPECT_FALSE(Dlg(w)->IsRunning());
    UiDriver::Click(Get(w, u"closebtn"));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 0);
  const std::vector<std::array<int, 3>> expected = {{3, 0, 0}};  // closing before any run discards
  EXPECT_EQ(IrcCtrls(), expected);
}

TEST_F(AutoCal, ADisconnectionClosesTheDialogMidRunWithOne) {
  sim::SetIrcPollsPerStatus(100000);
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    EXPECT_EQ(OpenAutoCalWnd(), w->GetHWND());
    UiDriver::Click(Get(w, u"start_auto_cal"));
    PumpUntil([&] { return uitest::Text(w, u"tips") == T(u"${detect_speaker}"); });
    EXPECT_TRUE(CloseAutoCalWnd(1));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 1);
  EXPECT_EQ(OpenAutoCalWnd(), nullptr);
  EXPECT_FALSE(CloseAutoCalWnd(1));
  EXPECT_EQ(manager_->cmdChannel.mAutoCalWnd.load(), nullptr);
  // A second run in a new dialog starts cleanly after the first poller was joined.
  sim::SetIrcPollsPerStatus(1);
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::Click(Get(w, u"start_auto_cal"));
    WaitRunEnd(w);
    UiDriver::Click(Get(w, u"start_auto_cal"));  // a second run in the same dialog
    WaitRunEnd(w);
    EXPECT_TRUE(Dlg(w)->IsFinished());
    UiDriver::Click(Get(w, u"irc_save_data"));
    UiDriver::Click(Get(w, u"closebtn"));
  });
  EXPECT_EQ(ShowAutoCalWnd(nullptr, manager_.get()), 1);
}

}  // namespace
