// Both updates through the main window, the equaliser manager and the processor's own
// restarts: the forced update of a processor on firmware 15.0, carried on by the plug
// events after each restart, and the manual update that the boot-mode answer opens and
// the next connection closes.
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/main_wnd.h"
#include "firmware/force_update_wnd.h"
#include "firmware/update_fw_wnd.h"
#include "tests/app/main_wnd_support.h"
#include "tests/firmware/fw_test_support.h"
#include "tests/firmware/ui_fixture.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;
using mwtest::Connected;
using testsupport::PumpUntil;

namespace {

std::u16string Lang(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

// Bounded waits: a broken run fails instead of hanging.
bool Within(const std::function<bool()>& pred) { return PumpUntil(pred); }

// The user mutes or unmutes output 4 in the main window; true when the processor then
// holds that value (read back from it).
bool AnEditReachesTheProcessor(CMainWnd* w) {
  const int before = sim::LiveSettings().ch[3].mute;
  UiDriver::Click(uitest::Find(w, u"ch_mute_3"));
  return Within([&] { return sim::LiveSettings().ch[3].mute != before; });
}

// Answers a message box with its confirm button and keeps its text.
std::function<void(CWindowWnd*)> Confirm(std::u16string* text) {
  return [text](CWindowWnd* box) {
    if (text) *text = uitest::Text(box, u"MessageText");
    uitest::Click(box, u"confirm_btn");
  };
}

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
    {
      // Every text the window shows, also one that the next message replaces at once.
      auto note = [&] {
        const std::u16string t = uitest::Text(w, u"update_tips");
        if (seen.empty() || seen.back() != t) seen.push_back(t);
      };
      testsupport::EachEvent watch(note);
      uitest::Click(w, u"update_btn");
      PumpUntil([&] {
        note();
        const std::u16string t = seen.back();
        return t == Lang(u"${update_finish}") || t == Lang(u"${update_fail}") || t == Lang(u"${load_fw_fail}");
      });
    }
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
    uitest::Click(w, u"update_btn");
    const HWND h = w->GetHWND();
    // The processor restarts into its new firmware; the manager connects and closes us.
    PumpUntil([&] { return !::IsWindow(h); });
    closed = true;
  });
  fwtest::LogCapture log;
  wnd_ = Open(false);
  PumpUntil([&] { return closed; });
  PumpUntil([&] { return Connected(wnd_); });
  // The processor's restart with its new firmware is no loss: no removal notice.
  const std::string text = log.Finish();
  EXPECT_NE(text.find("DevicePlugOut: the restart after the update\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("DisconnectMsgThread start!"), std::string::npos);
  EXPECT_EQ(::FindWindow({}, u"MsgWnd"), nullptr);
  EXPECT_TRUE(AnEditReachesTheProcessor(wnd_));
  EXPECT_EQ(fw::UpdateFwWndInstance(), nullptr);
  fwimage::Bytes body = fwtest::BodyOf(file);
  body.resize((body.size() + 31) / 32 * 32, 0);
  EXPECT_EQ(sim::Image(sim::ImageKind::kMcu).body, body);
  EXPECT_EQ(wnd_->Manager().cmdChannel.mAppRunning.load(), 1);
}

// The processor drops off the bus while blocks are sent from its boot loader, and is
// plugged back: the link ends as any unplug does, the update window blames neither the
// file nor the transfer, and the arrival connects, meets the boot loader again and lets
// the update run to its end (the user's close refused meanwhile), after which the
// window edits the processor.
TEST_F(MainWindowUpdate, ProcessorLostMidTransferEndsTheLinkAndTheNextArrivalReadsAll) {
  sim::SetBootMode(true);
  const auto file = fwimage::TestImage(14 + 2000, 1, 19, 8);
  const auto image = tmp_.Write("ZIVRA_QN2751_MCU_UPG.bin", file);
  sim::Fault vanish;
  vanish.kind = sim::FaultKind::kVanish;
  vanish.match = sim::FaultMatch::kUpgradeBlock;
  vanish.skip = 10;
  sim::AddFault(vanish);

  std::u16string notice, bootNotice, lostTips, button;
  bool lostSeen = false, done = false, closeRefused = false;
  uitest::AnswerNextModal(Confirm(nullptr));  // the boot loader's notice at start-up
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::OnNextFileDialog([&](const FileDialogOptions&) { return std::optional<CDuiString>(image); });
    uitest::Click(w, u"file_btn");
    uitest::AnswerNextModal(Confirm(&notice));  // "${device_plugout}"
    uitest::Click(w, u"update_btn");
    EXPECT_TRUE(Within([&] { return uitest::Text(w, u"update_tips") == Lang(u"${device_plugout}"); }));
    lostTips = uitest::Text(w, u"update_tips");
    EXPECT_TRUE(Within([&] { return !notice.empty(); }));
    EXPECT_TRUE(uitest::Find(w, u"update_btn")->IsEnabled());
    EXPECT_FALSE(wnd_->Manager().cmdChannel.IsConnected());
    button = uitest::Text(wnd_, u"btnConnect");
    EXPECT_EQ(wnd_->Manager().cmdChannel.sys_upg_status.load(), UPG_IDLE);
    lostSeen = true;
    // Plugged back: the arrival connects (closing this window) and meets the boot loader.
    sim::ClearFaults();
    uitest::AnswerNextModal(Confirm(&bootNotice));
    uitest::AnswerNextModal([&](CWindowWnd* again) {
      sim::Fault late;
      late.kind = sim::FaultKind::kLateReply;
      late.match = sim::FaultMatch::kUpgradeBlock;
      late.skip = 20;
      late.param_ms = 300;
      sim::AddFault(late);
      UiDriver::OnNextFileDialog([&](const FileDialogOptions&) { return std::optional<CDuiString>(image); });
      uitest::Click(again, u"file_btn");
      uitest::Click(again, u"update_btn");
      const HWND h = again->GetHWND();
      EXPECT_TRUE(Within([&] { return uitest::Text(again, u"update_tips").find(u"%") != std::u16string::npos; }));
      // The system menu's close and Alt+F4 while blocks are sent change nothing.
      again->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      UiDriver::Key(again, VK_F4, false, true);
      UiDriver::Pump();
      closeRefused = ::IsWindow(h) && dynamic_cast<CUpdateFwWnd*>(again)->WorkerRunning();
      // The processor restarts with its new firmware; the manager connects and closes us.
      EXPECT_TRUE(Within([&] { return !::IsWindow(h); }));
      done = true;
    });
    sim::Plug();
    const HWND h = w->GetHWND();
    EXPECT_TRUE(Within([&] { return !::IsWindow(h); }));
  });
  wnd_ = Open(false);
  ASSERT_TRUE(Within([&] { return done; }));
  ASSERT_TRUE(Within([&] { return Connected(wnd_); }));
  EXPECT_TRUE(lostSeen);
  EXPECT_EQ(notice, Lang(u"${device_plugout}"));
  EXPECT_EQ(lostTips, Lang(u"${device_plugout}"));
  EXPECT_EQ(button, Lang(u"${btn_disconnected}"));
  EXPECT_EQ(bootNotice, Lang(u"${device_status_unnormal}"));
  EXPECT_TRUE(closeRefused);
  fwimage::Bytes body = fwtest::BodyOf(file);
  body.resize((body.size() + 31) / 32 * 32, 0);
  EXPECT_EQ(sim::Image(sim::ImageKind::kMcu).body, body);
  EXPECT_TRUE(sim::Image(sim::ImageKind::kMcu).complete);
  EXPECT_EQ(wnd_->Manager().cmdChannel.mAppRunning.load(), 1);
  EXPECT_TRUE(AnEditReachesTheProcessor(wnd_));
}

// Unplugged while the forced update waits for the processor to come back from its
// restart into the boot loader: the engine gives up, the main window shows the
// disconnected state and the notice, the update window says the processor was lost;
// plugged back, the processor left in its loader is met by the boot-mode path.
TEST_F(MainWindowUpdate, UnpluggedDuringTheRestartWaitShowsTheLossAndTheLoaderIsMetOnReturn) {
  fw::DefaultEngineSettings().rebootWaitMs = 50;
  fw::DefaultEngineSettings().reopenAttempts = 5;
  sim::SetRebootMillis(60 * 1000);  // comes back only when plugged in again
  std::u16string notice, tips, button, bootNotice;
  bool lost = false, manualDone = false;
  uitest::AnswerNextModal(Confirm(nullptr));  // the forced update's question
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"update_btn");
    // The processor leaves the bus for its loader; the cable is pulled meanwhile.
    EXPECT_TRUE(Within([] { return !sim::IsPresent(); }));
    uitest::AnswerNextModal(Confirm(&notice));
    sim::Unplug();
    EXPECT_TRUE(Within([&] { return uitest::Text(w, u"update_tips") == Lang(u"${device_plugout}"); }));
    tips = uitest::Text(w, u"update_tips");
    EXPECT_TRUE(Within([&] { return !notice.empty(); }));
    button = uitest::Text(wnd_, u"btnConnect");
    EXPECT_FALSE(wnd_->Manager().cmdChannel.IsConnected());
    EXPECT_TRUE(uitest::Find(w, u"update_btn")->IsEnabled());
    lost = true;
    // Back: the boot loader answers, and the manual update takes the processor to its
    // application again.
    sim::SetRebootMillis(30);
    const auto mcu = tmp_.Write("ZIVRA_QN2751_MCU_UPG.bin", fwimage::TestImage(14 + 640, 1, 19, 8));
    uitest::AnswerNextModal(Confirm(&bootNotice));
    uitest::AnswerNextModal([&](CWindowWnd* manual) {
      UiDriver::OnNextFileDialog([&](const FileDialogOptions&) { return std::optional<CDuiString>(mcu); });
      uitest::Click(manual, u"file_btn");
      uitest::Click(manual, u"update_btn");
      const HWND h = manual->GetHWND();
      EXPECT_TRUE(Within([&] { return !::IsWindow(h); }));
      manualDone = true;
    });
    sim::Plug();
    EXPECT_TRUE(Within([&] { return manualDone && Connected(wnd_); }));
    uitest::Click(w, u"closebtn");
  });
  wnd_ = Open(false);
  ASSERT_TRUE(Within([&] { return lost && manualDone && Connected(wnd_); }));
  EXPECT_EQ(notice, Lang(u"${device_plugout}"));
  EXPECT_EQ(tips, Lang(u"${device_plugout}"));
  EXPECT_EQ(button, Lang(u"${btn_disconnected}"));
  EXPECT_EQ(bootNotice, Lang(u"${device_status_unnormal}"));
  EXPECT_TRUE(sim::Image(sim::ImageKind::kMcu).complete);
  EXPECT_TRUE(AnEditReachesTheProcessor(wnd_));
}

// A transfer refused by the boot loader leaves the processor there: the main window
// stays in the boot-mode state, with nothing queued for the processor.
TEST_F(MainWindowUpdate, ARefusedTransferLeavesTheWindowAsTheProcessorIs) {
  sim::SetBootMode(true);
  sim::AddFault(sim::RefuseUpgradeStart());
  const auto image = tmp_.Write("ZIVRA_QN2751_MCU_UPG.bin", fwimage::TestImage(14 + 200, 1, 19, 8));
  std::u16string tips, button;
  int queue = -1;
  uitest::AnswerNextModal(Confirm(nullptr));
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::OnNextFileDialog([&](const FileDialogOptions&) { return std::optional<CDuiString>(image); });
    uitest::Click(w, u"file_btn");
    uitest::Click(w, u"update_btn");
    EXPECT_TRUE(Within([&] { return uitest::Text(w, u"update_tips") == Lang(u"${load_fw_fail}"); }));
    tips = uitest::Text(w, u"update_tips");
    button = uitest::Text(wnd_, u"btnConnect");
    queue = wnd_->Manager().cmdChannel.mQueueEnabled.load();
    uitest::Click(w, u"cancel_btn");
  });
  wnd_ = Open(false);
  ASSERT_TRUE(Within([&] { return queue >= 0; }));
  EXPECT_EQ(tips, Lang(u"${load_fw_fail}"));
  EXPECT_EQ(button, Lang(u"${btn_connecting}"));
  EXPECT_EQ(queue, 0);
  EXPECT_TRUE(wnd_->Manager().cmdChannel.IsConnected());
}

}  // namespace
