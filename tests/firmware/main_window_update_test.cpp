// Both updates through the main window, the equaliser manager and the processor's own
// restarts: the forced update of a processor on firmware 15.0, carried on by the plug
// events after each restart, and the manual update that the boot-mode answer opens and
// the next connection closes.
#include <cstdlib>

#include "app/main_wnd.h"
#include "firmware/force_update_wnd.h"
#include "firmware/update_fw_wnd.h"
#include "tests/app/main_wnd_support.h"
#include "tests/firmware/fw_test_support.h"

using namespace DuiLib;
using mwtest::Connected;
using testsupport::PumpUntil;

namespace {

std::u16string Lang(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

class MainWindowUpdate : public mwtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    saved_ = fw::DefaultEngineSettings();
    fw::DefaultEngineSettings().rebootWaitMs = 50;
    fw::DefaultEngineSettings().reopenRetryMs = 20;
    // As patient as the product (about 13 s) for a processor that is slow to come back on
    // a loaded machine; the attempts end as soon as it is back.
    fw::DefaultEngineSettings().reopenAttempts = 650;
    // Restarts take a while, as a processor's do, so each one is seen as removal and arrival.
    sim::Options o = mwtest::FastSim();
    o.reboot_ms = 30;
    o.major = 15;
    o.minor = 0;
    sim::Reset(o);
    sim::SetVersionAfterUpgrade(15, 1);
    setenv("TMPDIR", tmp_.dir().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    MainWindowTest::TearDown();
    fw::DefaultEngineSettings() = saved_;
  }
  fw::EngineSettings saved_;
  fwtest::TempFolder tmp_;
};

TEST_F(MainWindowUpdate, ForcedUpdateFrom15_0CarriedOnByThePlugEvents) {
  std::u16string question;
  std::vector<std::u16string> seen;
  bool dialogDone = false;
  uitest::AnswerNextModal([&](CWindowWnd* box) {
    question = uitest::Text(box, u"MessageText");
    uitest::Click(box, u"confirm_btn");
  });
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"check_box_facotry");
    uitest::Click(w, u"update_btn");
    PumpUntil([&] {
      const std::u16string t = uitest::Text(w, u"update_tips");
      if (seen.empty() || seen.back() != t) seen.push_back(t);
      return t == Lang(u"${update_finish}") || t == Lang(u"${update_fail}") || t == Lang(u"${load_fw_fail}");
    });
    EXPECT_TRUE(wnd_->Manager().forceUpdateRunning.load());
    dialogDone = true;
    uitest::Click(w, u"closebtn");
  });
  sim::Modify([](sim::Processor& p) { p.live.main_volume_db = -20; });
  wnd_ = Open(false);
  PumpUntil([&] { return dialogDone; });
  // Closing the finished dialog reads every value again.
  PumpUntil([&] { return Connected(wnd_) && wnd_->Manager().currentProfile.slaveVersion == 1; });
  EXPECT_FALSE(wnd_->Manager().forceUpdateRunning.load());
  EXPECT_NE(question.find(u"v15.0"), std::u16string::npos);
  auto saw = [&](const char16_t* key) { return std::find(seen.begin(), seen.end(), Lang(key)) != seen.end(); };
  EXPECT_TRUE(saw(u"${update_factory_reboot}"));
  EXPECT_EQ(seen.back(), Lang(u"${update_finish}"));
  EXPECT_TRUE(sim::Image(sim::ImageKind::kMcu).complete);
  EXPECT_EQ(sim::Image(sim::ImageKind::kMcu).body.size(), (73509u - 14 + 31) / 32 * 32);
  EXPECT_EQ(sim::Image(sim::ImageKind::kFlash).body.size(), 92750u - 14);
  EXPECT_NE(sim::LiveSettings().main_volume_db, -20);  // the factory reset
  EXPECT_EQ(wnd_->Manager().cmdChannel.sys_upg_status.load(), UPG_IDLE);
  EXPECT_EQ(wnd_->Manager().cmdChannel.mQueueEnabled.load(), 1);
}

TEST_F(MainWindowUpdate, ManualUpdateFromBootModeIsClosedByTheNextConnection) {
  sim::SetBootMode(true);
  const auto file = fwimage::TestImage(14 + 2000, 1, 19, 8);
  const auto image = tmp_.Write("ZIVRA_QN2751_MCU_UPG.bin", file);
  bool closed = false;
  uitest::AnswerNextModal([](CWindowWnd* box) { uitest::Click(box, u"confirm_btn"); });
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    driver::UiDriver::OnNextFileDialog([&](const FileDialogOptions&) { return std::optional<CDuiString>(image); });
    uitest::Click(w, u"file_btn");
    // The restart after the transfer is a removal first: its notice is answered.
    uitest::AnswerNextModal([](CWindowWnd* box) { uitest::Click(box, u"confirm_btn"); });
    uitest::Click(w, u"update_btn");
    const HWND h = w->GetHWND();
    // The processor restarts into its new firmware; the manager connects and closes us.
    PumpUntil([&] { return !::IsWindow(h); });
    closed = true;
  });
  wnd_ = Open(false);
  PumpUntil([&] { return closed; });
  PumpUntil([&] { return Connected(wnd_); });
  EXPECT_EQ(fw::UpdateFwWndInstance(), nullptr);
  fwimage::Bytes body = fwtest::BodyOf(file);
  body.resize((body.size() + 31) / 32 * 32, 0);
  EXPECT_EQ(sim::Image(sim::ImageKind::kMcu).body, body);
  EXPECT_EQ(wnd_->Manager().cmdChannel.mAppRunning.load(), 1);
}

}  // namespace
