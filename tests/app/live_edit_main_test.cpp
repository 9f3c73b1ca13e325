// Live editing through the program's main window: its own dispatch takes the user's input
// to the equaliser manager, and the simulated processor ends up holding the values. One
// path per family of controls, on a single and on a linked pair of outputs.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QScreen>
#include <functional>

#include "app/main_wnd.h"
#include "core/profile_files.h"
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

// The current output's curve (drawn in the accent colour) passes through the response
// the model computed for output `ch` at band `band`'s frequency, and not through 0 dB.
bool AccentNear(const QImage& image, int x, int y) {
  const QColor accent(0x19, 0xB3, 0xC7);
  for (int dy = -3; dy <= 3; ++dy) {
    if (y + dy < 0 || y + dy >= image.height()) continue;
    const QColor c = image.pixelColor(x, y + dy);
    if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue()) < 60)
      return true;
  }
  return false;
}

void ProbeCurve(const QImage& image, UIEqualizer* eq, const DspProfile& p, int ch, int band) {
  SCOPED_TRACE(band);
  const int freq = p.channels[ch].eqArray[band].freq;
  int j = 0;
  for (int k = 1; k < eqmodel::kCurvePoints; ++k)
    if (std::fabs(p.freqAxis[ch][k] - freq) < std::fabs(p.freqAxis[ch][j] - freq)) j = k;
  const double level = p.channelCurve[ch][j];
  ASSERT_GT(std::fabs(level), 3.0) << "the response is flat here";
  const int x = eq->xFromFreq(static_cast<float>(p.freqAxis[ch][j]));
  EXPECT_TRUE(AccentNear(image, x, eq->yFromGain(static_cast<float>(level)))) << "no curve at " << level << " dB";
  EXPECT_FALSE(AccentNear(image, x, eq->yFromGain(0.0f))) << "the curve runs flat";
}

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

  // Requests the processor received since the last ClearTrace, the drain's marker left out.
  std::vector<sim::Request> Received() {
    std::vector<sim::Request> out;
    for (const sim::Request& r : sim::ReceivedRequests())
      if (!(r.mcmd == 1 && r.sub == 0x26)) out.push_back(r);
    return out;
  }
  // Links outputs 1 and 2 through the link button and its dialog.
  void LinkFirstPair() {
    uitest::AnswerNextModal([](CWindowWnd* w) {
      uitest::Click(w, u"check_box_0");
      uitest::Click(w, u"confirm_btn");
    });
    Click(u"btn_link_output");
    Drain();
  }
  void Confirm() {
    mwtest::AnswerNextMessageBox([](CWindowWnd* w) { uitest::Click(w, u"confirm_btn"); });
  }
  // The connect button twice: the PC leaves the processor, then connects and reads all.
  void Reconnect() {
    Click(u"btnConnect");
    testsupport::PumpUntil([] { return !sim::PcPresent() && sim::OpenHandles() == 0; });
    Click(u"btnConnect");
    testsupport::PumpUntil([this] { return mwtest::Connected(wnd_) && sim::PcPresent(); });
    mwtest::PumpFor(50);
  }
  std::u16string Shown(const char16_t* name) { return uitest::Text(wnd_, name); }
  static std::u16string Lang(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

  int marker_ = -11;
};

TEST_F(LiveEditMain, EditsReachTheProcessorForAnOutputAndItsPartner) {
  LinkFirstPair();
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

// An entry without a number keeps what the processor holds, sends nothing and shows the
// stored value again; "off" in any letter case, or in the other language, is the lowest
// level; "3.5k" is 3500 Hz.
TEST_F(LiveEditMain, EntriesWithoutANumberKeepWhatTheProcessorHolds) {
  Type(u"lp_freq", u"5000", true);
  Type(u"hp_freq", u"300", true);
  Type(u"edit_ch_volume_0", u"-12", true);
  Type(u"edit_main_volume", u"-20", true);
  Type(u"edit_ch_delay_0", u"2.5", true);
  Type(u"eq_gain_4", u"3", true);
  Drain();
  using Holds = std::function<bool(const sim::Settings&)>;
  struct Case {
    const char16_t* edit;
    const char16_t* text;
    const char16_t* shown;
    Holds holds;
  };
  const Holds hp300 = [](const sim::Settings& d) { return d.ch[0].hp.freq == 300; };
  const Holds lp5000 = [](const sim::Settings& d) { return d.ch[0].lp.freq == 5000; };
  const Holds level12 = [](const sim::Settings& d) { return d.ch[0].trim_int == 12; };
  const Holds main20 = [](const sim::Settings& d) { return d.main_volume_db == -20; };
  const Holds delay25 = [](const sim::Settings& d) { return std::fabs(d.ch[0].DelayMs() - 2.5) < 1e-9; };
  const Holds gain3 = [](const sim::Settings& d) { return std::fabs(d.ch[0].bands[4].GainDb() - 3.0) < 1e-9; };
  const Case cases[] = {
      {u"hp_freq", u"", u"300Hz", hp300},          {u"hp_freq", u"abc", u"300Hz", hp300},
      {u"lp_freq", u"k", u"5000Hz", lp5000},       {u"lp_freq", u"Hz", u"5000Hz", lp5000},
      {u"edit_ch_volume_0", u"", u"-12dB", level12}, {u"edit_ch_volume_0", u"loud", u"-12dB", level12},
      {u"edit_ch_volume_0", u"-", u"-12dB", level12}, {u"edit_main_volume", u"", u"-20dB", main20},
      {u"edit_main_volume", u"max", u"-20dB", main20}, {u"edit_ch_delay_0", u"", u"2.500", delay25},
      {u"edit_ch_delay_0", u"ms", u"2.500", delay25}, {u"eq_gain_4", u"", u"3.0", gain3},
      {u"eq_gain_4", u"+", u"3.0", gain3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit, c.edit + std::char_traits<char16_t>::length(c.edit)) + " \"" +
                 std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) + "\"");
    sim::ClearTrace();
    Type(c.edit, c.text, true);
    Drain();
    EXPECT_EQ(Shown(c.edit), std::u16string(c.shown));
    EXPECT_TRUE(c.holds(sim::LiveSettings()));
    EXPECT_TRUE(Received().empty()) << "an unreadable entry was sent";
  }

  // The lowest level, by "off" in any case or the Chinese text while English is shown.
  Type(u"edit_ch_volume_1", u"oFf", true);
  Type(u"edit_main_volume", u"\u5173", true);
  // A kHz number with its decimal point.
  Type(u"lp_freq", u"3.5k", true);
  Drain();
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.ch[1].trim_int, 60);
  EXPECT_EQ(Shown(u"edit_ch_volume_1"), Lang(u"${off}"));
  EXPECT_EQ(dev.main_volume_db, -60);
  EXPECT_EQ(Shown(u"edit_main_volume"), Lang(u"${off}"));
  EXPECT_EQ(dev.ch[0].lp.freq, 3500);
  EXPECT_EQ(Shown(u"lp_freq"), u"3500Hz");

  // A band's frequency and Q, which take input in parametric mode.
  Confirm();
  Click(u"btn_arg_eq");
  ASSERT_TRUE(M().mBtnArgEq->IsSelected());
  Type(u"eq_q_4", u"2", true);
  Drain();
  for (const char16_t* edit : {u"eq_q_4", u"eq_freq_4"}) {
    for (const char16_t* text : {u"", u"wide", u"-"}) {
      SCOPED_TRACE(std::string(edit, edit + std::char_traits<char16_t>::length(edit)) + " \"" +
                   std::string(text, text + std::char_traits<char16_t>::length(text)) + "\"");
      sim::ClearTrace();
      Type(edit, text, true);
      Drain();
      EXPECT_EQ(Shown(u"eq_q_4"), u"2.00");
      EXPECT_EQ(Shown(u"eq_freq_4"), u"50");
      const sim::Band b = sim::LiveSettings().ch[0].bands[4];
      EXPECT_NEAR(b.Q(), 2.0, 1e-9);
      EXPECT_EQ(b.freq, 50);
      EXPECT_TRUE(Received().empty()) << "an unreadable entry was sent";
    }
  }
}

// A commit of what a field shows for the stored value (the focus loss after Return, or
// walking through an edit) sends nothing and changes nothing, in centimetres too.
TEST_F(LiveEditMain, CommittingTheShownTextAgainSendsNothing) {
  sim::ClearTrace();
  Type(u"hp_freq", u"1k2", false);  // Return commits...
  uitest::Manager(wnd_)->SetFocus(nullptr);  // ...and the focus loss commits the same text
  Drain();
  int filters = 0;
  for (const sim::Request& r : Received()) filters += r.sub == 0x05;
  EXPECT_EQ(filters, 1);
  EXPECT_EQ(sim::LiveSettings().ch[0].hp.freq, 1200);
  // Return in the untouched field, and the focus loss after it: the shown "1200Hz" alone
  // (no newer command here for the worker to drop the first for).
  sim::ClearTrace();
  Click(u"hp_freq");
  UiDriver::Key(wnd_, VK_RETURN);
  UiDriver::Pump();
  uitest::Manager(wnd_)->SetFocus(nullptr);
  UiDriver::Pump();
  Drain();
  EXPECT_TRUE(Received().empty()) << "the shown frequency was sent again";
  EXPECT_EQ(Shown(u"hp_freq"), u"1200Hz");

  Type(u"edit_ch_delay_0", u"14.958", true);
  ASSERT_TRUE(UiDriver::PickComboItem(dynamic_cast<CComboUI*>(C(u"comb_ch_unit")), 1));
  UiDriver::Pump();
  Drain();
  EXPECT_EQ(Shown(u"edit_ch_delay_0"), u"518");
  sim::ClearTrace();
  Type(u"edit_ch_delay_0", u"518", true);
  Drain();
  EXPECT_TRUE(Received().empty());
  EXPECT_NEAR(sim::LiveSettings().ch[0].DelayMs(), 14.958, 1e-9);
  EXPECT_FLOAT_EQ(M().currentProfile.channels[0].delay, 14.958f);
}

// Bypass, mode switch and restore: the processor plays the tuning the window shows, and
// a reconnect reads it back.
TEST_F(LiveEditMain, ABypassedChannelKeepsItsBandsThroughAModeSwitch) {
  Confirm();
  Click(u"btn_arg_eq");  // parametric: the Q edits take input
  ASSERT_TRUE(M().mBtnArgEq->IsSelected());
  Type(u"eq_q_5", u"2", true);
  Type(u"eq_gain_5", u"3", true);
  Confirm();
  Click(u"btn_bypass");
  Confirm();
  Click(u"btn_arg_eq");  // back to graphic: every Q to 5.8, sent with the stored gains
  Confirm();
  Click(u"btn_bypass");  // restore
  Drain();
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.ch[0].peq_bypass, 0);
  EXPECT_NEAR(dev.ch[0].bands[5].GainDb(), 3.0, 1e-9);
  EXPECT_NEAR(dev.ch[0].bands[5].Q(), 5.8, 1e-9);
  EXPECT_EQ(Shown(u"eq_gain_5"), u"3.0");
  Reconnect();
  EXPECT_FLOAT_EQ(M().currentProfile.channels[0].eqArray[5].gain, 3.0f);
  EXPECT_EQ(Shown(u"eq_gain_5"), u"3.0");
  EXPECT_EQ(Shown(u"btn_bypass"), Lang(u"${bypass_eq}"));
}

// What a drag or a typed gain leaves is on the 0.1 dB grid the band command carries: the
// edit, the slider, the curve and the processor hold the same gain.
TEST_F(LiveEditMain, GainsFromADragOrTheKeyboardAreWhatTheProcessorHolds) {
  UIEqualizer* eq = M().mEqualizer;
  ASSERT_NE(eq, nullptr);
  const RECT rc = eq->GetPos();
  for (float target : {6.86f, -4.44f, 2.05f}) {
    SCOPED_TRACE(target);
    const POINT p = eq->bandPoint(8);
    const POINT start{p.x - rc.left, p.y - rc.top};
    const POINT end{p.x - rc.left, eq->yFromGain(target) - rc.top};
    UiDriver::Move(eq, start, false);
    UiDriver::Press(eq, start);
    UiDriver::Move(eq, end, true);
    UiDriver::Release(eq, end);
    UiDriver::Pump();
    Drain();
    const double held = sim::LiveSettings().ch[0].bands[8].GainDb();
    const float model = M().currentProfile.channels[0].eqArray[8].gain;
    EXPECT_NEAR(held, target, 0.3);
    EXPECT_FLOAT_EQ(model, static_cast<float>(held));
    EXPECT_EQ(Shown(u"eq_gain_8"), fmt16::FormatW(u"%.1f", held));
    EXPECT_EQ(dynamic_cast<CSliderUI*>(C(u"eq_slider_8"))->GetValue(), static_cast<int>(std::lround(held * 10)));
    EXPECT_FLOAT_EQ(eq->mBands[8].gain, model);
  }
  Type(u"eq_gain_8", u"-0.004", true);
  Drain();
  const sim::Band b = sim::LiveSettings().ch[0].bands[8];
  EXPECT_EQ(b.gain_int, 18);  // 0.0 dB, not -0.1
  EXPECT_EQ(b.gain_tenths, 0);
  EXPECT_EQ(Shown(u"eq_gain_8"), u"0.0");
}

// Values the processor reports outside the model's ranges are held to them: the controls
// show what the model holds, and a scene file written from it opens again.
TEST_F(LiveEditMain, ReportedValuesOutsideTheRangesAreHeldToThem) {
  sim::Modify([](sim::Processor& p) {
    p.live.ch[0].peq_bypass = 0;
    p.live.ch[0].bands[3].q_int = 25;
    p.live.ch[0].bands[3].q_hundredths = 99;
    p.live.ch[0].bands[4].freq = 65000;
    p.live.ch[0].delay_ms = 200;
    p.live.ch[0].hp.slope = 20;
    p.live.ch[0].lp.freq = 30000;
    p.live.ch[0].lp.slope = 2;
  });
  Reconnect();
  const ChannelConfig& ch = M().currentProfile.channels[0];
  EXPECT_FLOAT_EQ(ch.eqArray[3].q, 9.0f);
  EXPECT_EQ(ch.eqArray[4].freq, 20000);
  EXPECT_FLOAT_EQ(ch.delay, 15.0f);
  EXPECT_EQ(ch.crossover.GetHpSlope(), 8);
  EXPECT_EQ(ch.crossover.GetLpFs(), 20000) << "a low-pass above the range must open, not silence the output";
  EXPECT_EQ(Shown(u"lp_freq"), u"20000Hz");
  EXPECT_EQ(Shown(u"eq_q_3"), u"9.00");
  EXPECT_EQ(Shown(u"eq_freq_4"), u"20000");
  EXPECT_EQ(Shown(u"edit_ch_delay_0"), u"15.000");
  EXPECT_EQ(dynamic_cast<CComboUI*>(C(u"hp_slop"))->GetCurSel(), 8);
  EXPECT_NE(Shown(u"hp_slop"), Lang(u"${off}"));
  const std::string text = ProfileFile::SceneFileText(M().currentProfile);
  DspProfile read;
  EXPECT_EQ(ProfileFile::ParseSceneText(text.c_str(), text.size(), &read), ProfileResult::kOk);
}

// The processor starts from the values the model's defaults give: the mixer trims and the
// karaoke volumes the window holds are the processor's.
TEST_F(LiveEditMain, TheFactoryProcessorHoldsWhatTheWindowShows) {
  const sim::Settings dev = sim::LiveSettings();
  const DspProfile& p = M().currentProfile;
  for (int s = 0; s < 7; ++s)
    for (int i = 0; i < 8; ++i)
      for (int o = 0; o < 6; ++o) ASSERT_EQ(p.mixTrims[s][i][o], dev.mix_trim[s][i][o]) << s << " " << i << " " << o;
  EXPECT_EQ(p.ktvMicVolume, dev.karaoke[1]);
  EXPECT_EQ(p.ktvMusicVolume, dev.karaoke[2]);
  EXPECT_EQ(p.ktvEchoLevel, dev.karaoke[4]);
}

// Linking makes the processor copy the first output of the pair onto the second, as the
// window does; edits while linked reach both; a reconnect reads the same back.
TEST_F(LiveEditMain, ALinkedPairHoldsTheSameAtTheProcessorAfterAReconnect) {
  Type(u"eq_gain_7", u"4", true);
  ASSERT_TRUE(UiDriver::PickComboItem(dynamic_cast<CComboUI*>(C(u"hp_slop")), 2));
  Type(u"hp_freq", u"200", true);
  Drain();
  LinkFirstPair();
  sim::Settings dev = sim::LiveSettings();
  EXPECT_NEAR(dev.ch[1].bands[7].GainDb(), 4.0, 1e-9) << "the processor did not copy the pair";
  EXPECT_EQ(dev.ch[1].hp.freq, 200);
  EXPECT_EQ(dev.ch[1].hp.slope, 2);
  EXPECT_EQ(dev.ch[1].peq_bypass, 0);
  EXPECT_EQ(dev.ch[1].bands, dev.ch[0].bands);

  // A linked edit: band 12 of both outputs.
  Type(u"eq_gain_12", u"-5", true);
  Drain();
  dev = sim::LiveSettings();
  EXPECT_NEAR(dev.ch[0].bands[12].GainDb(), -5.0, 1e-9);
  EXPECT_NEAR(dev.ch[1].bands[12].GainDb(), -5.0, 1e-9);

  Reconnect();
  const DspProfile& p = M().currentProfile;
  EXPECT_EQ(p.linkMode, 1);
  EXPECT_EQ(p.linkOutputs[1], 0);
  EXPECT_FLOAT_EQ(p.channels[1].eqArray[7].gain, 4.0f);
  EXPECT_FLOAT_EQ(p.channels[1].eqArray[12].gain, -5.0f);
  EXPECT_EQ(p.channels[1].crossover.GetHpFs(), 200);
  Click(u"ch_enable_1");
  EXPECT_EQ(p.currChannel, 1);
  EXPECT_EQ(Shown(u"eq_gain_7"), u"4.0");
  EXPECT_EQ(Shown(u"eq_gain_12"), u"-5.0");
  EXPECT_EQ(Shown(u"hp_freq"), u"200Hz");

  // The picture: the window inside the screen, the curve inside the window, output 2's
  // curve with its +4 dB bump at band 7's point and its -5 dB dip at band 12's.
  mwtest::PumpFor(30);
  const QImage image = uitest::Render(wnd_);
  ASSERT_FALSE(image.isNull());
  const QString dir = QStringLiteral(ZIVRA_RENDER_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(image.save(dir + QStringLiteral("/main_linked_after_reconnect.png")));
  QWidget* host = uitest::Host(wnd_);
  ASSERT_NE(host, nullptr);
  const QRect screen = host->screen()->geometry();
  EXPECT_TRUE(screen.contains(host->frameGeometry())) << "the window leaves the screen";
  UIEqualizer* eq = M().mEqualizer;
  const RECT rc = eq->GetPos();
  EXPECT_TRUE(QRect(0, 0, image.width(), image.height()).contains(QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1))));
  EXPECT_FLOAT_EQ(eq->mBands[7].gain, 4.0f);
  EXPECT_FLOAT_EQ(eq->mBands[12].gain, -5.0f);
  ProbeCurve(image, eq, p, 1, 7);
  ProbeCurve(image, eq, p, 1, 12);
}

}  // namespace
