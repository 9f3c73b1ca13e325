// The upgrade engine: transfers one verified image to the processor over the command
// channel's transport. UpgradeStart reads and checks the file, puts the device into
// upgrade mode (re-opening it when it restarts into its loader) and sends the start
// command with the image's HEAD; UpgradeProcess then performs one step per call (send a
// block, arm the read, read its acknowledgement) until it reports 101 (done) or 255
// (failed). The acknowledgements are decoded by the channel, which moves its upgrade
// state (sys_upg_status) and sub-step.
//
// The caller holds the device alone for the whole upgrade: it disables the command queue
// first; UpgradeStart then waits until the queue's worker is idle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/frame_scan.h"
#include "firmware/image_files.h"

class HidCmdChannel;

namespace fw {

constexpr std::uint8_t UPG_PROGRESS_DONE = 101;
constexpr std::uint8_t UPG_PROGRESS_FAIL = 255;

// The engine's waits and bounds; tests shorten them.
struct EngineSettings {
  int rebootWaitMs = 8000;       // after closing a device that restarts into its loader
  int reopenRetryMs = 500;       // between attempts to open it again
  int reopenAttempts = 10;
  int readTimeoutMs = 10000;     // one reply
  int silentReadsLimit = 3;      // reads in a row that bring nothing before the transfer fails
  int queueIdleTimeoutMs = 30000;  // for the command worker to finish what it had queued
};

// The settings every engine starts with; tests may change them for the whole process.
EngineSettings& DefaultEngineSettings();

class UpgradeEngine {
 public:
  explicit UpgradeEngine(HidCmdChannel* channel, const EngineSettings& settings = DefaultEngineSettings());
  ~UpgradeEngine();
  UpgradeEngine(const UpgradeEngine&) = delete;
  UpgradeEngine& operator=(const UpgradeEngine&) = delete;

  // 0 (call UpgradeProcess), or 1 to 4 with the state back at UPG_IDLE.
  int UpgradeStart(std::u16string_view path);
  // 0..100 progress, 101 done, 255 failed.
  std::uint8_t UpgradeProcess();
  // Ends a transfer that its caller stops: buffers released, state UPG_IDLE. Nothing
  // after a transfer that already ended.
  void Abort();

  // The readers with the channel's settings around them.
  int MCUUpgParsingFile(std::u16string_view path);
  int MCUUpgBLParsingFile(std::u16string_view path);
  int FlashUpgParsingFile(std::u16string_view path);
  int ParsingMergedFWFile(std::u16string_view path);
  void SetForceUpdate(std::uint8_t flag) { mForce = flag; }

  // Start helpers: 4 when the start was refused, else 0 with the sub-step UPG_SUB_SEND.
  int McuUpgStart();
  int McuBLUpgStart();
  int FlashUpgStart();

  const UpgImages& Images() const { return mImages; }
  std::uint8_t Target() const { return mImages.target; }
  std::uint32_t McuRemaining() const { return mMcuRemaining; }
  std::uint32_t DspSent() const { return mDspSent; }
  bool Active() const { return mActive; }
  // The last transfer lost the processor: a write or a read failed, or the device could
  // not be opened again after its restart. The engine has closed the link then.
  bool LinkLost() const { return mLinkLost; }
  // The processor runs its boot loader since the last transfer began (it did then, or
  // the transfer restarted it into the loader).
  bool InLoader() const { return mInLoader; }
  // The last transfer ended with the processor restarting; the engine closed the link.
  bool Restarting() const { return mRestarts; }
  // The device's opening count when the last transfer ended its link (none when it has
  // not got that far).
  std::optional<std::uint32_t> EndOpenCount() const { return mEndOpenCount; }

 private:
  ImageCheck Check() const;
  bool WaitQueueIdle();
  bool Send(std::uint8_t mcmd, std::uint8_t sub, const std::uint8_t* payload, std::uint8_t len);
  // One read through the channel's parser within `timeoutMs`; the bytes are dumped to the
  // log. Returns the hidapi result (bytes, 0 time-out, -1 device gone).
  int ReadReply(int timeoutMs);
  // The reply of a command sent at once: reads until an acknowledgement of mcmd/sub has
  // come (decoded on the way, so it moves the upgrade state) or one reply's time limit
  // has passed; a report without it (another frame, bytes without a frame, half a frame)
  // does not end the wait. 1 answered, 0 not answered, -1 the device is gone.
  int ReadAck(std::uint8_t mcmd, std::uint8_t sub);
  // Whether the bytes read by the last ReadAck hold an acknowledgement of mcmd/sub
  // (with `readyOnly`, one saying ACK_READY).
  bool AckSeen(std::uint8_t mcmd, std::uint8_t sub, bool readyOnly) const;
  int StartCommand(std::uint8_t mcmd, std::uint8_t sub, const std::uint8_t* head);
  std::uint8_t Progress() const;
  std::uint8_t SendStep();
  std::uint8_t EndStep();
  // Sends the finish command, logs `finishedLine` and reads its acknowledgement; a finish
  // that could not be written fails the transfer.
  void SendFinish(std::uint8_t mcmd, std::uint8_t sub, const char16_t* finishedLine);
  std::uint8_t ReadAckStep();
  void Fail();
  // Fail() for a processor that is gone.
  void Lose();
  // The transfer has ended: a lost link is closed (its handle is dead), and so is the
  // link of a processor that restarts (after a success, or after the DSP flash reboot
  // command).
  void EndLink(bool restarts);
  void ResetTransfer();

  HidCmdChannel* mChannel;
  EngineSettings mSettings;
  UpgImages mImages;
  std::uint8_t mForce = 0;
  std::uint32_t mMcuRemaining = 0;
  std::uint32_t mDspSent = 0;
  std::uint8_t mBlock[128] = {};
  int mSilentReads = 0;
  bool mActive = false;         // a transfer is set up and has not ended
  bool mFinishAcked = false;
  bool mLinkLost = false;
  bool mInLoader = false;
  bool mRestarts = false;
  std::optional<std::uint32_t> mEndOpenCount;
  bool mCollect = false;                 // ReadReply keeps the bytes for ReadAck
  std::vector<std::uint8_t> mAckBytes;  // what came back since the command ReadAck answers
};

}  // namespace fw
