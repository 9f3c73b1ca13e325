// The main window's dispatch: controls clicked, typed into and stepped through the test
// driver reach their operation, checked by what the simulated processor stores and what
// the window shows; indexes outside their family are ignored; the focus ring; "btnDpi";
// the window buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/shell/log.h"
#include "app/main_wnd_focus.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "tests/app/main_wnd_support.h"
#include "toolkit/edit.h"
#include "toolkit/list.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

using mwtest::Connected;
using testsupport::PumpUntil;

// How a row of the dispatch table answers the message box its operation opens.
enum class Answer { kNone, kConfirm, kCancel };
// How a row waits: for everything queued to reach the processor, or until what it stores
// holds (the connect button: while disconnected nothing can be queued, and connecting
// ends with a read of every value).
enum class Settle { kDrain, kUntilStored };
using Act = std::function<void()>;

class Dispatch : public mwtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Output 1 with its equaliser on and band 3 at +4.5 dB, Q 2.0; output 4 delayed by 10 ms.
    sim::Modify([](sim::Processor& p) {
      sim::Channel& ch = p.live.ch[0];
      ch.peq_bypass = 0;
      ch.bands[3].gain_int = 22;
      ch.bands[3].gain_tenths = 5;
      ch.bands[3].q_int = 2;
      ch.bands[3].q_hundredths = 0;
      p.live.ch[3].delay_ms = 10;
    });
    wnd_ = Open();
    sim::ClearTrace();
  }

  CControlUI* C(const char16_t* name) { return uitest::Find(wnd_, name); }
  bool Shows(const char16_t* name, const std::u16string& text) {
    const std::u16string shown = uitest::Text(wnd_, name);
    if (shown == text) return true;
    ADD_FAILURE() << wstr::WideToUtf8(name) << " shows \"" << wstr::WideToUtf8(shown) << "\"";
    return false;
  }
  bool Selected(const char16_t* name) {
    CControlUI* c = C(name);
    if (auto* b = dynamic_cast<CSButtonUI*>(c)) return b->IsSelected();
    if (auto* o = dynamic_cast<COptionUI*>(c)) return o->IsSelected();
    ADD_FAILURE() << wstr::WideToUtf8(name) << " has no selected state";
    return false;
  }

  // Waits until everything queued so far has reached the processor: a marker value queued
  // last arrives last.
  void Drain() {
    marker_ = marker_ == -11 ? -12 : -11;
    wnd_->Manager().cmdChannel.Input_Ch_Threshold_Ctrl(static_cast<std::int8_t>(marker_), false);
    PumpUntil([this] { return sim::LiveSettings().input_threshold == marker_; });
  }
  void AnswerNextBox(Answer a) {
    const char16_t* button = a == Answer::kConfirm ? u"confirm_btn" : u"cancel_btn";
    mwtest::AnswerNextMessageBox([button](CWindowWnd* box) { uitest::Click(box, button); });
  }

  // The user's actions of the dispatch table.
  Act ClickOn(const char16_t* name) {
    return [this, name] {
      ASSERT_NE(C(name), nullptr) << wstr::WideToUtf8(name);
      UiDriver::Click(C(name));
      UiDriver::Pump();
    };
  }
  Act WheelOn(const char16_t* name, int notches) {
    return [this, name, notches] {
      UiDriver::Wheel(C(name), notches);
      UiDriver::Pump();
    };
  }
  Act KeyOn(const char16_t* name, WPARAM vk) {
    return [this, name, vk] { KeyIn(name, vk); };
  }
  Act PickItem(const char16_t* name, int item) {
    return [this, name, item] {
      ASSERT_TRUE(UiDriver::PickComboItem(dynamic_cast<CComboUI*>(C(name)), item)) << wstr::WideToUtf8(name);
      UiDriver::Pump();
    };
  }
  // Types into an edit over its whole text, then presses Return or moves on to another
  // edit (the DPI field), which takes the focus away.
  Act TypeIn(const char16_t* name, const char16_t* text, bool pressReturn) {
    return [this, name, text, pressReturn] {
      UiDriver::Click(C(name));
      UiDriver::Pump();
      if (auto* e = dynamic_cast<CEditUI*>(C(name))) e->SetSelAll();
      UiDriver::Type(wnd_, text);
      if (pressReturn) UiDriver::Key(wnd_, VK_RETURN);
      else UiDriver::Click(C(u"edt_dpi"));
      UiDriver::Pump();
    };
  }
  // Drags the curve's high-pass or low-pass handle sideways to a frequency.
  Act DragHandle(bool highPass, int freq) {
    return [this, highPass, freq] {
      UIEqualizer* eq = wnd_->Manager().mEqualizer;
      ASSERT_NE(eq, nullptr);
      const RECT rc = eq->GetPos();
      const RECT h = highPass ? eq->hpRect() : eq->lpRect();
      ASSERT_GT(h.right, h.left);
      const POINT start{(h.left + h.right) / 2 - rc.left, (h.top + h.bottom) / 2 - rc.top};
      const POINT target{eq->xFromFreq(static_cast<float>(freq)) - rc.left, start.y};
      UiDriver::Press(eq, start);
      UiDriver::Move(eq, target, true);
      UiDriver::Release(eq, target);
      UiDriver::Pump();
    };
  }
  std::u16string Focused() {
    CControlUI* f = uitest::Manager(wnd_)->GetFocus();
    return f ? std::u16string(f->GetName()) : u"<none>";
  }
  void ConfirmNextBox() {
    mwtest::AnswerNextMessageBox([](CWindowWnd* box) { uitest::Click(box, u"confirm_btn"); });
  }
  // Clicks into an edit (it takes the focus), then presses a key there.
  void KeyIn(const char16_t* edit, WPARAM vk) {
    UiDriver::Click(C(edit));
    UiDriver::Pump();
    UiDriver::Key(wnd_, vk);
    UiDriver::Pump();
  }

  int marker_ = -11;
};

// After a Drain(): the requests that came before the marker since the trace was cleared.
std::vector<sim::Request> SentBeforeTheMarker() {
  std::vector<sim::Request> r = sim::ReceivedRequests();
  if (!r.empty()) r.pop_back();
  return r;
}
bool NothingButTheMarkerSent() { return sim::ReceivedRequests().size() == 1; }
// The output lock command (DSP group, sub-command 0x0F) with scene 0 and this state.
bool OnlyTheLockSent(std::uint8_t lock) {
  const std::vector<sim::Request> r = SentBeforeTheMarker();
  return r.size() == 1 && r[0].sub == 0x0F && r[0].data == sim::Bytes{0, lock};
}

TEST_F(Dispatch, ControlsReachTheirOperationAndTheProcessorStoresIt) {
  ASSERT_TRUE(kScreens);
  EqualizerManager& m = wnd_->Manager();
  const auto dev = [] { return sim::LiveSettings(); };
  const auto band3 = [] { return sim::LiveSettings().ch[0].bands[3]; };
  // The rows run in order on one window: each starts from what the rows before it left.
  struct Case {
    const char* what;
    Act act;
    Answer answer;                 // to the message box the operation opens
    std::function<bool()> stored;  // what the processor holds afterwards
    std::function<bool()> shown;   // what the window shows afterwards (none: not checked)
    Settle settle = Settle::kDrain;
  } cases[] = {
      // Bypass: the output's equaliser is switched off at the processor.
      {"btn_bypass", ClickOn(u"btn_bypass"), Answer::kConfirm, [=] { return dev().ch[0].peq_bypass == 1; }, nullptr},
      // Restore: and on again.
      {"btn_bypass again", ClickOn(u"btn_bypass"), Answer::kConfirm, [=] { return dev().ch[0].peq_bypass == 0; }, nullptr},
      // A band's switch sends the band silent, keeping its gain for the way back; the
      // output's equaliser stays on either way.
      {"pt_enable_3 off", ClickOn(u"pt_enable_3"), Answer::kNone,
       [=] { return band3().GainDb() == 0.0 && dev().ch[0].peq_bypass == 0; },
       [this] {
         return !Selected(u"pt_enable_3") && Shows(u"eq_gain_3", u"0.0") && Shows(u"btn_bypass", u"Restore EQ");
       }},
      {"pt_enable_3 on", ClickOn(u"pt_enable_3"), Answer::kNone,
       [=] { return std::fabs(band3().GainDb() - 4.5) < 1e-9 && dev().ch[0].peq_bypass == 0; },
       [this] { return Selected(u"pt_enable_3") && Shows(u"eq_gain_3", u"4.5") && Shows(u"btn_bypass", u"Bypass EQ"); }},
      // Parametric mode: bands with their own Q are sent back with Q 5.8.
      {"btn_arg_eq", ClickOn(u"btn_arg_eq"), Answer::kConfirm, [=] { return std::fabs(band3().Q() - 5.8) < 1e-9; },
       [&m] { return m.mBtnArgEq->IsSelected(); }},
      // The band edits' steps, by wheel and by arrow key (frequency and Q take input in
      // parametric mode only).
      {"eq_freq_3 wheel up", WheelOn(u"eq_freq_3", 1), Answer::kNone, [=] { return band3().freq == 41; },
       [this] { return Shows(u"eq_freq_3", u"41"); }},
      // The band command carries Q to a tenth: 5.75 reaches the processor as 5.7.
      {"eq_q_3 key down", KeyOn(u"eq_q_3", VK_DOWN), Answer::kNone, [=] { return std::fabs(band3().Q() - 5.7) < 1e-9; },
       [this] { return Shows(u"eq_q_3", u"5.75"); }},
      {"eq_gain_3 wheel down", WheelOn(u"eq_gain_3", -1), Answer::kNone,
       [=] { return std::fabs(band3().GainDb() - 4.4) < 1e-9; }, [this] { return Shows(u"eq_gain_3", u"4.4"); }},
      // Reset: every band of the output flat again.
      {"btn_reset_eq", ClickOn(u"btn_reset_eq"), Answer::kConfirm, [=] { return band3().GainDb() == 0.0; }, nullptr},
      // An output's mute and phase switches and the main mute.
      {"ch_mute_3", ClickOn(u"ch_mute_3"), Answer::kNone, [=] { return dev().ch[3].mute == 1; }, nullptr},
      {"ch_phase_2", ClickOn(u"ch_phase_2"), Answer::kNone, [=] { return dev().ch[2].phase == 1; }, nullptr},
      {"main_mute", ClickOn(u"main_mute"), Answer::kNone, [=] { return dev().mute == 1; }, nullptr},
      {"edit_main_volume key up", KeyOn(u"edit_main_volume", VK_UP), Answer::kNone,
       [=] { return dev().main_volume_db == -4; }, [this] { return Shows(u"edit_main_volume", u"-4dB"); }},
      // The input boxes of the optical source (masks 1, 2, 1, 2, 3, 3). An input mixed in
      // keeps the level it has; one whose level was 0 starts at 100.
      {"option_ch_in1_0 off", ClickOn(u"option_ch_in1_0"), Answer::kNone, [=] { return dev().mix[0][0] == 0; },
       [this] { return !Selected(u"option_ch_in1_0"); }},
      {"option_ch_in2_1 off", ClickOn(u"option_ch_in2_1"), Answer::kNone, [=] { return dev().mix[0][1] == 0; }, nullptr},
      {"option_ch_in3_2 on", ClickOn(u"option_ch_in3_2"), Answer::kNone,
       [=] { return dev().mix[0][2] == 5 && dev().mix_trim[0][2][2] == 100; }, [this] { return Selected(u"option_ch_in3_2"); }},
      {"option_ch_in4_5 on at level 0",
       [this, &m] {
         m.currentProfile.mixTrims[0][3][5] = 0;
         ClickOn(u"option_ch_in4_5")();
       },
       Answer::kNone, [=] { return dev().mix[0][5] == 11 && dev().mix_trim[0][3][5] == 100; },
       [&m] { return m.currentProfile.mixTrims[0][3][5] == 100; }},
      // Output 4's delay of 10 ms stepped by 21 us, then shown in the other units.
      {"edit_ch_delay_3 wheel up", WheelOn(u"edit_ch_delay_3", 1), Answer::kNone,
       [=] { return std::fabs(dev().ch[3].DelayMs() - 10.021) < 1e-9; }, [this] { return Shows(u"edit_ch_delay_3", u"10.021"); }},
      {"comb_ch_unit inches", PickItem(u"comb_ch_unit", 2), Answer::kNone,
       [=] { return std::fabs(dev().ch[3].DelayMs() - 10.021) < 1e-9; }, [this] { return Shows(u"edit_ch_delay_3", u"136"); }},
      {"comb_ch_unit centimetres", PickItem(u"comb_ch_unit", 1), Answer::kNone, NothingButTheMarkerSent, [this] { return Shows(u"edit_ch_delay_3", u"347"); }},
      // Output 3 becomes the current one: the crossover rows below reach its filters.
      {"ch_enable_2", ClickOn(u"ch_enable_2"), Answer::kNone, NothingButTheMarkerSent,
       [this, &m] {
         // Its speaker (code 15) is the selected one, and its crossover is in the fields.
         return m.currentProfile.currChannel == 2 && Selected(u"ch_enable_2") && !Selected(u"ch_enable_0") &&
                Selected(u"speaker_15") && !Selected(u"speaker_6") && Shows(u"lp_freq", u"20000Hz");
       }},
      {"lp_freq typed, Return", TypeIn(u"lp_freq", u"8k", true), Answer::kNone, [=] { return dev().ch[2].lp.freq == 8000; },
       [this] { return Shows(u"lp_freq", u"8000Hz"); }},
      {"lp_freq typed, focus lost", TypeIn(u"lp_freq", u"5000", false), Answer::kNone,
       [=] { return dev().ch[2].lp.freq == 5000; }, [this] { return Shows(u"lp_freq", u"5000Hz"); }},
      {"lp_freq wheel down", WheelOn(u"lp_freq", -1), Answer::kNone, [=] { return dev().ch[2].lp.freq == 4688; },
       [this] { return Shows(u"lp_freq", u"4688Hz"); }},
      {"hp_freq key up", KeyOn(u"hp_freq", VK_UP), Answer::kNone, [=] { return dev().ch[2].hp.freq == 21; },
       [this] { return Shows(u"hp_freq", u"21Hz"); }},
      {"lp_type", PickItem(u"lp_type", 2), Answer::kNone, [=] { return dev().ch[2].lp.type == 2; }, nullptr},
      {"lp_slop", PickItem(u"lp_slop", 3), Answer::kNone, [=] { return dev().ch[2].lp.slope == 3; }, nullptr},
      {"hp_type", PickItem(u"hp_type", 1), Answer::kNone, [=] { return dev().ch[2].hp.type == 1; }, nullptr},
      // The curve's crossover handles.
      {"equalizer_hp", DragHandle(true, 200), Answer::kNone, [=] { return std::abs(dev().ch[2].hp.freq - 200) <= 20; },
       [this] { return Shows(u"hp_freq", fmt16::FormatW(u"%dHz", sim::LiveSettings().ch[2].hp.freq)); }},
      {"equalizer_lp", DragHandle(false, 2000), Answer::kNone, [=] { return std::abs(dev().ch[2].lp.freq - 2000) <= 200; },
       [this] { return Shows(u"lp_freq", fmt16::FormatW(u"%dHz", sim::LiveSettings().ch[2].lp.freq)); }},
      // A level step of the left subwoofer makes it current; the right one follows it.
      {"edit_ch_volume_4 key down", KeyOn(u"edit_ch_volume_4", VK_DOWN), Answer::kNone,
       [=] { return dev().ch[4].trim_int == 1 && dev().ch[5].trim_int == 1; },
       [this, &m] { return m.currentProfile.currChannel == 4 && Shows(u"edit_ch_volume_5", u"-1dB"); }},
      // The lock: asked each way; declined, it stays as it was.
      {"btn_lock_output lock", ClickOn(u"btn_lock_output"), Answer::kConfirm, [=] { return dev().lock == 1; },
       [this] { return Selected(u"btn_lock_output") && !C(u"ch_output_btn_0")->IsEnabled(); }},
      {"btn_lock_output unlock declined", ClickOn(u"btn_lock_output"), Answer::kCancel,
       [=] { return dev().lock == 1 && OnlyTheLockSent(1); },
       [this] { return Selected(u"btn_lock_output") && !C(u"ch_output_btn_0")->IsEnabled(); }},
      {"btn_lock_output unlock", ClickOn(u"btn_lock_output"), Answer::kConfirm, [=] { return dev().lock == 0; },
       [this] { return !Selected(u"btn_lock_output") && C(u"ch_output_btn_0")->IsEnabled(); }},
      // The connect button toggles: the PC leaves the processor...
      {"btnConnect off", ClickOn(u"btnConnect"), Answer::kNone, [] { return !sim::PcPresent() && sim::OpenHandles() == 0; },
       nullptr, Settle::kUntilStored},
      // ...and comes back with every value read again.
      {"btnConnect on", ClickOn(u"btnConnect"), Answer::kNone, [this] { return Connected(wnd_) && sim::PcPresent(); },
       [this] { return Shows(u"btnConnect", u"Connected"); }, Settle::kUntilStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::ClearTrace();
    if (c.answer != Answer::kNone) AnswerNextBox(c.answer);
    c.act();
    if (c.settle == Settle::kDrain) {
      Drain();
      EXPECT_TRUE(c.stored());
    } else {
      PumpUntil(c.stored);
    }
    if (c.shown) {
      EXPECT_TRUE(c.shown());
    }
  }
}

TEST_F(Dispatch, CurveSwitchesAndBandFocusReachTheCurveOnly) {
  EqualizerManager& m = wnd_->Manager();
  const int shown = m.currentProfile.showChEqualizer[2];
  ASSERT_TRUE(uitest::Click(wnd_, u"ch_show_2"));
  UiDriver::Pump();
  EXPECT_NE(m.currentProfile.showChEqualizer[2], shown);
  // Focus in a band edit selects that band's point in the curve.
  UiDriver::Click(C(u"eq_gain_7"));
  UiDriver::Pump();
  EXPECT_EQ(m.mEqualizer->mCurrentControlIndex, 7);
  mwtest::PumpFor(20);
  EXPECT_TRUE(sim::ReceivedRequests().empty());
}

TEST_F(Dispatch, IndexesOutsideTheirFamilyAreIgnored) {
  EqualizerManager& m = wnd_->Manager();
  int shownBefore[6];
  for (int c = 0; c < 6; ++c) shownBefore[c] = m.currentProfile.showChEqualizer[c];
  // A skin whose user data went wrong: the notification must not index with it.
  for (const char16_t* bad : {u"6", u"-1", u"2147483648", u"x"}) {
    SCOPED_TRACE(wstr::WideToUtf8(bad));
    C(u"ch_show_2")->SetUserData(bad);
    ASSERT_TRUE(uitest::Click(wnd_, u"ch_show_2"));
    UiDriver::Pump();
  }
  // "x" reads as 0: channel 0's switch, a valid index (the runtime's reading).
  for (int c = 1; c < 6; ++c) EXPECT_EQ(m.currentProfile.showChEqualizer[c], shownBefore[c]) << c;

  C(u"eq_gain_7")->SetUserData(u"31");
  UiDriver::Click(C(u"eq_gain_7"));
  UiDriver::Pump();
  EXPECT_EQ(m.mEqualizer->mCurrentControlIndex, -1);

  // The curve's own notifications with a band beyond 30, or none.
  for (const char16_t* bad : {u"31", u"-1"}) {
    m.mEqualizer->SetUserData(bad);
    uitest::Manager(wnd_)->SendNotify(m.mEqualizer, u"equalizer_eq");
  }
  mwtest::PumpFor(20);
  EXPECT_TRUE(sim::ReceivedRequests().empty());
  EXPECT_TRUE(Connected(wnd_));
}

TEST_F(Dispatch, DpiButtonTakesOnlyADpiTheLadderCouldGive) {
  // The screen is 1600 x 900: up to 132 dpi (138 %) the window fits on it.
  CPaintManagerUI* pm = uitest::Manager(wnd_);
  struct Case {
    const char16_t* typed;
    int dpi;  // afterwards
  } cases[] = {
      {u"120", 120}, {u"", 120},  {u"abc", 120},       {u"47", 120}, {u"481", 120},
      {u"-96", 120}, {u" 110dpi", 110}, {u"48", 48}, {u"96", 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.typed));
    C(u"edt_dpi")->SetText(c.typed);
    ASSERT_TRUE(uitest::Click(wnd_, u"btnDpi"));
    UiDriver::Pump();
    EXPECT_EQ(pm->GetDPI(), c.dpi);
  }
}

TEST_F(Dispatch, DpiButtonRescalesTheWindowWithinItsScreen) {
  struct Case {
    const char16_t* typed;
    int dpi, scale, width, height;
  } cases[] = {
      {u"120", 120, 125, 1537, 812},
      // 150 % would be 1845 x 975, taller than the screen: the largest step below that
      // fits is taken, and the edit says which.
      {u"144", 96, 100, 1230, 650},
      {u"288", 96, 100, 1230, 650},
      {u"77", 77, 80, 984, 520},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.typed));
    C(u"edt_dpi")->SetText(c.typed);
    ASSERT_TRUE(uitest::Click(wnd_, u"btnDpi"));
    UiDriver::Pump();
    EXPECT_EQ(uitest::Manager(wnd_)->GetDPIObj()->GetScale(), c.scale);
    const RECT r = wnd_->GetWindowRect();
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 1600);
    EXPECT_LE(r.bottom, 900);
    EXPECT_EQ(C(u"edt_dpi")->GetText(), wstr::Utf8ToWide(std::to_string(c.dpi)));
  }
}

TEST_F(Dispatch, MinimiseAndCloseButtons) {
  ASSERT_TRUE(uitest::Click(wnd_, u"minbtn"));
  UiDriver::Pump();
  EXPECT_TRUE(wnd_->IsMinimized());
  wnd_->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  UiDriver::Pump();
  const HWND h = wnd_->GetHWND();
  ASSERT_TRUE(uitest::Click(wnd_, u"closebtn"));
  PumpUntil([h] { return !::IsWindow(h); });
  mwtest::TakePendingQuit();
  EXPECT_FALSE(sim::PcPresent());
  // The window that is gone is no longer the receiver of the device's replies.
  EXPECT_EQ(wnd_->Manager().cmdChannel.mMainWnd.load(), nullptr);
}

TEST_F(Dispatch, ArrowsWalkTheFocusRing) {
  // There and back: graphic mode with the band rows set for it.
  for (int i = 0; i < 2; ++i) {
    ConfirmNextBox();
    ASSERT_TRUE(uitest::Click(wnd_, u"btn_arg_eq"));
    UiDriver::Pump();
  }
  ASSERT_FALSE(wnd_->Manager().mBtnArgEq->IsSelected());
  struct Case {
    const char16_t* from;
    WPARAM key;
    const char16_t* to;
  } cases[] = {
      {u"eq_gain_30", VK_RIGHT, u"edit_ch_volume_0"},
      {u"eq_gain_4", VK_RIGHT, u"eq_gain_5"},
      {u"eq_gain_4", VK_LEFT, u"eq_gain_3"},
      {u"eq_gain_0", VK_LEFT, u"edit_main_volume"},  // graphic mode: the Q row is off
      {u"edit_main_volume", VK_RIGHT, u"eq_gain_0"},  // and so is the frequency row
      {u"edit_ch_volume_5", VK_RIGHT, u"edit_ch_delay_0"},
      {u"edit_ch_volume_0", VK_LEFT, u"eq_gain_30"},
      {u"edit_ch_delay_5", VK_RIGHT, u"hp_freq"},
      {u"edit_ch_delay_0", VK_LEFT, u"edit_ch_volume_5"},
      {u"hp_freq", VK_RIGHT, u"lp_freq"},
      {u"hp_freq", VK_LEFT, u"edit_ch_delay_5"},
      {u"lp_freq", VK_RIGHT, u"edit_main_volume"},
      {u"edit_main_volume", VK_LEFT, u"lp_freq"},
      {u"hp_freq", VK_RETURN, u"hp_freq"},  // commits and keeps the focus
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.from) + " -> " + wstr::WideToUtf8(c.to));
    KeyIn(c.from, c.key);
    EXPECT_EQ(Focused(), c.to);
  }
}

TEST_F(Dispatch, FocusRingFollowsTheBandsInUseAndTheMode) {
  EqualizerManager& m = wnd_->Manager();
  m.currentProfile.channels[0].eqSize = 10;
  KeyIn(u"eq_gain_9", VK_RIGHT);
  EXPECT_EQ(Focused(), u"edit_ch_volume_0");
  KeyIn(u"edit_ch_volume_0", VK_LEFT);
  EXPECT_EQ(Focused(), u"eq_gain_9");
  m.currentProfile.channels[0].eqSize = 31;

  // Parametric mode opens the frequency and Q rows to the ring and to Return.
  ConfirmNextBox();
  ASSERT_TRUE(uitest::Click(wnd_, u"btn_arg_eq"));
  PumpUntil([&] { return m.mBtnArgEq->IsSelected(); });
  struct Case {
    const char16_t* from;
    WPARAM key;
    const char16_t* to;
  } cases[] = {
      {u"eq_gain_0", VK_LEFT, u"eq_q_30"},
      {u"edit_main_volume", VK_RIGHT, u"eq_freq_0"},
      {u"eq_freq_30", VK_RIGHT, u"eq_q_0"},
      {u"eq_q_0", VK_LEFT, u"eq_freq_30"},
      {u"eq_freq_0", VK_LEFT, u"edit_main_volume"},
      {u"eq_freq_3", VK_RETURN, u"eq_q_3"},
      {u"eq_q_3", VK_RETURN, u"eq_gain_3"},
      {u"eq_gain_3", VK_RETURN, u"eq_freq_4"},
      {u"eq_gain_30", VK_RETURN, u"eq_freq_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.from) + " -> " + wstr::WideToUtf8(c.to));
    KeyIn(c.from, c.key);
    EXPECT_EQ(Focused(), c.to);
  }
}

TEST(FocusRing, TargetsOutsideTheirRowOrOffTheRingDoNotMove) {
  const auto allOn = [](std::u16string_view) { return true; };
  struct Case {
    const char16_t* sender;
    int i;
    bool forwards;
    int n;
    std::optional<std::u16string> to;
  } cases[] = {
      {u"eq_q_0", 0, false, 0, std::nullopt},       // no bands in use: no last frequency edit
      {u"eq_gain_0", 0, true, 0, u"edit_ch_volume_0"},
      {u"eq_freq_5", 5, true, 40, u"eq_freq_6"},
      {u"eq_freq_30", 30, true, 40, std::nullopt},  // band 31 does not exist
      {u"edit_ch_volume_0", 0, false, 40, std::nullopt},
      {u"spk_delay_2", 2, true, 31, std::nullopt},
      {u"spk_delay_2", 2, false, 31, std::nullopt},
      {u"btnConnect", 0, true, 31, std::nullopt},
      {u"hp_freq_extra", 0, true, 31, u"lp_freq"},  // a name that only begins with "hp_freq"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.sender));
    EXPECT_EQ(mainwnd::RingTarget(c.sender, c.i, c.forwards, c.n, allOn), c.to);
  }
}

}  // namespace

namespace {

// The log keeps the dispatch's lines exactly as they have always been written, misspellings
// included: people compare stored logs with them.
TEST_F(Dispatch, LogLinesKeepTheirWording) {
  char dir[] = "/tmp/zivra_dispatch_log_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/save.log";
  ASSERT_TRUE(InitConsoleWindow(wstr::Utf8ToWide(path).c_str()));
  ASSERT_TRUE(uitest::Click(wnd_, u"ch_show_2"));
  UiDriver::Click(C(u"eq_gain_4"));
  UiDriver::Pump();
  UiDriver::Key(wnd_, VK_RIGHT);
  UiDriver::Pump();
  UiDriver::Wheel(C(u"eq_slider_6"), 1);
  UiDriver::Pump();
  mwtest::AnswerNextMessageBox([](CWindowWnd* box) { uitest::Click(box, u"confirm_btn"); });
  sim::Unplug();
  PumpUntil([this] { return !wnd_->Manager().cmdChannel.IsConnected(); });
  mwtest::PumpFor(20);
  CloseLog();
  const std::vector<std::u16string> lines = mwtest::LogLines(path);
  // The command worker writes some of its lines in pieces, so a line of the window may follow
  // such a piece on the same line; each of the window's lines is written whole and ends one.
  auto has = [&](const std::u16string& wanted) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::u16string& line) { return line.ends_with(wanted); });
  };
  for (const char16_t* expected : {
           u"Notify click",
           u"Notify selectchanged",
           u"on option ch_show_2 DUI_MSGTYPE_SELECTCHANGED index 2",
           u"on eq_gain_4 DUI_MSGTYPE_SETFOCUS",
           u"on mSliderChDelay SetVisible false",
           u"on eq eq_gain_4 setfocus index 4",
           u"on edit eq_gain_4 DUI_MSGTYPE_VALUECHANGED_RIGHT",
           u"on eq eq_gain_4 killfocus index 4",
           u"on eq_gain_4 DUI_MSGTYPE_KILLFOCUS",
           u"on eq silder eq_slider_6 valuechanged index 6",
           u"Message DBT_DEVICEREMOVECOMPLETE",
       }) {
    EXPECT_TRUE(has(expected)) << wstr::WideToUtf8(expected);
  }
  std::system((std::string("rm -rf '") + dir + "'").c_str());
}

}  // namespace
