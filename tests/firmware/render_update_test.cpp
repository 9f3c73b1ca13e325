// Renders both update windows in the middle of a transfer, in both languages at 100 and
// 150 %, to PNG files (in the test's build folder, "renders/") for looking at, and checks
// that each takes its scaled layout size.
#include <QDir>

#include "firmware/force_update_wnd.h"
#include "firmware/update_fw_wnd.h"
#include "firmware/update_texts.h"
#include "tests/firmware/ui_fixture.h"

using namespace DuiLib;
using fwtest::WaitFor;

namespace {

struct Scale {
  int dpi, percent;
};
const Scale kScales[] = {{96, 100}, {144, 150}};

QString OutDir() {
  const QString dir = QStringLiteral(ZIVRA_RENDER_DIR);
  QDir().mkpath(dir);
  return dir;
}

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
  void RenderEach(CWindowWnd* w, const QString& stem) {
    for (const Scale& s : kScales) {
      CPaintManagerUI* pm = uitest::Manager(w);
      pm->SetDPI(s.dpi);
      QCoreApplication::processEvents();
      const SIZE layout = pm->GetInitSize();
      const QImage image = uitest::Render(w);
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.width(), layout.cx * s.percent / 100);
      EXPECT_EQ(image.height(), layout.cy * s.percent / 100);
      image.save(OutDir() + QStringLiteral("/%1_%2_%3.png").arg(stem, Lang()).arg(s.percent));
    }
  }
  QString Lang() const { return GetParam() == std::u16string(u"en") ? QStringLiteral("en") : QStringLiteral("cn"); }
};

TEST_P(RenderUpdate, ManualWindowMidTransfer) {
  HoldAtBlock(4);
  const auto image = tmp_.Write("ZIVRA_QN2751_FLASH_UPG.bin", fwimage::TestImage(14 + 500, 2, 19, 1));
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"update_btn");
    ASSERT_TRUE(WaitFor([&] { return uitest::Text(w, u"update_tips") == u"50%"; }));
    RenderEach(w, QStringLiteral("update_fw"));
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
    ASSERT_TRUE(WaitFor([&] { return uitest::Text(w, u"update_tips") == at50; }));
    RenderEach(w, QStringLiteral("force_update"));
    // The user's close waits for the transfer; the program's own close stops it.
    w->Close(0);
  });
  ShowForceUpdateWnd(nullptr, ch_.get(), mcu.c_str(), flash.c_str());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RenderUpdate, ::testing::Values(u"en", u"cn_zh"),
                         [](const auto& info) { return info.index == 0 ? std::string("English") : std::string("Chinese"); });

}  // namespace
