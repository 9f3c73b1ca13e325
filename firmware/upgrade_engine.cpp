#include "firmware/upgrade_engine.h"

#include <cstring>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "platform/systime.h"

namespace fw {

namespace {

constexpr std::uint8_t kMcuBlockData = 32;
constexpr std::uint8_t kFlashBlockData = 50;
constexpr int kIdlePollMs = 5;

// Writes the high byte first, so 0x120 becomes 00 00 01 20.
void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

// Each engine copies these settings when it is built, so a change here reaches only engines
// created afterwards.
EngineSettings& DefaultEngineSettings() {
  static EngineSettings settings;
  return settings;
}

UpgradeEngine::UpgradeEngine(HidCmdChannel* channel, const EngineSettings& settings)
    : mChannel(channel), mSettings(settings) {}

// An active transfer writes to the channel here, so the channel must outlive the engine.
UpgradeEngine::~UpgradeEngine() { Abort(); }

ImageCheck UpgradeEngine::Check() const {
  ImageCheck c;
  c.expectedModel = mChannel->ImageModel();
  c.force = mForce == 1;
  return c;
}

int UpgradeEngine::MCUUpgParsingFile(std::u16string_view path) {
  WriteLog(u"MCUUpgParsingFile!\n");
  mImages.target = UPG_TARGET_MCU;
  mChannel->sys_upg_status.store(UPG_ENTER);
  if (!mChannel->IsConnected()) {
    mLinkLost = true;
    return UPG_USB_DISCONNECTED;
  }
  const int r = McuImageParse(path, UPG_TARGET_MCU, Check(), mImages);
  if (r == UPG_OK) mMcuRemaining = mImages.mcu.size;
  return r;
}

int UpgradeEngine::MCUUpgBLParsingFile(std::u16string_view path) {
  WriteLog(u"MCUUpgBLParsingFile!\n");
  mImages.target = UPG_TARGET_BL;
  mChannel->sys_upg_status.store(UPG_ENTER);
  if (!mChannel->IsConnected()) {
    mLinkLost = true;
    return UPG_USB_DISCONNECTED;
  }
  const int r = McuImageParse(path, UPG_TARGET_BL, Check(), mImages);
  if (r == UPG_OK) mMcuRemaining = mImages.mcu.size;
  return r;
}

int UpgradeEngine::FlashUpgParsingFile(std::u16string_view path) {
  WriteLog(u"FlashUpgParsingFile!\n");
  if (!mChannel->IsConnected()) {
    WriteLog(u"USB disconnected!\n");
    mLinkLost = true;
    return UPG_USB_DISCONNECTED;
  }
  mImages.target = UPG_TARGET_FLASH;
  mChannel->sys_upg_status.store(UPG_START);
  mChannel->ClearRxRing();
  return FlashImageParse(path, Check(), mImages);
}

int UpgradeEngine::ParsingMergedFWFile(std::u16string_view path) {
  const int r = fw::ParsingMergedFWFile(path, Check(), mImages);
  if (r == UPG_OK) mMcuRemaining = mImages.mcu.size;
  return r;
}

bool UpgradeEngine::WaitQueueIdle() {
  const std::uint32_t start = GetTickCount();
  while (!mChannel->IsCmdQueueIdle()) {
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (static_cast<int>(GetTickCount() - start) >= mSettings.queueIdleTimeoutMs) return false;
    Sleep(kIdlePollMs);
  }
  return true;
}

bool UpgradeEngine::Send(std::uint8_t mcmd, std::uint8_t sub, const std::uint8_t* payload, std::uint8_t len) {
  // A report that cannot be written means the processor is gone (or was never there).
  const bool written = mChannel->SendCtrlCommand(mcmd, sub, OP_SET, payload, len);
  if (!written) mLinkLost = true;
  return written;
}

int UpgradeEngine::ReadReply(int timeoutMs) {
  auto lock = mChannel->LockRequest();
  std::uint8_t* buf = mChannel->InBuf();
  const bool got = mChannel->ReadHIDData(buf, timeoutMs);
  const int result = mChannel->LastReadResult();
  if (!got) {
    WriteLog(u"read data error! %d\n", result);
    if (result < 0 || !mChannel->IsConnected()) {
      // A read error, or no device to read from: the processor is gone.
      mLinkLost = true;
      return -1;
    }
    return 0;
  }
  const int n = mChannel->NumberOfBytesRead();
  WriteLog(u"has send out %d dtata... \n", n);
  if (IsLogEnabled()) {
    WriteLog(u"data return from devices is:\n");
    WriteLog(u"%s", DumpReport(buf, static_cast<std::size_t>(n)));
    WriteLog(u"\n\r");
  }
  if (mCollect) mAckBytes.insert(mAckBytes.end(), buf, buf + n);
  return n;
}

// Without readyOnly a refusal counts as seen too, because ReadAck only needs to know that the
// device has answered.
bool UpgradeEngine::AckSeen(std::uint8_t mcmd, std::uint8_t sub, bool readyOnly) const {
  bool seen = false;
  ForEachFrame(mAckBytes.data(), mAckBytes.size(),
               [&](std::uint8_t m, std::uint8_t s, std::uint8_t op, const std::uint8_t* d, std::size_t len) {
                 if (m == mcmd && s == sub && op == OP_ACK && len >= 1 && (!readyOnly || d[0] == ACK_READY))
                   seen = true;
               });
  return seen;
}

// Each round rescans all the bytes since the command, so an acknowledgement split over two reports
// is found when its second half arrives. The bytes stay in mAckBytes afterwards for SendFinish to
// inspect.
int UpgradeEngine::ReadAck(std::uint8_t mcmd, std::uint8_t sub) {
  auto lock = mChannel->LockRequest();
  mAckBytes.clear();
  mCollect = true;
  const std::uint32_t start = GetTickCount();
  int result = 0;
  do {
    // All reads share one limit: with 10000 ms, a foreign report after 4000 ms leaves 6000 ms for
    // the next read.
    const int left = mSettings.readTimeoutMs - static_cast<int>(GetTickCount() - start);
    const int got = ReadReply(left > 0 ? left : 0);
    if (got < 0) {
      result = -1;
      break;
    }
    if (got == 0) break;  // the rest of the time passed without a report
    if (AckSeen(mcmd, sub, false)) {
      result = 1;
      break;
    }
  } while (static_cast<int>(GetTickCount() - start) < mSettings.readTimeoutMs);
  mCollect = false;
  return result;
}

// Silence is not an error here: a 0 from ReadAck still gives UPG_OK, and UpgradeStart recognises
// it by the state staying at UPG_START. Only a reply that the channel decoded as UPG_FAIL is a
// refusal.
int UpgradeEngine::StartCommand(std::uint8_t mcmd, std::uint8_t sub, const std::uint8_t* head) {
  {
    auto lock = mChannel->LockRequest();
    // A device lost on the way is reported as such.
    if (!Send(mcmd, sub, head, 4) || ReadAck(mcmd, sub) < 0) return UPG_USB_DISCONNECTED;
  }
  if (mChannel->sys_upg_status.load() == UPG_FAIL) return UPG_NO_ACK;
  mChannel->UpgSubStep.store(UPG_SUB_SEND);
  return UPG_OK;
}

int UpgradeEngine::McuUpgStart() { return StartCommand(MCMD_MCU, 0x02, mImages.mcu.head); }
int UpgradeEngine::McuBLUpgStart() { return StartCommand(MCMD_MCU, 0xA1, mImages.mcu.head); }
int UpgradeEngine::FlashUpgStart() { return StartCommand(MCMD_SCENE, 0x03, mImages.dsp.head); }

void UpgradeEngine::ResetTransfer() {
  mImages.ReleaseAll();
  mActive = false;
  mFinishAcked = false;
  mCollect = false;
  mAckBytes.clear();
  mSilentReads = 0;
}

void UpgradeEngine::EndLink(bool restarts) {
  mRestarts = restarts;
  mEndOpenCount = mChannel->mOpenCount.load();
  if (restarts) {
    // The processor restarts (with its new firmware after a success): this link ends
    // with it, and the connect path opens the device again when it arrives.
    mChannel->mRestartPlanned.store(true);
    mChannel->CloseHIDDevice(false);
    return;
  }
  mChannel->mRestartPlanned.store(false);
  if (mLinkLost && mChannel->IsConnected()) {
    WriteLog(u"upgrade: the device is lost\n");
    mChannel->CloseHIDDevice(false);
  }
}

int UpgradeEngine::UpgradeStart(std::u16string_view path) {
  ResetTransfer();
  mMcuRemaining = 0;
  mDspSent = 0;
  mLinkLost = false;
  mRestarts = false;
  mEndOpenCount.reset();
  mInLoader = mChannel->mAppRunning.load() == 0;
  auto idle = [this](int r) {
    ResetTransfer();
    if (r == UPG_USB_DISCONNECTED) mLinkLost = true;
    EndLink(false);
    mChannel->sys_upg_status.store(UPG_IDLE);
    return r;
  };
  // Whatever the worker still had queued goes out before the device is taken.
  if (!WaitQueueIdle()) return idle(UPG_NO_ACK);

  int r = UPG_FILE_INVALIE;
  switch (KindFromFileName(path)) {
    case ImageKind::kBootloader: r = MCUUpgBLParsingFile(path); break;
    case ImageKind::kFlash: r = FlashUpgParsingFile(path); break;
    case ImageKind::kMcu: r = MCUUpgParsingFile(path); break;
    case ImageKind::kMerged: r = ParsingMergedFWFile(path); break;
    case ImageKind::kUnknown: break;
  }
  if (r != UPG_OK) return idle(r);

  const bool bootloader = IsBootloaderTarget(mImages.target);
  // A merged file's reader leaves the state as it was; entering upgrade mode restarts the
  // device, so the equaliser manager must already leave it alone.
  if (mChannel->sys_upg_status.load() == UPG_IDLE) mChannel->sys_upg_status.store(UPG_ENTER);
  {
    auto lock = mChannel->LockRequest();
    if (!bootloader) WriteLog(u"MCU_Enter_Upg_Mode\n");
    const std::uint8_t enter = bootloader ? 0xA0 : 0x01;
    if (!Send(MCMD_MCU, enter, nullptr, 0) || ReadAck(MCMD_MCU, enter) < 0) return idle(UPG_USB_DISCONNECTED);
  }
  if (mChannel->sys_upg_status.load() != UPG_START) return idle(UPG_NO_ACK);

  if (mChannel->mAppRunning.load() == 1 && !bootloader) {
    // The device restarts into its loader: open it again once it is back.
    mChannel->CloseHIDDevice(false);
    Sleep(static_cast<std::uint32_t>(mSettings.rebootWaitMs));
    for (int i = 0; i < mSettings.reopenAttempts; ++i) {
      mChannel->OpenHIDDevice();
      if (mChannel->IsConnected()) break;
      Sleep(static_cast<std::uint32_t>(mSettings.reopenRetryMs));
    }
    mInLoader = true;
  }
  if (!mChannel->IsConnected()) return idle(UPG_USB_DISCONNECTED);

  mChannel->ClearRxRing();
  if (bootloader) {
    r = McuBLUpgStart();
  } else if (mImages.target == UPG_TARGET_MCU) {
    r = McuUpgStart();
  } else {
    r = FlashUpgStart();
  }
  if (r != UPG_OK) return idle(r);
  // Without an acknowledgement yet the state is still UPG_START: UpgradeProcess reads
  // again, a bounded number of times.
  if (mChannel->sys_upg_status.load() == UPG_START) mChannel->UpgSubStep.store(UPG_SUB_READ_ACK);
  mActive = true;
  return UPG_OK;
}

// Counts bytes taken for sending, not acknowledged ones, so it reaches 100 before the last reply.
// With 50 of 200 bytes sent it gives 25. The 32-bit product holds for sizes up to 42,949,672
// bytes.
std::uint8_t UpgradeEngine::Progress() const {
  if (mImages.target == UPG_TARGET_FLASH) {
    if (mImages.dsp.size == 0) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(mDspSent * 100u) / mImages.dsp.size);
  }
  if (mImages.mcu.size == 0) return 0;
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>((mImages.mcu.size - mMcuRemaining) * 100u) /
                                   mImages.mcu.size);
}

// UPG_SUB_DONE takes UpgradeProcess past its sub-step branches, so the next call reaches EndStep
// and returns 255.
void UpgradeEngine::Fail() {
  mChannel->UpgSubStep.store(UPG_SUB_DONE);
  mChannel->sys_upg_status.store(UPG_FAIL);
}

void UpgradeEngine::Lose() {
  mLinkLost = true;
  Fail();
}

std::uint8_t UpgradeEngine::ReadAckStep() {
  if (!mChannel->IsConnected()) {
    Lose();
    return Progress();
  }
  WriteLog(u"begain to read data...\n");
  const int got = ReadReply(mSettings.readTimeoutMs);
  if (got < 0) {
    // The device went away during the read.
    Lose();
    return Progress();
  }
  if (got == 0) {
    if (++mSilentReads >= mSettings.silentReadsLimit) Fail();
    return Progress();
  }
  mSilentReads = 0;
  const std::uint32_t state = mChannel->sys_upg_status.load();
  if (state == UPG_SEND_BIN_DATA) {
    mChannel->UpgSubStep.store(UPG_SUB_SEND);
  } else if (state == UPG_FAIL) {
    mChannel->UpgSubStep.store(UPG_SUB_DONE);
  }
  return Progress();
}

std::uint8_t UpgradeEngine::SendStep() {
  std::memset(mBlock, 0, sizeof mBlock);
  if (IsMcuTarget(mImages.target)) {
    const bool bl = IsBootloaderTarget(mImages.target);
    if (mMcuRemaining == 0) {
      SendFinish(MCMD_MCU, bl ? 0xA3 : 0x04,
                 bl ? u"upgrade mcu bootloader finished!\n" : u"upgrade mcu finished!\n");
      return Progress();
    }
    if (!mChannel->IsConnected()) {
      Lose();
      return Progress();
    }
    std::uint32_t n = kMcuBlockData;
    if (mMcuRemaining == mImages.mcu.size && mImages.mcu.size % kMcuBlockData != 0)
      n = mImages.mcu.size % kMcuBlockData;
    mMcuRemaining -= n;
    PutU32(mBlock, mMcuRemaining);
    std::memcpy(mBlock + 4, mImages.mcu.data + mMcuRemaining, n);
    mChannel->sys_upg_status.store(UPG_WAITING_BIN_DATA_ACK);
    mChannel->UpgSubStep.store(UPG_SUB_SENT);
    if (!Send(MCMD_MCU, bl ? 0xA2 : 0x03, mBlock, 4 + kMcuBlockData)) Fail();
    return Progress();
  }

  if (mDspSent >= mImages.dsp.size) {
    SendFinish(MCMD_SCENE, 0x05, u"upgrade dsp finished!\n");
    return Progress();
  }
  const std::uint32_t left = mImages.dsp.size - mDspSent;
  const std::uint32_t n = left < kFlashBlockData ? left : kFlashBlockData;
  std::memcpy(mBlock + 5, mImages.dsp.data + mDspSent, n);
  mDspSent += n;
  WriteLog(u"Total file len %ld; current read pos: %ld;  has read len %ld.\n", static_cast<long>(mImages.dsp.size),
           static_cast<long>(n), static_cast<long>(mDspSent));
  if (!mChannel->IsConnected()) {
    Lose();
    return Progress();
  }
  PutU32(mBlock, mDspSent - n);
  mBlock[4] = static_cast<std::uint8_t>(n);
  mChannel->sys_upg_status.store(UPG_WAITING_BIN_DATA_ACK);
  mChannel->UpgSubStep.store(UPG_SUB_SENT);
  if (!Send(MCMD_SCENE, 0x04, mBlock, static_cast<std::uint8_t>(5 + n))) Fail();
  return Progress();
}

void UpgradeEngine::SendFinish(std::uint8_t mcmd, std::uint8_t sub, const char16_t* finishedLine) {
  // The finish and the reading of its acknowledgement are one request: the device
  // restarts right after it, and whoever reacts to that (closing the device on its
  // removal) waits until the acknowledgement has been read.
  auto lock = mChannel->LockRequest();
  // The MCU program and the boot loader restart as soon as they take the finish: the
  // removal that follows may be handled before this returns.
  if (mcmd == MCMD_MCU) mChannel->mRestartPlanned.store(true);
  if (!Send(mcmd, sub, nullptr, 0)) {
    Fail();
    return;
  }
  mChannel->UpgSubStep.store(UPG_SUB_DONE);
  mChannel->sys_upg_status.store(UPG_FINISH);
  WriteLog(finishedLine);
  mFinishAcked = ReadAck(mcmd, sub) == 1 && AckSeen(mcmd, sub, true);
  if (!mFinishAcked) WriteLog(u"upgrade finish not acknowledged\n");
}

std::uint8_t UpgradeEngine::EndStep() {
  // Done only when every block was acknowledged and the device accepted the finish.
  const bool ok = mChannel->sys_upg_status.load() == UPG_FINISH && mFinishAcked;
  // The processor restarts after an accepted MCU or boot loader finish, and after an
  // accepted reboot command.
  bool restarts = ok;
  if (mImages.target == UPG_TARGET_FLASH) {
    WriteLog(u"MCU_Reboot_Ctrl\n");
    auto lock = mChannel->LockRequest();
    mChannel->mRestartPlanned.store(true);
    // Attempted after a failure too; without a device it fails and is ignored.
    restarts = Send(MCMD_MCU, 0x8F, nullptr, 0) && ReadAck(MCMD_MCU, 0x8F) == 1 && AckSeen(MCMD_MCU, 0x8F, true);
  }
  ResetTransfer();
  EndLink(restarts);
  mChannel->sys_upg_status.store(UPG_IDLE);
  mChannel->UpgSubStep.store(UPG_SUB_DONE);
  return ok ? UPG_PROGRESS_DONE : UPG_PROGRESS_FAIL;
}

std::uint8_t UpgradeEngine::UpgradeProcess() {
  if (!mActive) return UPG_PROGRESS_FAIL;
  const std::int16_t sub = mChannel->UpgSubStep.load();
  // The sub-step is tested before the state: while a reply is due the state is
  // UPG_WAITING_BIN_DATA_ACK, which the switch below would end as failed.
  if (sub == UPG_SUB_SENT) {
    mChannel->UpgSubStep.store(UPG_SUB_READ_ACK);
    return Progress();
  }
  if (sub == UPG_SUB_READ_ACK) return ReadAckStep();
  switch (mChannel->sys_upg_status.load()) {
    case UPG_SEND_BIN_DATA:
      return SendStep();
    case UPG_FINISH:
    case UPG_FAIL:
      return EndStep();
    default:
      // Nothing can move the transfer on from here (its state was changed under it):
      // end it as failed rather than turn in place.
      Fail();
      return EndStep();
  }
}

void UpgradeEngine::Abort() {
  if (!mActive) return;
  WriteLog(u"upgrade stopped\n");
  ResetTransfer();
  EndLink(false);
  mChannel->sys_upg_status.store(UPG_IDLE);
  mChannel->UpgSubStep.store(UPG_SUB_DONE);
}

}  // namespace fw
