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

#include "app/log.h"
#include "app/main_wnd_focus.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/wstr.h"
#include "tests/app/main_wnd_support.h"
#include "toolkit/edit.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

using mwtest::Connected;
using mwtest::PumpUntil;

class Dispatch : public mwtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Output 1 with its equaliser on and band 3 at +4.5 dB, Q 2.0.
    sim::Modify([](sim::Processor& p) {
      sim::Channel& ch = p.live.ch[0];
      ch.peq_bypass = 0;
      ch.bands[3].gain_int = 22;
      ch.bands[3].gain_tenths = 5;
      ch.bands[3].q_int = 2;
      ch.bands[3].q_hundredths = 0;
    });
    wnd_ = Open();
    sim::ClearTrace();
  }

  CControlUI* C(const char16_t* name) { return uitest::Find(wnd_, name); }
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
};

TEST_F(Dispatch, ControlsReachTheirOperationAndTheProcessorStoresIt) {
  ASSERT_TRUE(kScreens);
  struct Case {
    const char16_t* control;
    bool confirm;  // the operation asks first
    std::function<bool()> done;
  } cases[] = {
      // Bypass: the output's equaliser is switched off at the processor.
      {u"btn_bypass", true, [] { return sim::LiveSettings().ch[0].peq_bypass == 1; }},
      // Restore: and on again.
      {u"btn_bypass", true, [] { return sim::LiveSettings().ch[0].peq_bypass == 0; }},
      // Parametric mode: bands with their own Q are sent back with Q 5.8.
      {u"btn_arg_eq", true, [] { return std::fabs(sim::LiveSettings().ch[0].bands[3].Q() - 5.8) < 1e-9; }},
      // Reset: every band of the output flat again.
      {u"btn_reset_eq", true, [] { return sim::LiveSettings().ch[0].bands[3].GainDb() == 0.0; }},
      // An output's mute and phase switches and the main mute.
      {u"ch_mute_3", false, [] { return sim::LiveSettings().ch[3].mute == 1; }},
      {u"ch_phase_2", false, [] { return sim::LiveSettings().ch[2].phase == 1; }},
      {u"main_mute", false, [] { return sim::LiveSettings().mute == 1; }},
      // The connect button toggles: the PC leaves the processor...
      {u"btnConnect", false, [] { return !sim::PcPresent() && sim::OpenHandles() == 0; }},
      // ...and comes back with every value read again.
      {u"btnConnect", false, [this] { return Connected(wnd_) && sim::PcPresent(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.control));
    if (c.confirm) ConfirmNextBox();
    ASSERT_TRUE(uitest::Click(wnd_, c.control));
    PumpUntil(c.done);
  }
  EXPECT_TRUE(wnd_->Manager().mBtnArgEq->IsSelected());
  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Connected");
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
  CPaintManagerUI* pm = uitest::Manager(wnd_);
  struct Case {
    const char16_t* typed;
    int dpi;  // afterwards
  } cases[] = {
      {u"144", 144}, {u"", 144},    {u"abc", 144}, {u"47", 144}, {u"481", 144},
      {u"-96", 144}, {u" 120dpi", 120}, {u"48", 48},   {u"96", 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.typed));
    C(u"edt_dpi")->SetText(c.typed);
    ASSERT_TRUE(uitest::Click(wnd_, u"btnDpi"));
    UiDriver::Pump();
    EXPECT_EQ(pm->GetDPI(), c.dpi);
  }
}

TEST_F(Dispatch, DpiButtonRescalesTheWindow) {
  C(u"edt_dpi")->SetText(u"144");
  ASSERT_TRUE(uitest::Click(wnd_, u"btnDpi"));
  UiDriver::Pump();
  EXPECT_EQ(uitest::Manager(wnd_)->GetDPIObj()->GetScale(), 150);
  const RECT r = wnd_->GetWindowRect();
  EXPECT_EQ(r.right - r.left, 1845);
  EXPECT_EQ(r.bottom - r.top, 975);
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
  auto has = [&](const std::u16string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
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
