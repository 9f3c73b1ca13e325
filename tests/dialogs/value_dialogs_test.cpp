// The noise-threshold, power-off-delay and karaoke dialogs and the check-box message, used
// as a user does: typing, stepping, dragging and clicking, checked by what the live
// settings and the simulated processor hold and what the controls show.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "dialogs/ktv_wnd.h"
#include "dialogs/msg_checkbox_wnd.h"
#include "dialogs/noise_threshold_wnd.h"
#include "dialogs/poweroff_delay_wnd.h"
#include "dialogs/value_text.h"
#include "tests/app/picture_checks.h"
#include "tests/dialogs/dialog_fixture.h"
#include "toolkit/render.h"

using namespace DuiLib;
using dlgtest::DialogTest;
using dlgtest::UiDriver;

namespace {

// The input must be the exact prefix, a number, one underscore and a second number. "box_edit_5_3"
// gives 5 and 3. Both outputs start at -1, so a call that returned true without writing them would
// still fail.
TEST(ValueText, CellIndices) {
  int o = -1, i = -1;
  EXPECT_TRUE(value_text::TwoIndices(u"box_edit_5_3", u"box_edit_", &o, &i));
  EXPECT_EQ(o, 5);
  EXPECT_EQ(i, 3);
  // One way to break the form per entry: no second part, an empty second number, an empty first
  // number, a prefix in the wrong case, a letter as the separator, and a number too large for an
  // int.
  for (const char16_t* bad : {u"box_edit_5", u"box_edit_5_", u"box_edit__3", u"Box_edit_1_1", u"box_edit_1x1",
                              u"box_edit_99999999999_1"})
    EXPECT_FALSE(value_text::TwoIndices(bad, u"box_edit_", &o, &i)) << wstr::WideToUtf8(bad);
}

// The dialog is modal, so a test body cannot touch it after the show call. The steps go in as a
// callback that runs while the box is open, and the show call's return value becomes the result of
// Run.
class NoiseDialog : public DialogTest {
 protected:
  // Opens the dialog, runs `act` on it, and closes it with "cancel_btn" unless `act` did.
  int Run(const std::function<void(CWindowWnd*)>& act) {
    // The answer has to be registered before the dialog is shown, because the show call does not
    // return until the box has closed.
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      // The handle is taken before `act` runs, because `act` may close the window. Afterwards the
      // handle can still be asked about, while `w` may no longer be usable.
      const HWND h = w->GetHWND();
      act(w);
      if (::IsWindow(h)) uitest::Click(w, u"cancel_btn");
    });
    return ShowNoiseThresholdWnd(nullptr, manager_.get());
  }
  std::int8_t SimThreshold() { return sim::LiveSettings().input_threshold; }
};

// The range is -60 to -40 dBu, with -61 standing for off. So -30 is held at -40, -70 falls through
// to -61 and shows "Off", and text without a number ends at -40 like a value above the range. A
// typed unit is accepted.
TEST_F(NoiseDialog, TypedValuesAreClampedStoredAndSent) {
  struct Case {
    const char16_t* typed;
    int stored;
    const char16_t* shown;
  } cases[] = {
      {u"-45", -45, u"-45dBu"}, {u"-30", -40, u"-40dBu"}, {u"-70", -61, u"Off"},
      {u"-60dBu", -60, u"-60dBu"}, {u"loud", -40, u"-40dBu"}, {u"Off", -61, u"Off"},
  };
  for (const Case& c : cases) {
    // -50 is not the result of any case, so the check after closing cannot pass on the starting
    // value.
    manager_->currentProfile.inputThreshold = -50;
    // 0 is not an expected result either, so the wait below can end only when this case's own
    // value has reached the processor.
    sim::Modify([](sim::Processor& p) { p.live.input_threshold = 0; });
    Run([&](CWindowWnd* w) {
      TypeInto(w, u"value_edt", c.typed);
      EXPECT_EQ(uitest::Text(w, u"value_edt"), c.shown) << wstr::WideToUtf8(c.typed);
      PumpUntil([&] { return SimThreshold() == c.stored; });
    });
    EXPECT_EQ(manager_->currentProfile.inputThreshold, c.stored) << wstr::WideToUtf8(c.typed);
  }
}

// Off sits one step below the lowest level: up from -61 gives -60, and down from -61 stays there.
// At the other end, one wheel step takes -41 to -40 and the next one changes nothing.
TEST_F(NoiseDialog, StepsFromOffAndStopsAtTheEnds) {
  manager_->currentProfile.inputThreshold = -61;
  Run([&](CWindowWnd* w) {
    EXPECT_EQ(uitest::Text(w, u"value_edt"), u"Off");
    KeyIn(w, u"value_edt", VK_DOWN);  // stays off, and is sent as such
    PumpUntil([&] { return SimThreshold() == -61; });
    KeyIn(w, u"value_edt", VK_UP);
    EXPECT_EQ(uitest::Text(w, u"value_edt"), u"-60dBu");
    PumpUntil([&] { return SimThreshold() == -60; });
    TypeInto(w, u"value_edt", u"-41");
    UiDriver::Wheel(Get(w, u"value_edt"), 1);
    UiDriver::Wheel(Get(w, u"value_edt"), 1);  // at -40 already: -40 again
    EXPECT_EQ(uitest::Text(w, u"value_edt"), u"-40dBu");
    PumpUntil([&] { return SimThreshold() == -40; });
  });
  EXPECT_EQ(manager_->currentProfile.inputThreshold, -40);
}

TEST_F(NoiseDialog, LosingTheFocusCommitsLikeReturn) {
  manager_->currentProfile.inputThreshold = -40;
  Run([&](CWindowWnd* w) {
    TypeInto(w, u"value_edt", u"-52", 0);
    UiDriver::Click(Get(w, u"MessageTitle"));
    CPaintManagerUI* pm = uitest::Manager(w);
    // The text is read straight after this call with no pumping in between, so the commit has to
    // happen during the loss of focus itself, not in a later message.
    pm->SetFocus(nullptr);
    EXPECT_EQ(uitest::Text(w, u"value_edt"), u"-52dBu");
    PumpUntil([&] { return SimThreshold() == -52; });
  });
  EXPECT_EQ(manager_->currentProfile.inputThreshold, -52);
}

TEST_F(NoiseDialog, ShowsOneRowPerInputOfTheSourceWithItsNoiseReading) {
  struct Case {
    int source, rows;
  } cases[] = {{5, 4}, {2, 2}, {0, 0}, {3, 0}};
  for (const Case& c : cases) {
    manager_->currentProfile.inputSource = c.source;
    // The readings are in place before the dialog opens. -52.25 lies exactly between two
    // one-decimal texts, which is why the check further down accepts -52.2 and -52.3. The bar
    // shows whole units, and both rounding and truncation give -52.
    sim::SetInputNoise(0, -71.5f);
    sim::SetInputNoise(1, -52.25f);
    Run([&](CWindowWnd* w) {
      // Six groups are checked although the largest case shows four, so for source 5 groups 4 and
      // 5 must stay hidden. The name is built from one digit, which works for indices up to 9.
      for (int i = 0; i < 6; ++i) {
        const std::u16string group = u"prg_group_" + std::u16string(1, char16_t(u'0' + i));
        EXPECT_EQ(uitest::Visible(w, group.c_str()), i < c.rows) << c.source << " row " << i;
      }
      // Without rows the panel says why, in one line inside the dialog.
      EXPECT_EQ(uitest::Visible(w, u"no_inputs_tips"), c.rows == 0) << c.source;
      // Whatever the rows, the threshold and its range keep their room above the buttons.
      for (const std::string& cut : pictures::ControlsOutsideTheirParent(uitest::Manager(w)))
        ADD_FAILURE() << "source " << c.source << ": " << cut;
      // The edit is compared with the top of the button's parent, not of the button, so it may not
      // reach into any part of the row that holds the buttons.
      const RECT edit = Get(w, u"value_edt")->GetPos();
      EXPECT_LE(edit.bottom, Get(w, u"cancel_btn")->GetParent()->GetPos().top) << c.source;
      if (c.rows == 0) {
        auto* tips = Get<CLabelUI>(w, u"no_inputs_tips");
        EXPECT_EQ(tips->GetText(), u"This source has no adjustable inputs.");
        const RECT r = tips->GetPos();
        const RECT client = w->GetClientRect();
        // A label that was never laid out, with all four edges at 0, would pass the bounds. The
        // last condition, right greater than left, is what rejects it.
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom && r.right > r.left);
        // Measured as a single line in the label's own font, so the width is that of the unwrapped
        // text.
        const SIZE text = CRenderEngine::GetTextSize(uitest::Manager(w), tips->GetText(), tips->GetFont(), DT_SINGLELINE);
        EXPECT_LE(text.cx, r.right - r.left) << "the line does not fit its label";
        // The text is painted there: light pixels of the text colour on the dark panel.
        const QImage img = uitest::Host(w)->grab().toImage();
        // Counts pixels brighter than 160 of 255, from the label's left edge across the measured
        // text width. This relies on left-aligned text and on one image pixel per layout unit.
        int light = 0;
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.left + text.cx; ++x) light += qGray(img.pixel(x, y)) > 0xA0;
        EXPECT_GT(light, 20) << "no text painted in the label";
      }
      if (c.rows >= 2) {
        // The wait is on row 1 alone. Row 0 is then read without a wait of its own, so its text
        // has to be set by the time row 1's is.
        PumpUntil([&] { return uitest::Text(w, u"noise_1") == u" -52.2" || uitest::Text(w, u"noise_1") == u" -52.3"; });
        EXPECT_EQ(uitest::Text(w, u"noise_0"), u" -71.5");
        EXPECT_EQ(Get<CProgressUI>(w, u"progress_1")->GetValue(), -52);
      }
    });
    // A source without inputs of its own sends no noise request at all.
    if (c.rows == 0) {
      for (const sim::Request& r : sim::ReceivedRequests())
        EXPECT_FALSE(r.mcmd == 1 && r.op == 0x66 && r.sub == 0x27) << "noise request for source " << c.source;
    }
    // Each source starts with an empty trace. Without this, the requests sent for sources 5 and 2
    // would still be listed when sources 0 and 3 are checked for having sent none.
    sim::ClearTrace();
  }
}

// Confirm gives 1, while Alt+F4 and cancel give 0. The value is stored and sent when it is
// entered, so the way of closing decides the result and not the threshold: -55 survives all three
// openings.
TEST_F(NoiseDialog, ButtonsAndSystemCloseOnlyClose) {
  manager_->currentProfile.inputThreshold = -40;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    TypeInto(w, u"value_edt", u"-55");
    PumpUntil([&] { return SimThreshold() == -55; });
    uitest::Click(w, u"confirm_btn");
  });
  EXPECT_EQ(ShowNoiseThresholdWnd(nullptr, manager_.get()), 1);
  uitest::AnswerNextModal([&](CWindowWnd* w) { UiDriver::Key(w, VK_F4, false, true); });
  EXPECT_EQ(ShowNoiseThresholdWnd(nullptr, manager_.get()), 0);
  EXPECT_EQ(Run([](CWindowWnd*) {}), 0);
  EXPECT_EQ(manager_->currentProfile.inputThreshold, -55);  // nothing restored
  // The closed dialog is no longer the receiver of the noise readings.
  EXPECT_EQ(manager_->cmdChannel.mNoiseWnd.load(), nullptr);
}

// ---- Power-off delay ---------------------------------------------------------------------

class PowerOffDialog : public DialogTest {
 protected:
  // The closing button can be chosen because confirm is not neutral here: it sends the delay
  // again. Tests that look at a single commit use the default cancel.
  int Run(const std::function<void(CWindowWnd*)>& act, const char16_t* closeWith = u"cancel_btn") {
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      const HWND h = w->GetHWND();
      act(w);
      if (::IsWindow(h)) uitest::Click(w, closeWith);
    });
    return ShowPowerOffDelayWnd(nullptr, manager_.get());
  }
  // The delay is read from the processor's overall state, not from the live settings that hold the
  // noise threshold and the karaoke values.
  static int SimDelay() { return sim::State().power_off_ms; }
};

// The range is 0 to 1000 ms: 2500 is held at 1000 and -5 at 0. "250 ms" is read as 250 despite the
// unit, and text without a number gives 0. Edit and slider must agree after each entry.
TEST_F(PowerOffDialog, EditStepAndSliderStoreAndSendTheDelay) {
  struct Case {
    const char16_t* typed;
    int stored;
  } cases[] = {{u"2500", 1000}, {u"-5", 0}, {u"250 ms", 250}, {u"none", 0}};
  for (const Case& c : cases) {
    manager_->currentProfile.powerOffDelay = 500;
    Run([&](CWindowWnd* w) {
      EXPECT_EQ(uitest::Text(w, u"value_edt"), u"500 ms");
      TypeInto(w, u"value_edt", c.typed);
      EXPECT_EQ(uitest::Text(w, u"value_edt"), fmt16::FormatW(u"%d ms", c.stored));
      EXPECT_EQ(Get<CSliderUI>(w, u"slider_poweroff_delay")->GetValue(), c.stored);
      // The processor is not reset between cases. The results 1000, 0, 250, 0 differ from one case
      // to the next, so from the second case on the wait needs a new command. Two neighbouring
      // cases with the same result would let it end without one.
      PumpUntil([&] { return SimDelay() == c.stored; });
    });
    EXPECT_EQ(manager_->currentProfile.powerOffDelay, c.stored);
  }

  manager_->currentProfile.powerOffDelay = 999;
  Run([&](CWindowWnd* w) {
    KeyIn(w, u"value_edt", VK_UP);
    KeyIn(w, u"value_edt", VK_UP);  // held at 1000
    EXPECT_EQ(uitest::Text(w, u"value_edt"), u"1000 ms");
    PumpUntil([&] { return SimDelay() == 1000; });
    auto* s = Get<CSliderUI>(w, u"slider_poweroff_delay");
    // Three tenths of 0 to 1000 is about 300, but the exact value depends on the slider's pixels.
    // The test accepts a band around it, then uses the value actually reached for the text, the
    // processor and the profile.
    DragSlider(s, 0.3);
    const int dragged = s->GetValue();
    EXPECT_GT(dragged, 200);
    EXPECT_LT(dragged, 400);
    EXPECT_EQ(uitest::Text(w, u"value_edt"), fmt16::FormatW(u"%d ms", dragged));
    PumpUntil([&] { return SimDelay() == dragged; });
    EXPECT_EQ(manager_->currentProfile.powerOffDelay, dragged);
  });
}

TEST_F(PowerOffDialog, ConfirmSendsTheEditOnceMoreAndWindowKeysStep) {
  manager_->currentProfile.powerOffDelay = 40;
  // 7 is a marker that differs from both 40 and 41, so seeing 41 proves that a command arrived.
  sim::Modify([](sim::Processor& p) { p.power_off_ms = 7; });
  const int r = Run(
      [&](CWindowWnd* w) {
        // The window itself holds the keyboard: the arrow keys step the value.
        uitest::Manager(w)->SetFocus(nullptr);
        UiDriver::Key(w, VK_UP);
        EXPECT_EQ(uitest::Text(w, u"value_edt"), u"41 ms");
        PumpUntil([&] { return SimDelay() == 41; });
        // The marker is put back once the step's command has arrived, so the 41 found at the end
        // must come from closing with confirm. Clearing the trace before that arrival could let
        // the step's command be counted with the two expected ones.
        sim::Modify([](sim::Processor& p) { p.power_off_ms = 7; });
        sim::ClearTrace();
      },
      u"confirm_btn");
  EXPECT_EQ(r, 1);
  // The edit losing the focus to the button, then the confirm itself.
  auto sets = [] {
    int n = 0;
    // The delay travels in two data bytes. 41 fits in one, so comparing the second byte is enough
    // here; a delay above 255 would need both.
    for (const sim::Request& q : sim::ReceivedRequests())
      if (q.mcmd == 3 && q.sub == 0x91 && q.op == 0xBB && q.data.size() == 2 && q.data[1] == 41) ++n;
    return n;
  };
  // Waiting for at least two and then checking for exactly two makes a surplus command fail the
  // check at once, where waiting for exactly two could run past the number and time out.
  PumpUntil([&] { return sets() >= 2; });
  EXPECT_EQ(sets(), 2);
  EXPECT_EQ(SimDelay(), 41);
  EXPECT_EQ(Run([](CWindowWnd* w) { UiDriver::Key(w, VK_F4, false, true); }), 0);
}

// ---- Karaoke --------------------------------------------------------------------------------

class KtvDialog : public DialogTest {
 protected:
  // Unlike the two helpers above, this one closes with confirm, so an undisturbed run returns 1.
  int Run(const std::function<void(CWindowWnd*)>& act) {
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      const HWND h = w->GetHWND();
      act(w);
      if (::IsWindow(h)) uitest::Click(w, u"confirm_btn");
    });
    return ShowKtvWnd(nullptr, manager_.get());
  }
  // `item` is the index into the processor's karaoke values, the same number the case table below
  // lists beside each edit.
  static int SimItem(int item) { return sim::LiveSettings().karaoke[item]; }
};

TEST_F(KtvDialog, EachItemCommitsClampedValuesInItsFormat) {
  struct Case {
    const char16_t* edit;
    int item;
    const char16_t* typed;
    int value;
    const char16_t* shown;
    // A pointer to member lets one loop check a different profile field for each case.
    std::int32_t DspProfile::*field;
  } cases[] = {
      {u"edit_mic_volume", 1, u"150", 100, u"100dB", &DspProfile::ktvMicVolume},
      {u"edit_bgmusic_volume", 2, u"35", 35, u"35dB", &DspProfile::ktvMusicVolume},
      {u"edit_echo_level", 4, u"-3", 0, u"0dB", &DspProfile::ktvEchoLevel},
      {u"edit_echo_delay", 5, u"320ms", 320, u"320ms", &DspProfile::ktvEchoDelay},
      {u"edit_reverb_level", 6, u"77", 77, u"77", &DspProfile::ktvReverbLevel},
      {u"edit_reverb_time", 7, u"999", 250, u"250ms", &DspProfile::ktvReverbTime},
      {u"edit_voice_changer", 8, u"x", 0, u"0", &DspProfile::ktvVoiceChanger},
      {u"edit_bass", 9, u"12", 12, u"12", &DspProfile::ktvBassGain},
      {u"edit_bass", 9, u"-5", -5, u"-5", &DspProfile::ktvBassGain},
      {u"edit_treble", 10, u"30", 12, u"12", &DspProfile::ktvTrebleGain},
      {u"edit_treble", 10, u"-30", -12, u"-12", &DspProfile::ktvTrebleGain},
  };
  // All cases run in one open dialog, so the later bass and treble entries replace values
  // committed just before, and a positive gain is followed by a negative one.
  Run([&](CWindowWnd* w) {
    EXPECT_EQ(uitest::Text(w, u"edit_mic_volume"), u"60dB");  // the model's defaults
    EXPECT_EQ(uitest::Text(w, u"edit_echo_delay"), u"0ms");
    for (const Case& c : cases) {
      // 0xEEEE is larger than any value expected below, so the wait can end only after a command
      // has overwritten this item.
      sim::Modify([&](sim::Processor& p) { p.live.karaoke[c.item] = 0xEEEE; });
      TypeInto(w, c.edit, c.typed);
      EXPECT_EQ(uitest::Text(w, c.edit), c.shown) << wstr::WideToUtf8(c.edit);
      // The processor keeps the byte the command carried (a signed gain as a signed byte).
      const int byte = c.item == 5 ? c.value : static_cast<std::uint8_t>(c.value);
      // A gain of -5 is expected as 251 and -12 as 244. The echo delay, item 5, is compared whole:
      // 320 cut to a byte would be 64.
      PumpUntil([&] { return SimItem(c.item) == byte; });
      EXPECT_EQ(manager_->currentProfile.*c.field, c.value) << wstr::WideToUtf8(c.edit);
    }
  });
}

TEST_F(KtvDialog, StepsSliderHowlingAndTheFocusRing) {
  manager_->currentProfile.ktvEchoDelay = 30;
  Run([&](CWindowWnd* w) {
    KeyIn(w, u"edit_echo_delay", VK_UP);
    EXPECT_EQ(uitest::Text(w, u"edit_echo_delay"), u"31ms");
    PumpUntil([&] { return SimItem(5) == 31; });
    TypeInto(w, u"edit_bass", u"-12");
    KeyIn(w, u"edit_bass", VK_DOWN);  // at the minimum: the minimum again
    EXPECT_EQ(uitest::Text(w, u"edit_bass"), u"-12");

    // The bass and treble gains run around 0: the middle of the slider is flat.
    auto* bass = Get<CSliderUI>(w, u"slider_bass");
    EXPECT_EQ(bass->GetMinValue(), -bass->GetMaxValue());
    EXPECT_EQ(Get<CSliderUI>(w, u"slider_treble")->GetMinValue(), -Get<CSliderUI>(w, u"slider_treble")->GetMaxValue());
    // On a slider symmetric around 0, a quarter of the way is halfway to the minimum, about -6 for
    // a range of -12 to 12. The check asks just for less than -2, which leaves room for pixel
    // rounding. The drag must also move the focus to the matching edit.
    DragSlider(bass, 0.25);
    const int v = bass->GetValue();
    EXPECT_LT(v, -2);
    EXPECT_EQ(uitest::Text(w, u"edit_bass"), fmt16::FormatW(u"%d", v));
    EXPECT_EQ(uitest::Manager(w)->GetFocus(), Get(w, u"edit_bass"));
    PumpUntil([&] { return SimItem(9) == static_cast<std::uint8_t>(v); });

    UiDriver::Click(Get(w, u"option_howling_control"));
    PumpUntil([&] { return SimItem(3) == 1; });
    EXPECT_EQ(manager_->currentProfile.ktvHowling, 1);
    // The wait for 1 has to come before this second click. Otherwise the wait for 0 could be met
    // by the state from before the first click.
    UiDriver::Click(Get(w, u"option_howling_control"));
    PumpUntil([&] { return SimItem(3) == 0; });

    sim::ClearTrace();
    // Left and right move the focus between the edits instead of changing a value. The order is a
    // ring: right from the reverb time wraps to the microphone volume, and left goes back.
    KeyIn(w, u"edit_reverb_time", VK_RIGHT);
    EXPECT_EQ(uitest::Manager(w)->GetFocus(), Get(w, u"edit_mic_volume"));
    KeyIn(w, u"edit_mic_volume", VK_LEFT);
    EXPECT_EQ(uitest::Manager(w)->GetFocus(), Get(w, u"edit_reverb_time"));
    KeyIn(w, u"edit_voice_changer", VK_RIGHT);
    EXPECT_EQ(uitest::Manager(w)->GetFocus(), Get(w, u"edit_treble"));
  });
}

// Confirm returns 1; the close button and Alt+F4 both return 0.
TEST_F(KtvDialog, ClosingGivesItsResult) {
  EXPECT_EQ(Run([](CWindowWnd*) {}), 1);
  uitest::AnswerNextModal([](CWindowWnd* w) { uitest::Click(w, u"closebtn"); });
  EXPECT_EQ(ShowKtvWnd(nullptr, manager_.get()), 0);
  uitest::AnswerNextModal([](CWindowWnd* w) { UiDriver::Key(w, VK_F4, false, true); });
  EXPECT_EQ(ShowKtvWnd(nullptr, manager_.get()), 0);
}

// ---- Check-box message ---------------------------------------------------------------------

TEST(CheckBoxMessage, ConfirmReturnsTheChosenOption) {
  // There is no fixture here, so the skin and the language have to be set before the first box
  // opens; the title check depends on both.
  uitest::SetUpSkin();
  LanguageTexts::Instance().SetLanguage(u"en");
  // The result counts options from 1, and 0 means the box was closed without a confirmed choice.
  // In the last case the second option is empty: ticking the first box does not let confirm close
  // the message, so the close button has to end it.
  struct Case {
    const char16_t* first;
    const char16_t* second;
    std::vector<const char16_t*> clicks;
    int result;
  } cases[] = {
      {u"Left", u"Right", {u"check_box_0", u"confirm_btn"}, 1},
      {u"Left", u"Right", {u"check_box_1", u"confirm_btn"}, 2},
      {u"Left", u"Right", {u"confirm_btn", u"cancel_btn"}, 0},  // nothing chosen: stays open
      {u"Left", u"", {u"check_box_0", u"confirm_btn", u"closebtn"}, 0},
  };
  for (const Case& c : cases) {
    bool openAfterConfirm = false;
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      const HWND h = w->GetHWND();
      EXPECT_EQ(uitest::Text(w, u"MessageTitle"), u"Notice");  // the layout's own title
      if (std::u16string(c.second).empty()) {
        EXPECT_EQ(uitest::Text(w, u"check_box_0"), u"");
      }
      for (const char16_t* name : c.clicks) {
        // An earlier click may already have closed the box, and `w` must not be used after that.
        if (!::IsWindow(h)) break;
        uitest::Click(w, name);
        // Pumping lets a close triggered by the click take effect before the window is asked
        // whether it still exists.
        UiDriver::Pump();
        if (std::u16string(name) == u"confirm_btn") openAfterConfirm = ::IsWindow(h);
      }
    });
    EXPECT_EQ(ShowMsgCheckBoxWnd(nullptr, u"", u"Which side?", c.first, c.second), c.result);
    // The flag is recorded at the confirm click, not at the end, so a later cancel or close does
    // not change it. In these cases a result of 0 goes with a confirm that left the box open.
    EXPECT_EQ(openAfterConfirm, c.result == 0);
  }
  uitest::AnswerNextModal([](CWindowWnd* w) {
    // A ticked option counts only through confirm: closing with Alt+F4 after ticking still returns
    // 0.
    uitest::Click(w, u"check_box_0");
    UiDriver::Key(w, VK_F4, false, true);
  });
  EXPECT_EQ(ShowMsgCheckBoxWnd(nullptr, u"${tips}", u"text", u"A", u"B"), 0);
}

}  // namespace
