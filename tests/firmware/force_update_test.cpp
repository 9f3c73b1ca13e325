// The forced update as the user meets it: the question for firmware 15.0, the built-in
// images written to a private folder, the dialog transferring the MCU program image, the
// DSP flash image after the device came back, the optional factory reset, and the
// failures on the way.
#include <sys/stat.h>

#include <dirent.h>

#include <filesystem>

#include "firmware/builtin_images.h"
#include "firmware/force_update_wnd.h"
#include "platform/appmsg.h"
#include "toolkit/label.h"
#include "tests/firmware/ui_fixture.h"

using namespace DuiLib;
using fwtest::Lang;
using testsupport::PumpUntil;

namespace {

// Counts the names directly inside a folder without descending, so a leftover subfolder counts as
// 1 however many files it holds. A folder that cannot be opened also gives 0, so a result of 0
// means "empty" only for a folder known to exist.
std::size_t EntriesIn(const std::string& dir) {
  std::size_t n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    closedir(d);
  }
  return n;
}

// Points TMPDIR at the test's own folder, so whatever the update writes can be found and counted
// there. A test may set TMPDIR again without undoing it, because TearDown restores the value saved
// in SetUp.
class ForceUpdate : public fwtest::UpdateWindows {
 protected:
  void SetUp() override {
    UpdateWindows::SetUp();
    // The value is copied into a string because setenv may invalidate the pointer getenv returned.
    // An unset and an empty TMPDIR are both saved as "", and TearDown unsets the variable for
    // either.
    oldTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp_.dir().c_str(), 1);
  }
  void TearDown() override {
    if (oldTmp_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", oldTmp_.c_str(), 1);
    UpdateWindows::TearDown();
  }
  std::string oldTmp_;
};

// Runs the whole sequence twice, each time from a freshly reset processor. The modal answers hold
// the checks made while the windows are open; what they capture is checked after the call has
// returned.
TEST_F(ForceUpdate, FromFirmware15_0ThroughBothImagesAndTheFactoryReset) {
  for (const bool factory : {false, true}) {
    SCOPED_TRACE(factory ? "with the factory reset" : "without the factory reset");
    sim::Reset(sim::Options{});
    sim::SetFrameMicros(0);
    sim::SetRebootMillis(10);
    sim::SetVersion(15, 0);
    sim::SetVersionAfterUpgrade(15, 1);
    Connect();
    // A marker for the factory reset: -20 has to survive the pass without it and be gone after the
    // pass with it.
    sim::Modify([](sim::Processor& p) { p.live.main_volume_db = -20; });

    std::u16string question;
    std::vector<std::u16string> statuses;
    int mcuBar = -1, flashBar = -1;
    std::u16string mcuPath, flashPath;
    // The call under test blocks in its modal windows, so both answers are queued before it, in
    // the order the windows open: first the question, then the dialog.
    uitest::AnswerNextModal([&](CWindowWnd* box) {
      question = uitest::Text(box, u"MessageText");
      uitest::Click(box, u"confirm_btn");
    });
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      auto* dlg = dynamic_cast<CForceUpdateWnd*>(w);
      // A failed ASSERT inside a lambda leaves only the lambda; the test body goes on after the
      // modal call.
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(fw::ForceUpdateWndInstance(), dlg);
      EXPECT_TRUE(fw::IsForceUpdateRunning());
      mcuPath = uitest::Text(w, u"mcu_file");
      flashPath = uitest::Text(w, u"flash_file");
      if (factory) uitest::Click(w, u"check_box_facotry");
      auto tips = [&] { return uitest::Text(w, u"update_tips"); };
      // Pumps messages until the status line shows the text of this key; false means it did not
      // appear in time, and the ASSERT around the call then ends the handler.
      auto seen = [&](const char16_t* key) {
        return PumpUntil([&] { return tips() == Lang(key); }) ? (statuses.push_back(Lang(key)), true) : false;
      };
      uitest::Click(w, u"update_btn");
      EXPECT_FALSE(uitest::Find(w, u"update_btn")->IsEnabled());
      EXPECT_FALSE(uitest::Find(w, u"cancel_btn")->IsEnabled());
      EXPECT_FALSE(uitest::Find(w, u"closebtn")->IsEnabled());
      ASSERT_TRUE(seen(u"${update_reboot_mcu}"));
      mcuBar = static_cast<CProgressUI*>(uitest::Find(w, u"mcu_progress"))->GetValue();
      EXPECT_EQ(dlg->Step(), 1);
      // The dialog rests at the reboot text until the device is back. The test plays that part
      // itself: it reconnects first, then tells the dialog to go on with the next image.
      Connect();
      fw::ContinueForceUpdate();
      ASSERT_TRUE(seen(u"${update_reboot_flash}"));
      flashBar = static_cast<CProgressUI*>(uitest::Find(w, u"flash_progress"))->GetValue();
      Connect();
      fw::ContinueForceUpdate();
      if (factory) {
        // Read without pumping, so the text must already be set when ContinueForceUpdate returns.
        // The same holds for the finish text below.
        EXPECT_EQ(tips(), Lang(u"${update_factory}"));
        ASSERT_TRUE(seen(u"${update_factory_reboot}"));
        EXPECT_FALSE(uitest::Find(w, u"update_btn")->IsEnabled());
        Connect();
        fw::ContinueForceUpdate();
      }
      EXPECT_EQ(tips(), Lang(u"${update_finish}"));
      EXPECT_EQ(static_cast<CLabelUI*>(uitest::Find(w, u"update_tips"))->GetTextColor(), 0xFF19B3C7u);
      EXPECT_TRUE(uitest::Find(w, u"closebtn")->IsEnabled());
      EXPECT_EQ(dlg->Step(), 0);
      // Nothing is left to update: the update and cancel buttons make way for one that
      // closes, and it holds the focus.
      EXPECT_FALSE(uitest::Visible(w, u"update_btn"));
      EXPECT_FALSE(uitest::Visible(w, u"cancel_btn"));
      ASSERT_TRUE(uitest::Visible(w, u"finish_btn"));
      EXPECT_EQ(uitest::Text(w, u"finish_btn"), u"OK");
      EXPECT_EQ(uitest::Manager(w)->GetFocus(), uitest::Find(w, u"finish_btn"));
      uitest::Click(w, u"finish_btn");
    });
    // Returns 1 only for the run that reaches the end; the declined, failed and closed runs in the
    // tests below return 0.
    EXPECT_EQ(fw::ForceUpdateFirmware(nullptr, ch_.get(), 15, 0), 1);
    EXPECT_FALSE(fw::IsForceUpdateRunning());
    EXPECT_EQ(fw::ForceUpdateWndInstance(), nullptr);

    EXPECT_NE(question.find(u"v15.0"), std::u16string::npos);
    EXPECT_NE(question.find(u"v15.1"), std::u16string::npos);
    EXPECT_EQ(mcuBar, 100);
    EXPECT_EQ(flashBar, 100);
    // The images went to a private folder under $TMPDIR, readable by the user alone.
    // The window names the files only, not the private folder that holds them.
    EXPECT_EQ(mcuPath, u"MCU_UPG.bin");
    EXPECT_EQ(flashPath, u"FLASH_UPG.bin");
    // The folder's name is known only by its beginning, so it is looked up by that prefix.
    std::string folder;
    for (const auto& e : std::filesystem::directory_iterator(tmp_.dir()))
      if (e.path().filename().string().rfind("zivra-fw-", 0) == 0) folder = e.path().string();
    const std::string mcuFile = folder + "/MCU_UPG.bin", flashFile = folder + "/FLASH_UPG.bin";
    EXPECT_EQ(mcuFile.rfind(tmp_.dir() + "/zivra-fw-", 0), 0u) << mcuFile;
    // 12 is the length of "/MCU_UPG.bin" with its slash, and 14 that of "/FLASH_UPG.bin". Cutting
    // the same 12 characters off further down leaves the folder's own path.
    EXPECT_EQ(mcuFile.substr(mcuFile.size() - 12), "/MCU_UPG.bin");
    EXPECT_EQ(flashFile.substr(flashFile.size() - 14), "/FLASH_UPG.bin");
    struct stat st {};
    ASSERT_EQ(stat(mcuFile.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The exact sizes of the built-in images; replacing an image with one of another length means
    // changing the number here too.
    EXPECT_EQ(st.st_size, 73509);
    ASSERT_EQ(stat(flashFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 92750);
    ASSERT_EQ(stat(mcuFile.substr(0, mcuFile.size() - 12).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // What the processor stored is the built-in images, byte for byte.
    const auto mcuBytes = fwtest::ReadFile(mcuFile), flashBytes = fwtest::ReadFile(flashFile);
    sim::FirmwareImage mcu = sim::Image(sim::ImageKind::kMcu);
    fwimage::Bytes body = fwtest::BodyOf(mcuBytes);
    // The MCU body is stored in whole units of 32 bytes, filled up with zeros: 100 bytes become
    // (100 + 31) / 32 * 32 = 128, while 96 stay 96. The flash body is compared without padding.
    body.resize((body.size() + 31) / 32 * 32, 0);
    EXPECT_EQ(mcu.body, body);
    EXPECT_EQ(fwimage::Bytes(mcu.head.begin(), mcu.head.end()), fwtest::HeadOf(mcuBytes));
    EXPECT_EQ(sim::Image(sim::ImageKind::kFlash).body, fwtest::BodyOf(flashBytes));
    EXPECT_EQ(sim::State().minor, 1);
    // Compares two truths: without the reset the volume must still be -20, with it the volume must
    // be anything else.
    EXPECT_EQ(sim::LiveSettings().main_volume_db == -20, !factory);
    EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);
  }
}

TEST_F(ForceUpdate, DecliningTheQuestionWritesNothing) {
  uitest::AnswerNextModal([](CWindowWnd* box) { uitest::Click(box, u"cancel_btn"); });
  EXPECT_EQ(fw::ForceUpdateFirmware(nullptr, ch_.get(), 14, 9), 0);
  EXPECT_EQ(EntriesIn(tmp_.dir()), 0u);
}

// The parent folder is what gets counted at the end, so creating the missing folder on the way
// would fail the test as well.
TEST_F(ForceUpdate, AMissingTemporaryFolderIsCode5AndLeavesNothing) {
  const std::string gone = tmp_.Path("gone");
  setenv("TMPDIR", gone.c_str(), 1);
  std::u16string shown;
  uitest::AnswerNextModal([](CWindowWnd* box) { uitest::Click(box, u"confirm_btn"); });
  uitest::AnswerNextModal([&](CWindowWnd* box) {
    shown = uitest::Text(box, u"MessageText");
    EXPECT_FALSE(uitest::Visible(box, u"cancel_btn"));
    uitest::Click(box, u"confirm_btn");
  });
  EXPECT_EQ(fw::ForceUpdateFirmware(nullptr, ch_.get(), 15, 0), 0);
  EXPECT_EQ(shown, u"File prepare error. error code 5");
  EXPECT_EQ(EntriesIn(tmp_.dir()), 0u);
}

// Each level is created as the path grows, so the folder does exist and only its length can be the
// reason for code 5. The writer is called directly, hence no modal answer is queued.
TEST_F(ForceUpdate, TooLongATemporaryFolderIsRefusedBeforeTheDialog) {
  std::string deep = tmp_.dir();
  while (deep.size() < 250) {
    deep += "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  setenv("TMPDIR", deep.c_str(), 1);
  fw::PreparedImages images;
  EXPECT_EQ(fw::WriteBuiltInImages(images), 5);
  EXPECT_EQ(EntriesIn(deep), 0u);
}

// Step 0 starts with the MCU image, so a flash path alone is not enough. The dialog stays usable
// and the user can still cancel.
TEST_F(ForceUpdate, OnlyAFlashPathAtStepZeroAsksForTheFiles) {
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"update_btn");
    EXPECT_EQ(uitest::Text(w, u"update_tips"), Lang(u"${update_no_file}"));
    EXPECT_EQ(dynamic_cast<CForceUpdateWnd*>(w)->Step(), 0);
    EXPECT_TRUE(uitest::Find(w, u"update_btn")->IsEnabled());
    uitest::Click(w, u"cancel_btn");
  });
  EXPECT_EQ(ShowForceUpdateWnd(nullptr, ch_.get(), u"", u"/nowhere/FLASH_UPG.bin"), 0);
}

// What the main window then shows is tried with it (MainWindowUpdate.*).
TEST_F(ForceUpdate, AFailedTransferEnablesTheButtonsAgain) {
  const auto mcu = tmp_.Write("MCU_UPG.bin", fwimage::TestImage(14 + 640, 1, 19, 1));
  const auto flash = tmp_.Write("FLASH_UPG.bin", fwimage::TestImage(14 + 100, 2, 19, 1));
  const auto bad = tmp_.Write("bad_MCU_UPG.bin", fwimage::TestImage(14 + 64, 1, 7, 1));
  const struct {
    const char* what;
    std::u16string mcu;
    bool silenceBlock;
    const char16_t* text;
  } cases[] = {
      {"silence at a block", mcu, true, u"${update_fail}"},
      {"image of another model", bad, false, u"${load_fw_fail}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SetBootMode(true);
    Connect();
    sim::ClearFaults();
    if (c.silenceBlock) {
      sim::Fault f;
      f.kind = sim::FaultKind::kSilence;
      f.match = sim::FaultMatch::kUpgradeBlock;
      f.skip = 5;
      f.count = -1;
      sim::AddFault(f);
    }
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      uitest::Click(w, u"update_btn");
      EXPECT_EQ(ch_->mQueueEnabled.load(), 0);
      // EXPECT rather than ASSERT, so that the handler still reaches the close button below when
      // the text does not come.
      EXPECT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips") == Lang(c.text); }));
      // A failure reads in the warning red, not in the colour of progress and success.
      EXPECT_EQ(static_cast<CLabelUI*>(uitest::Find(w, u"update_tips"))->GetTextColor(), 0xFFE5484Du);
      EXPECT_TRUE(uitest::Find(w, u"update_btn")->IsEnabled());
      EXPECT_TRUE(uitest::Find(w, u"closebtn")->IsEnabled());
      EXPECT_EQ(dynamic_cast<CForceUpdateWnd*>(w)->Step(), 0);
      EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);
      uitest::Click(w, u"closebtn");
    });
    EXPECT_EQ(ShowForceUpdateWnd(nullptr, ch_.get(), c.mcu.c_str(), flash.c_str()), 0);
    sim::ClearFaults();
    EXPECT_TRUE(ch_->Hand_Connect());
  }
}

TEST_F(ForceUpdate, TheUsersCloseWaitsForTheTransferAndTheProgramsCloseStopsIt) {
  sim::SetBootMode(true);
  Connect();
  // The fourth block's acknowledgement comes late: the transfer waits there a while.
  sim::Fault late;
  late.kind = sim::FaultKind::kLateReply;
  late.match = sim::FaultMatch::kUpgradeBlock;
  late.skip = 3;
  late.param_ms = 150;
  sim::AddFault(late);
  const auto mcu = tmp_.Write("MCU_UPG.bin", fwimage::TestImage(14 + 640, 1, 19, 1));
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    auto* dlg = dynamic_cast<CForceUpdateWnd*>(w);
    uitest::Click(w, u"update_btn");
    // A percentage in the status line shows that the transfer is under way, so the close that
    // follows arrives in the middle of it.
    ASSERT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips").find(u"%") != std::u16string::npos; }));
    // The system menu's close and Alt+F4 while blocks are sent: nothing happens.
    w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    DuiLib::driver::UiDriver::Key(w, VK_F4, false, true);
    DuiLib::driver::UiDriver::Pump();
    EXPECT_NE(CWindowWnd::FromHandle(w->GetHWND()), nullptr);
    // Proves the close was ignored during a transfer rather than after it; the late reply is what
    // keeps the worker busy long enough.
    EXPECT_TRUE(dlg->WorkerRunning());
    EXPECT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips") == Lang(u"${update_reboot_mcu}"); }));
    EXPECT_TRUE(sim::Image(sim::ImageKind::kMcu).complete);
    // It waits for the processor to come back (nothing connects it here): the program
    // closes it.
    w->Close(0);
  });
  EXPECT_EQ(ShowForceUpdateWnd(nullptr, ch_.get(), mcu.c_str(), u""), 0);
  EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);

  // The program's own close (the window going away under a transfer) stops it.
  sim::ClearFaults();
  sim::SetBootMode(true);
  Connect();
  // With these limits the transfer would not give up on its own: 1000000 silent reads of 20 ms
  // take over five hours. Its end can therefore only come from the close, and the short timeout
  // keeps each read brief.
  fw::DefaultEngineSettings().silentReadsLimit = 1000000;
  fw::DefaultEngineSettings().readTimeoutMs = 20;
  sim::Fault silent;
  silent.kind = sim::FaultKind::kSilence;
  silent.match = sim::FaultMatch::kUpgradeBlock;
  silent.skip = 3;
  sim::AddFault(silent);
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"update_btn");
    ASSERT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips").find(u"%") != std::u16string::npos; }));
    w->Close(0);
    // The window stays until the stopped transfer has ended.
    EXPECT_NE(CWindowWnd::FromHandle(w->GetHWND()), nullptr);
  });
  EXPECT_EQ(ShowForceUpdateWnd(nullptr, ch_.get(), mcu.c_str(), u""), 0);
  EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);
}

}  // namespace
