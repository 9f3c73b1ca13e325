// Renders the main window connected and disconnected, in English and Chinese, at 100 and
// 150 %, to PNG files (in the test's build folder, "renders/") for looking at, and checks
// that each picture has the layout's scaled size.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "tests/app/main_wnd_support.h"
#include "tests/support/render.h"

using namespace DuiLib;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

struct Shot {
  const char16_t* lang;
  int dpi, percent;
  bool connected;
};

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
