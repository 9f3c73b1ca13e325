// The upgrade engine against the simulated processor: a whole transfer of each kind,
// compared byte for byte with what the processor reassembled; and unplug, silence, a
// refused block and a bad file at each stage, each ending in the failure state with the
// link closed when the processor was lost and still answering when it stayed.
#include <gtest/gtest.h>

#include <memory>

#include "device/hid_cmd_channel.h"
#include "firmware/upgrade_engine.h"
#include "platform/recording_dispatcher.h"
#include "sim/sim_control.h"
#include "tests/firmware/fw_test_support.h"
#include "tests/support/wait.h"

namespace {

using fwimage::Bytes;

// Runs the upgrade engine over the real command channel against the simulated processor.
// UpgradeStart reads the file and prepares the device, then RunToEnd calls UpgradeProcess until
// its value passes 100, which tells success from failure. The tests compare the image the
// simulator put together with the file's head and body, and ExpectUsableAgain proves that the
// channel can still talk to the device. Faults are added to the simulator before the start and
// cleared before a retry. SetUp resets the simulator, so tests that loop over cases call TearDown
// and SetUp themselves to begin each case afresh.
fw::EngineSettings FastSettings() {
  fw::EngineSettings s;
  s.rebootWaitMs = 20;
  s.reopenRetryMs = 10;
  s.readTimeoutMs = 150;
  s.silentReadsLimit = 3;
  s.queueIdleTimeoutMs = 2000;
  return s;
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Options o;
    o.frame_us = 0;
    o.reboot_ms = 5;
    sim::Reset(o);
    main_ = d_.OpenWindow();
    ch_ = std::make_unique<HidCmdChannel>();
    ch_->SetMainWindow(main_);
    // 19 is the model the test images are built for; the image for model 18 is refused further
    // down.
    ch_->SetDeviceInfo(19, 6, 4, 0);
    ch_->OpenHIDDevice();
    ASSERT_TRUE(ch_->IsConnected());
    ASSERT_TRUE(ch_->Hand_Connect());
    // The engine gets a raw pointer, so the channel has to be connected first and outlive it.
    engine_ = std::make_unique<fw::UpgradeEngine>(ch_.get(), FastSettings());
    d_.DropAll();
  }
  // The engine goes before the channel it points to. Looping tests call this by hand, and each
  // call needs a SetUp after it, since ch_ is null from here on and a second TearDown would use
  // it.
  void TearDown() override {
    engine_.reset();
    ch_->CloseHIDDevice(false);
    ch_.reset();
    d_.DropAll();
  }

  // Runs the steps to the end; the progress values reported on the way.
  std::vector<int> RunToEnd(int* last) {
    std::vector<int> progress;
    // The bound ends a run whose engine never finishes. last is then -1, which no real end gives,
    // as those all lie above 100.
    for (int i = 0; i < 100000; ++i) {
      const int p = engine_->UpgradeProcess();
      // 100 is still progress, not the end: all data has been sent, but the finish step can fail
      // after it. The done and fail codes are both above 100.
      if (p > 100) {
        *last = p;
        return progress;
      }
      // Only changes are kept, so steps that repeat the same percentage do not show up in the
      // list.
      if (progress.empty() || progress.back() != p) progress.push_back(p);
    }
    *last = -1;
    return progress;
  }

  enum class End { kRestarting, kLost, kKept };
  // What a transfer leaves behind: the state idle, no image held, and the link as the
  // processor now is: closed for its restart after a success, closed when the processor
  // was lost, and still answering when it stayed. That the program is usable again
  // through its window after each end is tried with the main window (MainWindowUpdate.*).
  void ExpectEnded(End end) {
    sim::ClearFaults();
    EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);
    EXPECT_EQ(engine_->Images().mcu.data, nullptr);
    EXPECT_EQ(engine_->Images().dsp.data, nullptr);
    EXPECT_EQ(engine_->LinkLost(), end == End::kLost);
    EXPECT_EQ(ch_->mRestartPlanned.load(), end == End::kRestarting);
    if (end == End::kKept) {
      EXPECT_TRUE(ch_->IsConnected());
      EXPECT_TRUE(ch_->Hand_Connect());  // the link the engine kept answers
    } else {
      EXPECT_FALSE(ch_->IsConnected());
    }
  }

  winmsg::RecordingDispatcher d_;
  HWND main_ = nullptr;
  std::unique_ptr<HidCmdChannel> ch_;
  std::unique_ptr<fw::UpgradeEngine> engine_;
  fwtest::TempFolder tmp_;
};

// MCU and boot loader bodies arrive filled up with zeros to whole 32-byte blocks: 1 byte becomes
// 32, 100 become 128, and 64 stay 64.
Bytes Padded32(Bytes b) {
  b.resize((b.size() + 31) / 32 * 32, 0);
  return b;
}

TEST_F(Engine, McuImageFromTheApplicationGoesThroughTheLoader) {
  sim::SetVersionAfterUpgrade(16, 2);
  const Bytes file = fwimage::TestImage(14 + 100, 1, 19, 7);
  ASSERT_EQ(engine_->UpgradeStart(tmp_.Write("ZIVRA_QN2751_MCU_UPG.bin", file)), fw::UPG_OK);
  EXPECT_EQ(ch_->sys_upg_status.load(), UPG_SEND_BIN_DATA);
  int last = 0;
  // The worked example: blocks at 96 (4 bytes), 64, 32 and 0.
  EXPECT_EQ(RunToEnd(&last), (std::vector<int>{4, 36, 68, 100}));
  EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
  const sim::FirmwareImage image = sim::Image(sim::ImageKind::kMcu);
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(Bytes(image.head.begin(), image.head.end()), fwtest::HeadOf(file));
  EXPECT_EQ(image.body, Padded32(fwtest::BodyOf(file)));
  EXPECT_EQ(image.offsets, (std::vector<std::uint32_t>{96, 64, 32, 0}));
  ExpectEnded(End::kRestarting);
  EXPECT_EQ(sim::State().major, 16);
}

TEST_F(Engine, WholeTransfersOfEachKindMatchTheReassembledImage) {
  const struct {
    const char* what;
    const char* name;
    bool bootMode;
    std::size_t fileSize;
    int type;
    sim::ImageKind kind;
  } cases[] = {
      {"MCU image of whole blocks from boot mode", "x_MCU_UPG.bin", true, 14 + 64, 1, sim::ImageKind::kMcu},
      {"MCU image of one byte", "x_mcu_upg.bin", true, 15, 1, sim::ImageKind::kMcu},
      {"built-in sized MCU image", "MCU_UPG.bin", false, 73509, 1, sim::ImageKind::kMcu},
      {"bootloader image from the application", "x_BL_UPG.bin", false, 14 + 1000, 1, sim::ImageKind::kBootloader},
      {"DSP flash image from the application", "x_FLASH_UPG.bin", false, 14 + 120, 2, sim::ImageKind::kFlash},
      {"DSP flash image of exactly 50 bytes", "x_FLASH_UPG.bin", true, 14 + 50, 1, sim::ImageKind::kFlash},
      {"built-in sized DSP flash image", "FLASH_UPG.bin", false, 92750, 2, sim::ImageKind::kFlash},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    sim::SetBootMode(c.bootMode);
    ASSERT_TRUE(ch_->Hand_Connect());
    const Bytes file = fwimage::TestImage(c.fileSize, static_cast<std::uint8_t>(c.type), 19, 3);
    sim::ClearTrace();
    ASSERT_EQ(engine_->UpgradeStart(tmp_.Write(c.name, file)), fw::UPG_OK);
    int last = 0;
    const std::vector<int> progress = RunToEnd(&last);
    EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
    EXPECT_EQ(progress.back(), 100);
    const sim::FirmwareImage image = sim::Image(c.kind);
    EXPECT_TRUE(image.complete);
    EXPECT_EQ(Bytes(image.head.begin(), image.head.end()), fwtest::HeadOf(file));
    const Bytes body = fwtest::BodyOf(file);
    EXPECT_EQ(image.body, c.kind == sim::ImageKind::kFlash ? body : Padded32(body));
    ExpectEnded(End::kRestarting);
  }
}

TEST_F(Engine, OnlyAnImageForTheLoaderMakesARunningApplicationRestart) {
  // A boot loader image is written by the application itself: the device is never closed
  // and opened again for it. Every other image restarts the device into its loader.
  const struct {
    const char* what;
    const char* name;
    bool reopened;
  } cases[] = {
      {"boot loader image", "r_BL_UPG.bin", false},
      {"MCU program image", "r_MCU_UPG.bin", true},
      {"DSP flash image", "r_FLASH_UPG.bin", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_EQ(ch_->mAppRunning.load(), 1);
    const Bytes file = fwimage::TestImage(14 + 100, 1, 19, 6);
    const std::u16string path = tmp_.Write(c.name, file);
    fwtest::LogCapture log;
    ASSERT_EQ(engine_->UpgradeStart(path), fw::UPG_OK);
    int last = 0;
    RunToEnd(&last);
    const std::string text = log.Finish();
    EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
    // Up to the start command (the link also ends after the transfer, for the restart).
    const std::string upToStart = text.substr(0, text.find("UPG_START: ACK_READY"));
    std::string missing;
    EXPECT_EQ(fwtest::LinesInOrder(upToStart, {"CloseHIDDevice!"}, &missing), c.reopened);
    EXPECT_EQ(sim::Image(c.name[2] == 'B' ? sim::ImageKind::kBootloader
                         : c.name[2] == 'M' ? sim::ImageKind::kMcu
                                            : sim::ImageKind::kFlash)
                  .complete,
              true);
    ExpectEnded(End::kRestarting);
  }
}

TEST_F(Engine, ADspFlashTransferLogsItsStepsInOrder) {
  // 120 bytes make flash blocks of 50, 50 and 20. In the expected lines "current read pos" is
  // therefore the size of the latest block, while "has read len" is the running total 50, 100,
  // 120. The logged file size of 134 includes the head.
  const Bytes file = fwimage::TestImage(14 + 120, 2, 19, 3);
  const std::u16string path = tmp_.Write("l_FLASH_UPG.bin", file);
  const std::string native = tmp_.Path("l_FLASH_UPG.bin");
  fwtest::LogCapture log;
  ASSERT_EQ(engine_->UpgradeStart(path), fw::UPG_OK);
  int last = 0;
  RunToEnd(&last);
  const std::string text = log.Finish();
  EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
  std::string missing;
  EXPECT_TRUE(fwtest::LinesInOrder(
      text,
      {"UpgradeStart filename", "FlashUpgParsingFile!", "Open file " + native + " success!",
       native + " file size is 134", "cal FLASH checksum=0x*", "encrypt_checksum=0x*", "MCU_Enter_Upg_Mode",
       "CloseHIDDevice!", "Total file len 120; current read pos: 50;  has read len 50.", "begain to read data...",
       "has send out *", "data return from devices is:",
       "Total file len 120; current read pos: 50;  has read len 100.", "begain to read data...",
       "Total file len 120; current read pos: 20;  has read len 120.", "begain to read data...",
       "upgrade dsp finished!", "MCU_Reboot_Ctrl"},
      &missing))
      << "missing \"" << missing << "\" in\n"
      << text;
}

// A merged file holds both images, and its name has none of the MCU, BL or FLASH keys. Only the
// DSP part is transferred, and the MCU part must leave no complete image behind.
TEST_F(Engine, MergedFileSendsItsDspFlashImage) {
  const Bytes mcu = fwimage::TestImage(300, 1, 19, 1);
  const Bytes dsp = fwimage::TestImage(14 + 230, 2, 19, 2);
  ASSERT_EQ(engine_->UpgradeStart(tmp_.Write("zivra_upg_fw.bin", fwimage::MergedFile({mcu, dsp}))), fw::UPG_OK);
  int last = 0;
  RunToEnd(&last);
  EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
  EXPECT_EQ(sim::Image(sim::ImageKind::kFlash).body, fwtest::BodyOf(dsp));
  EXPECT_FALSE(sim::Image(sim::ImageKind::kMcu).complete);
}

TEST_F(Engine, NotReadyForABlockIsReadAgainWithoutResending) {
  sim::SetBootMode(true);
  ASSERT_TRUE(ch_->Hand_Connect());
  sim::Fault f = sim::NotReadyAtBlock(1);
  f.param_ms = 20;
  sim::AddFault(f);
  const Bytes file = fwimage::TestImage(14 + 150, 2, 19, 4);
  ASSERT_EQ(engine_->UpgradeStart(tmp_.Write("a_FLASH_UPG.bin", file)), fw::UPG_OK);
  int last = 0;
  RunToEnd(&last);
  EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
  // Flash blocks go upwards from 0, unlike MCU blocks. A block sent twice would repeat its offset
  // in this list.
  EXPECT_EQ(sim::Image(sim::ImageKind::kFlash).offsets, (std::vector<std::uint32_t>{0, 50, 100}));
  EXPECT_EQ(sim::Image(sim::ImageKind::kFlash).body, fwtest::BodyOf(file));
}

TEST_F(Engine, BadFilesAreRefusedBeforeTheDeviceIsTouched) {
  Bytes damaged = fwimage::TestImage(200, 1, 19, 1);
  // Byte 50 lies beyond the 14-byte head, so the head is intact and only the body is damaged.
  damaged[50] ^= 1;
  const struct {
    const char* what;
    std::u16string path;
    int result;
  } cases[] = {
      {"no key in the name", tmp_.Write("firmware.bin", fwimage::TestImage(200, 1, 19, 1)), fw::UPG_FILE_INVALIE},
      {"missing file", wstr::Utf8ToWide(tmp_.Path("gone_MCU_UPG.bin")), fw::UPG_FILE_OPEN_FAIL},
      {"damaged MCU image", tmp_.Write("d_MCU_UPG.bin", damaged), fw::UPG_FILE_INVALIE},
      {"other model", tmp_.Write("m_FLASH_UPG.bin", fwimage::TestImage(200, 2, 18, 1)), fw::UPG_FILE_INVALIE},
      {"empty path", std::u16string(), fw::UPG_FILE_INVALIE},
  };
  for (const auto& c : cases) {
    sim::ClearTrace();
    EXPECT_EQ(engine_->UpgradeStart(c.path), c.result) << c.what;
    EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE) << c.what;
    // The file is checked before anything is sent, so a refused one must leave the request trace
    // empty.
    EXPECT_TRUE(sim::ReceivedRequests().empty()) << c.what;
    EXPECT_EQ(engine_->UpgradeProcess(), fw::UPG_PROGRESS_FAIL) << c.what;  // nothing set up
  }
  // Without a device the reader is not reached.
  ch_->CloseHIDDevice(false);
  // Both files are good, so the missing device is the only reason left for the refusal.
  EXPECT_EQ(engine_->UpgradeStart(tmp_.Write("n_MCU_UPG.bin", fwimage::TestImage(200, 1, 19, 1))),
            fw::UPG_USB_DISCONNECTED);
  EXPECT_EQ(engine_->UpgradeStart(tmp_.Write("n_FLASH_UPG.bin", fwimage::TestImage(200, 2, 19, 1))),
            fw::UPG_USB_DISCONNECTED);
  EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);
}

// Faults at each stage of an MCU transfer from boot mode and of a DSP flash transfer.
enum class Stage { kEnter, kStart, kFirstBlock, kLaterBlock, kFinish };
// A stage names the command that the fault hits. Enter and start belong to UpgradeStart, while
// blocks and finish come later in UpgradeProcess, so faults there still expect UPG_OK from the
// start.
struct FaultCase {
  const char* what;
  sim::FaultKind kind;
  Stage stage;
  bool flash;
  int startResult;  // what UpgradeStart gives
};

sim::Fault FaultAt(sim::FaultKind kind, Stage stage, bool flash) {
  sim::Fault f;
  f.kind = kind;
  // The fault is not meant for a single hit; ExpectUsableAgain removes it before the retry. A
  // caller that wants it once sets count to 1 itself.
  f.count = -1;
  switch (stage) {
    case Stage::kEnter:
      f.match = sim::FaultMatch::kCommand;
      // Both kinds of image enter upgrade mode with this same command, so flash plays no part
      // here.
      f.mcmd = 3;
      f.sub = 0x01;
      break;
    case Stage::kStart:
      f.match = sim::FaultMatch::kUpgradeStart;
      break;
    case Stage::kFirstBlock:
      f.match = sim::FaultMatch::kUpgradeBlock;
      break;
    case Stage::kLaterBlock:
      f.match = sim::FaultMatch::kUpgradeBlock;
      // Two blocks pass and the third is hit. A 200-byte body has four flash blocks or seven MCU
      // blocks, so the fault falls in the middle of either transfer.
      f.skip = 2;
      break;
    case Stage::kFinish:
      f.match = sim::FaultMatch::kCommand;
      // The finish command differs by kind: 2 / 0x05 for flash and 3 / 0x04 for MCU. A fault on
      // the wrong pair would never match, and the transfer would succeed.
      f.mcmd = flash ? 2 : 3;
      f.sub = flash ? 0x05 : 0x04;
      break;
  }
  return f;
}

class EngineFaults : public Engine, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EngineFaults, EndInTheFailureStateWithTheDeviceUsable) {
  const FaultCase& c = GetParam();
  sim::SetBootMode(true);
  ASSERT_TRUE(ch_->Hand_Connect());
  const Bytes file = fwimage::TestImage(14 + 200, c.flash ? 2 : 1, 19, 9);
  const std::u16string path = tmp_.Write(c.flash ? "f_FLASH_UPG.bin" : "f_MCU_UPG.bin", file);
  sim::AddFault(FaultAt(c.kind, c.stage, c.flash));
  const int r = engine_->UpgradeStart(path);
  ASSERT_EQ(r, c.startResult);
  if (r == fw::UPG_OK) {
    int last = 0;
    RunToEnd(&last);
    EXPECT_EQ(last, fw::UPG_PROGRESS_FAIL);
  }
  EXPECT_FALSE(sim::Image(c.flash ? sim::ImageKind::kFlash : sim::ImageKind::kMcu).complete &&
               c.stage != Stage::kFinish);
  // A DSP flash transfer ends with the reboot command, after a failure too.
  const bool lost = c.kind == sim::FaultKind::kVanish;
  const bool restarted = !lost && c.flash && r == fw::UPG_OK;
  ExpectEnded(lost ? End::kLost : restarted ? End::kRestarting : End::kKept);
  if (lost || restarted) return;
  // A later transfer of the same file over the same link goes through.
  ASSERT_EQ(engine_->UpgradeStart(path), fw::UPG_OK);
  int last = 0;
  RunToEnd(&last);
  EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
}

// Silence and refusal differ at the start command: a refusal makes UpgradeStart return UPG_NO_ACK,
// while silence lets it return UPG_OK and the failure comes out of UpgradeProcess. At the enter
// command both give UPG_NO_ACK. Unplugging at either command is reported as a disconnection.
const FaultCase kFaultCases[] = {
    {"unplug at enter", sim::FaultKind::kVanish, Stage::kEnter, false, fw::UPG_USB_DISCONNECTED},
    {"unplug at start", sim::FaultKind::kVanish, Stage::kStart, false, fw::UPG_USB_DISCONNECTED},
    {"unplug at the first block", sim::FaultKind::kVanish, Stage::kFirstBlock, false, fw::UPG_OK},
    {"unplug at a later block", sim::FaultKind::kVanish, Stage::kLaterBlock, true, fw::UPG_OK},
    {"unplug at finish", sim::FaultKind::kVanish, Stage::kFinish, false, fw::UPG_OK},
    {"unplug at the flash finish", sim::FaultKind::kVanish, Stage::kFinish, true, fw::UPG_OK},
    {"silence at enter", sim::FaultKind::kSilence, Stage::kEnter, false, fw::UPG_NO_ACK},
    {"silence at start", sim::FaultKind::kSilence, Stage::kStart, false, fw::UPG_OK},
    {"silence at the flash start", sim::FaultKind::kSilence, Stage::kStart, true, fw::UPG_OK},
    {"silence at a block", sim::FaultKind::kSilence, Stage::kLaterBlock, false, fw::UPG_OK},
    {"silence at a flash block", sim::FaultKind::kSilence, Stage::kFirstBlock, true, fw::UPG_OK},
    {"silence at finish", sim::FaultKind::kSilence, Stage::kFinish, false, fw::UPG_OK},
    {"silence at the flash finish", sim::FaultKind::kSilence, Stage::kFinish, true, fw::UPG_OK},
    {"refused enter", sim::FaultKind::kRefuse, Stage::kEnter, false, fw::UPG_NO_ACK},
    {"refused start", sim::FaultKind::kRefuse, Stage::kStart, false, fw::UPG_NO_ACK},
    {"refused flash start", sim::FaultKind::kRefuse, Stage::kStart, true, fw::UPG_NO_ACK},
    {"refused block", sim::FaultKind::kRefuse, Stage::kLaterBlock, false, fw::UPG_OK},
    {"refused flash block", sim::FaultKind::kRefuse, Stage::kFirstBlock, true, fw::UPG_OK},
    {"refused finish", sim::FaultKind::kRefuse, Stage::kFinish, false, fw::UPG_OK},
};

INSTANTIATE_TEST_SUITE_P(EachStage, EngineFaults, ::testing::ValuesIn(kFaultCases), [](const auto& info) {
  std::string n = info.param.what;
  // Test names may hold only letters, digits and underscores, so "unplug at enter" becomes
  // "unplug_at_enter". The texts must still differ from each other after this, as duplicate names
  // are rejected.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// An acknowledgement that comes behind a report without a frame, or split over two
// reports, still answers its command.
TEST_F(Engine, AcknowledgementsBehindJunkOrSplitStillAnswerTheirCommand) {
  const struct {
    const char* what;
    sim::FaultKind kind;
    Stage stage;
    bool flash;
  } cases[] = {
      {"junk before the enter acknowledgement", sim::FaultKind::kJunkReport, Stage::kEnter, false},
      {"junk before the start acknowledgement", sim::FaultKind::kJunkReport, Stage::kStart, false},
      {"junk before the finish acknowledgement", sim::FaultKind::kJunkReport, Stage::kFinish, false},
      {"enter acknowledgement split", sim::FaultKind::kSplitFrame, Stage::kEnter, false},
      {"start acknowledgement split", sim::FaultKind::kSplitFrame, Stage::kStart, true},
      {"flash finish acknowledgement split", sim::FaultKind::kSplitFrame, Stage::kFinish, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    sim::SetBootMode(true);
    ASSERT_TRUE(ch_->Hand_Connect());
    const Bytes file = fwimage::TestImage(14 + 100, c.flash ? 2 : 1, 19, 2);
    const std::u16string path = tmp_.Write(c.flash ? "j_FLASH_UPG.bin" : "j_MCU_UPG.bin", file);
    sim::Fault f = FaultAt(c.kind, c.stage, c.flash);
    // Replaces the -1 from FaultAt, so only the first matching acknowledgement is disturbed.
    f.count = 1;
    sim::AddFault(f);
    const int started = engine_->UpgradeStart(path);
    EXPECT_EQ(started, fw::UPG_OK);
    // Nothing is set up after a failed start, so the remaining checks are skipped and the next
    // case still runs.
    if (started != fw::UPG_OK) continue;
    int last = 0;
    RunToEnd(&last);
    EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
    EXPECT_TRUE(sim::Image(c.flash ? sim::ImageKind::kFlash : sim::ImageKind::kMcu).complete);
  }
}

TEST_F(Engine, QueuedCommandsGoOutBeforeTheUpgradeTakesTheDevice) {
  ch_->EnableCmdQueue();
  for (int i = 0; i < 20; ++i) ch_->Main_Volume_Ctrl(static_cast<std::int8_t>(i), false);
  // The queue is switched off straight after filling it, so commands may still be waiting in it
  // when UpgradeStart is called. The engine has to let them go out first, within the 2000 ms that
  // FastSettings allows.
  ch_->DisableCmdQueue();
  sim::SetBootMode(true);
  const Bytes file = fwimage::TestImage(14 + 40, 2, 19, 4);
  ASSERT_EQ(engine_->UpgradeStart(tmp_.Write("q_FLASH_UPG.bin", file)), fw::UPG_OK);
  int last = 0;
  RunToEnd(&last);
  EXPECT_EQ(last, fw::UPG_PROGRESS_DONE);
  // Every volume command came before the first upgrade command.
  bool upgradeSeen = false;
  int volumesAfter = 0;
  // The requests are scanned in the order they were received. 3 / 0x01 is the enter command, the
  // first of an upgrade, and 1 / 0x02 is the volume command.
  for (const auto& r : sim::ReceivedRequests()) {
    if (r.mcmd == 3 && r.sub == 0x01) upgradeSeen = true;
    if (upgradeSeen && r.mcmd == 1 && r.sub == 0x02) ++volumesAfter;
  }
  // Without this check a run that never sent the enter command would pass too, with volumesAfter
  // still 0.
  EXPECT_TRUE(upgradeSeen);
  EXPECT_EQ(volumesAfter, 0);
}

TEST(UpgradeDump, PasswordCharactersAndChecksumAreMasked) {
  // AA 55 N=9 03 0D DD 04 'a' 'b' 'c' 'd' 00 checksum
  Bytes frame = {0xAA, 0x55, 0x09, 0x03, 0x0D, 0xDD, 0x04, 'a', 'b', 'c', 'd', 0x00};
  std::uint32_t s = 0;
  // The sum skips the AA 55 prefix, and the checksum is its negative in one byte. Here the sum is
  // 644, or 132 modulo 256, so the checksum is 256 - 132 = 124, 0x7C.
  for (std::size_t i = 2; i < frame.size(); ++i) s += frame[i];
  frame.push_back(static_cast<std::uint8_t>(0u - s));
  const std::u16string dump = fw::DumpReport(frame.data(), frame.size());
  // The 04 before the characters is their count and stays readable. The checksum is masked with
  // them because it is computed from them.
  EXPECT_EQ(dump, u"AA 55 09 03 0D DD 04 ** ** ** ** 00 ** ");
  const Bytes ack = {0xAA, 0x55, 0x04, 0x03, 0x03, 0xEE, 0x0A, 0x00};
  // A frame of another command is printed in full, its last byte included. Each byte is followed
  // by a space, so the text ends with one.
  EXPECT_EQ(fw::DumpReport(ack.data(), ack.size()), u"AA 55 04 03 03 EE 0A 00 ");
}

}  // namespace
