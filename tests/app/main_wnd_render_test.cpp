// Renders the main window connected and disconnected, in English and Chinese, at 100 and
// 150 %, to PNG files (in the test's build folder, "renders/") for looking at, and checks
// what each picture shows: the layout's scaled size, every control inside the window,
// every text inside its control, and each shown output's curve in the hue of its
// selector.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "tests/app/main_wnd_support.h"
#include "tests/app/picture_checks.h"
#include "tests/support/render.h"

using namespace DuiLib;

namespace {

// Screens are configured during static initialisation, because the offscreen platform reads them
// before the application starts. Each Shot then drives one run: the simulated processor is
// prepared first, the window opens against it, and language and DPI are switched on the open
// window before it is drawn and saved.
const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

struct Shot {
  const char16_t* lang;
  // The two must agree, as 144 / 96 = 150 %; only dpi reaches the window, percent gives the
  // expected size and file name.
  int dpi, percent;
  bool connected;
};

// The band at which each output's curve peaks (output 0 is the current one).
const int kPeakBand[6] = {8, 4, 12, 16, 2, 3};

class MainWindowRenders : public mwtest::MainWindowTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(MainWindowRenders, WindowAtItsScaleInItsLanguage) {
  ASSERT_TRUE(kScreens);
  const Shot s = GetParam();
  if (!s.connected) {
    sim::Options o = mwtest::FastSim();
    o.unplugged = true;
    sim::Reset(o);
  } else {
    sim::Modify([](sim::Processor& p) {
      p.live.ch[0].peq_bypass = 0;
      p.live.ch[0].bands[8].gain_int = 24;  // +6 dB at 125 Hz
      p.live.ch[0].bands[20].gain_int = 14;  // -4 dB at 2 kHz
      // Each other output peaks by +9 dB at a band of its own.
      for (int o = 1; o < 6; ++o) {
        p.live.ch[o].peq_bypass = 0;
        p.live.ch[o].bands[kPeakBand[o]].gain_int = 27;
      }
    });
  }
  wnd_ = Open(s.connected);
  LanguageTexts::Instance().SetLanguage(s.lang);
  CPaintManagerUI* pm = uitest::Manager(wnd_);
  if (s.dpi != 96) pm->SetDPI(s.dpi);
  mwtest::PumpFor(20);
  EXPECT_EQ(wnd_->Manager().mBtnConnect->IsSelected(), s.connected);
  const QImage image = uitest::Render(wnd_);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 1230 * s.percent / 100);
  EXPECT_EQ(image.height(), 650 * s.percent / 100);
  for (const std::string& c : pictures::ControlsOutside(pm, image.size())) ADD_FAILURE() << "outside: " << c;
  for (const std::string& c : pictures::TextsWiderThanTheirControl(pm)) ADD_FAILURE() << "text cut: " << c;
  if (s.connected) {
    // Every other output's curve shown: each in its selector's hue, above the 0 dB line
    // at the band where it peaks; the current one in the accent.
    for (int o = 1; o < 6; ++o) {
      ASSERT_TRUE(uitest::Click(wnd_, fmt16::FormatW(u"ch_show_%d", o).c_str()));
      mwtest::PumpFor(5);
    }
    mwtest::PumpFor(20);
    const QImage shown = uitest::Render(wnd_);
    shown.save(testsupport::RenderFile(QStringLiteral("main_%1_curves_%2.png").arg(QString::fromUtf16(s.lang)).arg(s.percent)));
    auto* curve = static_cast<UIEqualizer*>(pm->FindControl(u"equalizer"));
    ASSERT_NE(curve, nullptr);
    const RECT plot = curve->plotRect();
    const int y0 = static_cast<int>(curve->zeroLine());
    static const int kFreqs[31] = {20,   25,   31,   40,   50,   63,   80,    100,   125,   160,   200,
                                   250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000,  2500,
                                   3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    for (int o = 0; o < 6; ++o) {
      SCOPED_TRACE("output " + std::to_string(o + 1));
      const QRgb hue = o == 0 ? qRgb(0x19, 0xb3, 0xc7)
                              : pictures::Rgb(pm->FindControl(fmt16::FormatW(u"ch_show_%d", o))->GetBkColor());
      const int x = curve->xFromFreq(static_cast<float>(kFreqs[kPeakBand[o]]));
      // The current curve's peak lies under its band's point: it is probed on its flank.
      const int dx = o == 0 ? 6 * s.percent / 100 : 0;
      const QRect column(x + dx - 2, plot.top + 1, 5, y0 - 3 - plot.top);
      EXPECT_GE(pictures::CountNear(shown, column, hue, 40), 3);
    }
  }
  const QString name = QStringLiteral("main_%1_%2_%3.png")
                           .arg(QString::fromUtf16(s.lang))
                           .arg(s.connected ? QStringLiteral("connected") : QStringLiteral("disconnected"))
                           .arg(s.percent);
  EXPECT_TRUE(image.save(testsupport::RenderFile(name)));
}

INSTANTIATE_TEST_SUITE_P(Shots, MainWindowRenders,
                         ::testing::Values(Shot{u"en", 96, 100, true}, Shot{u"en", 96, 100, false},
                                           Shot{u"en", 144, 150, true}, Shot{u"en", 144, 150, false},
                                           Shot{u"cn_zh", 96, 100, true}, Shot{u"cn_zh", 96, 100, false},
                                           Shot{u"cn_zh", 144, 150, true}, Shot{u"cn_zh", 144, 150, false}));

}  // namespace
