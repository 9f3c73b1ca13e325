// Pictures of the bound main window in both languages at 100 and 150 % (and at the
// ends of the DPI ladder, 80 and 300 %), written to
// $ZIVRA_RENDER_DIR (else $TMPDIR, else /tmp) for looking at, with checks that the window
// is painted at its scaled size, with every control inside it and every text inside its
// control.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>

#include "platform/appmsg.h"
#include "platform/format.h"
#include "sim/sim_control.h"
#include "tests/app/picture_checks.h"
#include "tests/app/ui_support.h"
#include "tests/core/main_test_window.h"
#include "tests/support/render.h"
#include "toolkit/testing/ui_driver.h"

namespace {

std::string RenderPath(const std::string& file) {
  return testsupport::RenderFile(QString::fromStdString(file)).toStdString();
}

TEST(MainWindowRender, BothLanguagesAt100And150PercentAfterReadingTheProcessor) {
  uitest::SetUpSkin();
  coretest::InstallMessageBoxHooks();
  sim::Options o;
  o.frame_us = 0;
  sim::Reset(o);
  // A few values worth seeing: a boosted and a cut band, a crossover, a muted output.
  sim::Modify([](sim::Processor& p) {
    auto& ch = p.live.ch;
    ch[0].peq_bypass = 0;
    ch[0].bands[5].gain_int = 24;  // +6 dB
    ch[0].bands[20].gain_int = 13;  // -4.5 dB
    ch[0].bands[20].gain_tenths = 5;
    ch[0].hp = sim::Filter{2, 80, 2};
    ch[2].mute = 1;
  });
  struct Case {
    const char16_t* lang;
    int dpi;
    const char* file;
  } cases[] = {{u"en", 96, "main_en_100.png"},
               {u"cn_zh", 96, "main_cn_100.png"},
               {u"en", 144, "main_en_150.png"},
               {u"cn_zh", 144, "main_cn_150.png"},
               // The ends of the DPI ladder.
               {u"en", 77, "main_en_80.png"},
               {u"cn_zh", 288, "main_cn_300.png"}};
  for (const auto& c : cases) {
    LanguageTexts::Instance().SetLanguage(c.lang);
    coretest::MainTestWindow wnd;
    wnd.Open(c.dpi);
    wnd.manager.ConnectDevice(false);
    testsupport::PumpUntil([&] { return wnd.Count(WM_CLOSE_LOADING) > 0; });
    coretest::PumpIdle();
    const QImage img = uitest::Render(&wnd);
    const int scale = c.dpi * 100 / 96;
    EXPECT_EQ(img.width(), 1230 * scale / 100) << c.file;
    EXPECT_EQ(img.height(), 650 * scale / 100) << c.file;
    for (const std::string& o : pictures::ControlsOutside(uitest::Manager(&wnd), img.size()))
      ADD_FAILURE() << c.file << ": outside: " << o;
    for (const std::string& t : pictures::TextsWiderThanTheirControl(uitest::Manager(&wnd)))
      ADD_FAILURE() << c.file << ": text cut: " << t;
    EXPECT_TRUE(DuiLib::driver::UiDriver::RenderToPng(&wnd, RenderPath(c.file)));
    wnd.Close();
  }
  LanguageTexts::Instance().SetLanguage(u"en");
}

}  // namespace
