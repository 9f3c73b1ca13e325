// Pictures of the dialogs in both languages at 100 and 150 % (in the test's build folder,
// "renders/"), the room-correction dialog in the middle of a run on the simulated
// processor; each picture is checked: the scaled layout size, every control inside its
// window, every text inside its control; the room-correction view's axis labels beside
// their grid lines and its measured channels' curves in their hues.
#include <gtest/gtest.h>

#include <QDir>

#include "dialogs/auto_cal_wnd.h"
#include "dialogs/ktv_wnd.h"
#include "dialogs/mixer_wnd.h"
#include "dialogs/msg_checkbox_wnd.h"
#include "dialogs/noise_threshold_wnd.h"
#include "dialogs/poweroff_delay_wnd.h"
#include "eqgraph/ui_equalizer_ac.h"
#include "tests/app/picture_checks.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/render.h"

using namespace DuiLib;
using dlgtest::UiDriver;

namespace {

// Save sets `dpi` and then expects sizes by `percent`, so the two must agree: percent = dpi * 100
// / 96, as 144 gives 150.
struct Scale {
  int dpi, percent;
};
const Scale kScales[] = {{96, 100}, {144, 150}};

class DialogPictures : public dlgtest::DialogTest, public ::testing::WithParamInterface<const char16_t*> {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    LanguageTexts::Instance().SetLanguage(GetParam());
  }
  // LanguageTexts is one shared instance, so a test that left Chinese set would change the texts
  // seen by later tests.
  void TearDown() override {
    LanguageTexts::Instance().SetLanguage(u"en");
    DialogTest::TearDown();
  }
  QString Lang() const { return QString::fromUtf16(GetParam()); }

  // Scales the open window, checks its size against the layout's and what it shows, and
  // saves it.
  static QImage Save(CWindowWnd* w, const Scale& s, const QString& file, bool checkSize = true) {
    const QImage image = testsupport::RenderScaled(w, s.dpi, s.percent, file, checkSize);
    CPaintManagerUI* pm = uitest::Manager(w);
    for (const std::string& c : pictures::ControlsOutside(pm, image.size()))
      ADD_FAILURE() << file.toStdString() << ": outside: " << c;
    for (const std::string& c : pictures::TextsWiderThanTheirControl(pm))
      ADD_FAILURE() << file.toStdString() << ": text cut: " << c;
    return image;
  }

  // The room-correction view's axis labels stand beside the grid lines they name: each
  // level label's middle within a few pixels of its line, each frequency label's too.
  static void ExpectAxisLabelsOnTheirLines(CWindowWnd* w, int percent) {
    auto* view = dynamic_cast<UIEqualizerAc*>(uitest::Find(w, u"equalizer_ac"));
    ASSERT_NE(view, nullptr);
    view->RefreshPlot();
    const RECT plot = view->plotRect();
    const int slack = 2 * percent / 100 + 1;
    int levels = 0, freqs = 0;
    static const struct { const char16_t* text; float db; } kLevels[] = {
        {u"+15", 15}, {u"+10", 10}, {u"+5", 5}, {u"0", 0}, {u"-5", -5}, {u"-10", -10}, {u"-15", -15}};
    static const struct { const char16_t* text; float hz; } kFreqs[] = {
        {u"50", 50}, {u"100", 100}, {u"200", 200}, {u"500", 500}, {u"1k", 1000}, {u"2k", 2000}, {u"5k", 5000},
        {u"10k", 10000}};
    for (CControlUI* c : pictures::VisibleControls(uitest::Manager(w))) {
      const RECT r = c->GetPos();
      for (const auto& l : kLevels)
        if (c->GetText() == l.text && r.right <= plot.left) {
          EXPECT_NEAR((r.top + r.bottom) / 2.0, view->yFromGain(l.db), slack) << wstr::WideToUtf8(l.text);
          ++levels;
        }
      for (const auto& f : kFreqs)
        if (c->GetText() == f.text && r.top >= plot.bottom) {
          EXPECT_NEAR((r.left + r.right) / 2.0, view->xFromFreq(f.hz), slack) << wstr::WideToUtf8(f.text);
          ++freqs;
        }
    }
    EXPECT_EQ(levels, 7);
    EXPECT_EQ(freqs, 8);
  }

  // Opens the dialog once per scale. The hook is set before `launch`, because `launch` blocks in
  // the modal loop until the hook has saved the picture and closed the window. A file is named
  // like "ktv_en_150.png".
  template <class Launch>
  void Picture(const QString& stem, Launch launch, const std::function<void(CWindowWnd*)>& prepare = {},
               bool checkSize = true) {
    for (const Scale& s : kScales) {
      uitest::AnswerNextModal([&](CWindowWnd* w) {
        // Calling an empty std::function would throw, and `prepare` is empty by default.
        if (prepare) prepare(w);
        Save(w, s, QStringLiteral("%1_%2_%3.png").arg(stem, Lang()).arg(s.percent), checkSize);
        w->Close(0);
      });
      launch();
    }
  }
};

TEST_P(DialogPictures, ValueDialogsAndTheCheckBoxMessage) {
  DspProfile& p = manager_->currentProfile;
  p.inputSource = 5;
  p.inputThreshold = -48;
  for (int i = 0; i < 4; ++i) sim::SetInputNoise(i, -80.0f + 9.5f * i);
  Picture(
      QStringLiteral("noise_threshold"), [&] { ShowNoiseThresholdWnd(nullptr, manager_.get()); },
      [&](CWindowWnd* w) { PumpUntil([&] { return uitest::Text(w, u"noise_3") != u""; }); });
  p.powerOffDelay = 350;
  Picture(QStringLiteral("poweroff_delay"), [&] { ShowPowerOffDelayWnd(nullptr, manager_.get()); });
  p.ktvEchoDelay = 120;
  p.ktvHowling = 1;
  Picture(QStringLiteral("ktv"), [&] { ShowKtvWnd(nullptr, manager_.get()); });
  Picture(QStringLiteral("checkbox_msg"), [&] {
    ShowMsgCheckBoxWnd(nullptr, u"${tips}", u"${irc_apply_tips}", u"${irc_keep}", u"${irc_discard}");
  });
}

TEST_P(DialogPictures, MixerForTwoAndFourInputs) {
  DspProfile& p = manager_->currentProfile;
  for (int o = 0; o < 6; ++o) {
    p.inputs[5][o] = 1 << (o % 4);
    p.inputs[2][o] = o % 2 ? 0b10 : 0b01;
  }
  // Output 1 has just bit 1 set for source 5 (1 << 1), so this phase falls on a cell that is in
  // use.
  p.mixPhases[5][1][1] = 1;
  for (int source : {5, 2}) {
    Picture(
        QStringLiteral("mixer_source%1").arg(source), [&] { ShowMixerWnd(nullptr, source, manager_.get()); }, {},
        false);
  }
}

TEST_P(DialogPictures, RoomCorrectionMidRun) {
  // The poller goes at the window's pace, so that no status of the run is passed over.
  CAutoCalWnd::SetPollPacedByWindow(true);
  struct Unpaced {
    ~Unpaced() { CAutoCalWnd::SetPollPacedByWindow(false); }
  } unpaced;
  const SpeakerCode codes[6] = {12, 6, 18, 15, 22, 23};
  for (int c = 0; c < 6; ++c) manager_->currentProfile.outputs[c] = codes[c];
  Picture(QStringLiteral("auto_cal_idle"), [&] { ShowAutoCalWnd(nullptr, manager_.get()); });
  for (const Scale& s : kScales) {
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      auto* d = dynamic_cast<CAutoCalWnd*>(w);
      UiDriver::Click(uitest::Find(w, u"start_auto_cal"));
      // Two outputs measured and corrected, the run still going.
      PumpUntil([&] { return d->BandGain(1, 10) != 0.0f; });
      const QImage image = Save(w, s, QStringLiteral("auto_cal_running_%1_%2.png").arg(Lang()).arg(s.percent));
      ExpectAxisLabelsOnTheirLines(w, s.percent);
      // The two corrected outputs' curves in the hues of their channel boxes (and of
      // the main curve's outputs); no distance has come, so no distance row.
      const QRect plot = pictures::Q(uitest::Find(w, u"equalizer_ac")->GetPos());
      for (int c = 0; c < 2; ++c) {
        auto* box = dynamic_cast<CLabelUI*>(uitest::Find(w, fmt16::FormatW(u"ch_checkbox_%d", c).c_str()));
        ASSERT_NE(box, nullptr);
        EXPECT_GE(pictures::CountNear(image, plot, pictures::Rgb(box->GetTextColor()), 16), 40) << "channel " << c;
      }
      EXPECT_FALSE(uitest::Visible(w, u"irc_distance_row"));
      UiDriver::Click(uitest::Find(w, u"start_auto_cal"));  // stop
      UiDriver::Click(uitest::Find(w, u"closebtn"));
    });
    ShowAutoCalWnd(nullptr, manager_.get());
  }
}

// The names go by position, so the order of the values matters; a third language needs its own
// name, as gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(BothLanguages, DialogPictures, ::testing::Values(u"en", u"cn_zh"),
                         [](const auto& info) { return info.index == 0 ? std::string("English") : std::string("Chinese"); });

}  // namespace
