// Renders both update windows in the middle of a transfer, in both languages at 100 and
// 150 %, to PNG files (in the test's build folder, "renders/") for looking at, and checks
// what each shows: the scaled layout size, every control inside the window, every text
// inside its control, and the progress bar filled in the accent up to the half the
// transfer has reached and empty beyond it.
#include <QDir>

#include "firmware/force_update_wnd.h"
#include "firmware/update_fw_wnd.h"
#include "firmware/update_texts.h"
#include "tests/app/picture_checks.h"
#include "tests/firmware/ui_fixture.h"
#include "tests/support/render.h"

using namespace DuiLib;
using testsupport::PumpUntil;

namespace {

// Holds each update window at a known point of a transfer and renders it there. The fixture
// connects to the processor in boot mode, and a silence fault on a chosen block then stops the
// progress at 50 %. RenderEach goes through kScales, checks the pixel size and saves one PNG per
// language and scale. The modal answer must be queued before the window is shown, because the show
// call returns only after the window has closed.
struct Scale {
  int dpi, percent;
};
const Scale kScales[] = {{96, 100}, {144, 150}};

class RenderUpdate : public fwtest::UpdateWindows, public ::testing::WithParamInterface<const char16_t*> {
 protected:
  void SetUp() override {
    UpdateWindows::SetUp();
    LanguageTexts::Instance().SetLanguage(GetParam());
    sim::SetBootMode(true);
    Connect();
    // The block after a third of the image gets no answer, so the transfer waits there.
    fw::DefaultEngineSettings().silentReadsLimit = 1000000;
    fw::DefaultEngineSettings().readTimeoutMs = 20;
  }
  void HoldAtBlock(int block) {
    sim::Fault f;
    f.kind = sim::FaultKind::kSilence;
    f.match = sim::FaultMatch::kUpgradeBlock;
    f.skip = block;
    sim::AddFault(f);
  }
  // A bar at 50 %: the accent fills its first half and not its second. Each probe is a
  // column across the bar, away from both ends (where the fill's rounded ends are drawn),
  // that must show the accent over at least half the bar's height, or not at all.
  static void ExpectHalfFilled(const QImage& image, CControlUI* bar) {
    ASSERT_NE(bar, nullptr);
    const RECT r = bar->GetPos();
    const int w = r.right - r.left, h = r.bottom - r.top;
    const QRgb accent = qRgb(0x19, 0xb3, 0xc7);
    for (int pct : {10, 25, 40}) {
      const QRect column(r.left + w * pct / 100, r.top, 1, h);
      EXPECT_GE(pictures::CountNear(image, column, accent, 12), h / 2) << "fill at " << pct << " %";
    }
    for (int pct : {60, 75, 90}) {
      const QRect column(r.left + w * pct / 100, r.top, 1, h);
      EXPECT_EQ(pictures::CountNear(image, column, accent, 60), 0) << "empty at " << pct << " %";
    }
  }

  void RenderEach(CWindowWnd* w, const QString& stem, const std::vector<const char16_t*>& halfBars) {
    for (const Scale& s : kScales) {
      const QImage image =
          testsupport::RenderScaled(w, s.dpi, s.percent, QStringLiteral("%1_%2_%3.png").arg(stem, Lang()).arg(s.percent));
      ASSERT_FALSE(image.isNull());
      CPaintManagerUI* pm = uitest::Manager(w);
      for (const std::string& c : pictures::ControlsOutside(pm, image.size())) ADD_FAILURE() << "outside: " << c;
      for (const std::string& c : pictures::ControlsOutsideTheirParent(pm)) ADD_FAILURE() << "cut by its parent: " << c;
      for (const std::string& c : pictures::TextsWiderThanTheirControl(pm)) ADD_FAILURE() << "text cut: " << c;
      for (const char16_t* bar : halfBars) ExpectHalfFilled(image, uitest::Find(w, bar));
    }
  }
  QString Lang() const { return GetParam() == std::u16string(u"en") ? QStringLiteral("en") : QStringLiteral("cn"); }
};

TEST_P(RenderUpdate, ManualWindowMidTransfer) {
  HoldAtBlock(4);
  // The window shows the image's whole path: a folder of a fixed length keeps that text
  // as wide as the picture's checks expect, whatever TMPDIR the run was given.
  const fwtest::TempFolder folder("/tmp");
  const auto image = folder.Write("ZIVRA_QN2751_FLASH_UPG.bin", fwimage::TestImage(14 + 500, 2, 19, 1));
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"update_btn");
    ASSERT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips") == u"50%"; }));
    RenderEach(w, QStringLiteral("update_fw"), {u"progress"});
    // The user's close waits for the transfer; the program's own close stops it.
    w->Close(0);
  });
  ShowUpdateFwWnd(nullptr, ch_.get(), image.c_str());
}

TEST_P(RenderUpdate, ForcedUpdateWindowMidTransfer) {
  HoldAtBlock(9);
  const auto mcu = tmp_.Write("MCU_UPG.bin", fwimage::TestImage(14 + 640, 1, 19, 1));
  const auto flash = tmp_.Write("FLASH_UPG.bin", fwimage::TestImage(14 + 640, 2, 19, 1));
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"check_box_facotry");
    uitest::Click(w, u"update_btn");
    const std::u16string at50 = fw::FormatIntText(u"${update_progress_mcu}", {50});
    ASSERT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips") == at50; }));
    RenderEach(w, QStringLiteral("force_update"), {u"mcu_progress"});
    // The user's close waits for the transfer; the program's own close stops it.
    w->Close(0);
  });
  ShowForceUpdateWnd(nullptr, ch_.get(), mcu.c_str(), flash.c_str());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RenderUpdate, ::testing::Values(u"en", u"cn_zh"),
                         [](const auto& info) { return info.index == 0 ? std::string("English") : std::string("Chinese"); });

}  // namespace
