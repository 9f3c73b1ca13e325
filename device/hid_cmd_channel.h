// The command channel: the program's only path to the processor.
//
// Transport: one output report of 65 bytes per command (report id 0, AA 55, N, main
// command, sub-command, operation, payload, checksum, zero fill), input reports of 64
// bytes passed through a 1024-byte receive ring and a byte-wise frame parser, and every
// complete frame handed to the reply decoder of its main command. Decoders run on the
// thread that performed the read and report to the registered windows by posted messages.
//
// One request at a time: a request is one output report and, when its sender reads a
// reply, that read. The request lock is recursive and is held from before the write until
// the read returns; LockRequest() gives callers that drive the transport themselves (the
// firmware engine) the same guarantee.
//
// Builders: one method per device command, named after the command. Builders of
// queueable commands take a final `syncMode`: true sends at once and reads one reply on
// the caller's thread, false queues the command for the worker thread (or drops it while
// the queue is disabled).
//
// Every reply reaches its own request: before each write the input already pending is
// read and decoded without waiting, and after it the reads go on until a frame of the
// request's main and sub-command has been decoded or the request's time limit has
// passed (frames of other commands met on the way are decoded as they come). Reads wait
// in short slices, so closing the device or destroying the channel ends a read in
// progress at once. A failed write costs no read; once a request has gone unanswered for
// its whole limit, queued commands are written without waiting for replies until the
// device answers again.
//
// A set is accepted by its ACK_READY and refused by NOT_READY (or any other status); a
// request for values is accepted by the values. What became of each request is kept: per
// thread for the immediate ones, as a running count of failures for the queued ones, so
// that callers writing many settings can tell whether all arrived.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string>

#include "device/cmd_queue.h"
#include "device/protocol.h"
#include "device/thread_runner.h"
#include "platform/winmsg.h"

struct hid_device_;

namespace zdev {

class PendingCmds;

// Time limits of requests in milliseconds. Tests shorten them.
struct RequestLimits {
  int requestMs = kReadTimeoutMs;               // nearly every request
  int shortMs = kShortReadTimeoutMs;            // the quick version and configuration gets
  int factoryDefaultMs = kFactoryDefaultTimeoutMs;
  int sliceMs = 20;                             // one wait of a read; a close is seen between two
  int notReadyGraceMs = 500;                    // how long a value reply is awaited after its NOT_READY
};

}  // namespace zdev

class HidCmdChannel {
 public:
  // Starts the worker thread; the queue starts disabled.
  HidCmdChannel();
  // Stops and joins the worker (queued commands are logged and freed, not sent). The
  // device is not closed here.
  ~HidCmdChannel();
  HidCmdChannel(const HidCmdChannel&) = delete;
  HidCmdChannel& operator=(const HidCmdChannel&) = delete;

  // ---- Device ---------------------------------------------------------------------
  void OpenHIDDevice();
  // With `notify`, tells the device first that the PC leaves (PC_Connect 0).
  void CloseHIDDevice(bool notify);
  bool IsConnected() const { return mHidHandle.load(std::memory_order_acquire) != nullptr; }
  bool IsReading() const { return mReading.load(std::memory_order_relaxed) != 0; }

  void SetMainWindow(HWND hwnd) { mMainWnd.store(hwnd, std::memory_order_release); }
  // Empties a window slot (below) that still names `window`; one that a newer window
  // has taken meanwhile stays.
  static void ReleaseWindowSlot(std::atomic<HWND>& slot, HWND window) {
    slot.compare_exchange_strong(window, nullptr, std::memory_order_acq_rel);
  }
  // Image model code expected by the firmware files, then the device's words.
  void SetDeviceInfo(std::uint8_t imageModel, std::int32_t outputs, std::int32_t inputs,
                     std::int32_t trimHundredths);

  // ---- Transport --------------------------------------------------------------------
  void SetRequestLimits(const zdev::RequestLimits& limits);
  zdev::RequestLimits RequestLimitsInUse();
  // True once a request has gone unanswered for its whole limit, until a frame arrives.
  bool DeviceSilent() const { return mDeviceSilent.load(std::memory_order_relaxed); }

  // What became of a request.
  enum class Outcome {
    kAccepted,    // ACK_READY, the values asked for, or written when no reply is read
    kRefused,     // NOT_READY or another status; for values, NOT_READY and none within the grace
    kUnanswered,  // no reply within the limit, or the read failed or was interrupted
    kNotSent,     // no device, or the write failed
  };
  // The outcome of the last immediate request sent by the calling thread (kAccepted before
  // any).
  static Outcome LastOutcome();
  // Queued commands the worker has finished without the device accepting them (refused,
  // unanswered or not written), counted since the channel started. Dropped commands (queue
  // disabled) are not counted.
  std::uint32_t QueuedFailures() const { return mQueuedFailures.load(std::memory_order_acquire); }

  // The request lock; hold it from before a write until its read has returned.
  std::unique_lock<std::recursive_mutex> LockRequest() { return std::unique_lock<std::recursive_mutex>(mRequestLock); }
  // Decodes the input already pending (without waiting), then frames and writes one output
  // report; false without a device, while a close waits for the device, on a write error
  // or for a payload longer than 57 bytes. Neither waits for a reply nor frees the payload.
  bool SendCtrlCommand(std::uint8_t mcmd, std::uint8_t subcmd, std::uint8_t optype,
                       const std::uint8_t* payload, std::uint8_t len);
  // Reads one input report into `buffer` (at least 64 bytes) within the time limit and
  // decodes the frames it completes. True when any byte was read. A close of the device
  // or the channel's destruction ends the wait within one slice.
  bool ReadHIDData(std::uint8_t* buffer, int timeoutMs);
  // The buffer every device read of the channel uses.
  std::uint8_t* InBuf() { return mInBuf; }
  int NumberOfBytesRead() const { return mNumberOfBytesRead; }
  // What the last read's hidapi call gave: bytes read, 0 on a time-out, -1 on an error
  // (the device is gone) or when no device was open.
  int LastReadResult() const { return mLastReadResult.load(std::memory_order_acquire); }
  // Empties the receive ring and restarts the frame parser (before an upgrade start).
  void ClearRxRing();

  static std::uint8_t FrameChecksum(std::uint8_t n, std::uint8_t mcmd, const std::uint8_t* bytes);
  // Writes the local time as "year.month.day hour:minute:second:millisecond".
  static void LogTimeStamp();
  // Converts to the ANSI code page.
  static std::string ToAnsiString(const char16_t* wide);

  // ---- Queue and worker -------------------------------------------------------------
  void EnableCmdQueue() {
    mQueueEnabled.store(1, std::memory_order_relaxed);
    WakeWorker();
  }
  void DisableCmdQueue() { mQueueEnabled.store(0, std::memory_order_relaxed); }
  // True when no queued command waits and the worker is not sending or reading one; the
  // firmware upgrade waits for this (with the queue disabled) before it takes the device.
  bool IsCmdQueueIdle() const { return mQueuedCommands.load(std::memory_order_acquire) == 0; }

  // ---- DSP setting commands (main command 1) ---------------------------------------
  // Per-channel arrays hold one value per channel of ch_x..ch_y, element 0 for ch_x.
  void Source_Switch_Ctrl(std::uint8_t source, bool syncMode);
  void Main_Volume_Ctrl(std::int8_t volume, bool syncMode);
  void Subwoofer_Volume_Ctrl(std::int8_t volume, bool syncMode);
  void Mute_Ctrl(std::uint8_t mute, bool syncMode);
  void Input_Ch_Threshold_Ctrl(std::int8_t threshold, bool syncMode);

  void Mute_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                    std::span<const std::uint8_t> mutes, bool syncMode);
  void Phase_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                  std::span<const std::uint8_t> phases, bool syncMode);
  void CH_Type_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                    std::span<const std::uint8_t> types, bool syncMode);
  void PEQ_Bypass_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                       std::span<const std::uint8_t> bypass, bool syncMode);
  void Input_Trim_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                       std::span<const std::uint8_t> gains, bool syncMode);
  void Mute_Input_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                          std::span<const std::uint8_t> mutes, bool syncMode);
  void Input_Phase_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                        std::span<const std::uint8_t> phases, bool syncMode);

  // `pairs` holds 2 x count channel numbers: first and second channel of each pair.
  void CH_Link_Ctrl(std::uint8_t scene, std::uint8_t link, std::uint8_t count,
                    std::span<const std::uint8_t> pairs, bool syncMode);
  void CH_Trim_Link_Ctrl(std::uint8_t scene, std::uint8_t link, std::uint8_t count,
                         std::span<const std::uint8_t> pairs, bool syncMode);
  void CH_Delay_Link_Ctrl(std::uint8_t scene, std::uint8_t link, std::uint8_t count,
                          std::span<const std::uint8_t> pairs, bool syncMode);

  // iFilter: 2 high-pass, 1 low-pass.
  void Filter_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t iFilter,
                   std::uint16_t freq, std::uint8_t slope, std::uint8_t type, bool syncMode);
  void EQ_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band,
               std::uint16_t freq, float Q, float gain, bool syncMode);
  void Delay_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                  std::span<const float> delaysMs, bool syncMode);
  // Trims are attenuations in dB (non-negative).
  void Trim_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                 std::span<const float> trims, bool syncMode);
  // One input mask per output ch_x..ch_y.
  void Mix_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                   std::span<const std::int32_t> masks, bool syncMode);
  void Remap_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t outCh,
                     std::span<const std::uint8_t> inputs, std::uint8_t count, bool syncMode);
  void CH_Lock_Ctrl(std::uint8_t scene, std::uint8_t lock, bool syncMode);
  void DSP_Bypass_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t channel, std::uint8_t bypass,
                       bool syncMode);
  void PEQ_Reset_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t count,
                      std::span<const std::uint8_t> channels, bool syncMode);
  // One frequency, Q and gain per band of band..band_end.
  void Input_EQ_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band,
                     std::uint8_t band_end, std::span<const std::int32_t> freqs, std::span<const float> Qs,
                     std::span<const float> gains, bool syncMode);
  // One trim per output out_x..out_y.
  void Input_Mix_Trim_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t inCh, std::uint8_t out_x,
                           std::uint8_t out_y, std::span<const std::int8_t> trims, bool syncMode);

  // DSP get commands: sent at once; each returns whether its read brought bytes.
  int Get_Source_Config();
  int Get_Source();
  int Get_Main_Volume();
  int Get_Subwoofer_Volume();
  int Get_Mute();
  int Get_Filter(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_EQ(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band, std::uint8_t band_end);
  int Get_Delay(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Trim(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Mute_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Phase(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Mix_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Remap_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_CH_Type(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_CH_Link(std::uint8_t scene);
  int Get_CH_Lock(std::uint8_t scene);
  int Get_All_Bypass(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_PEQ_Reset(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_PEQ_Bypass(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Input_Trim(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Mute_Input_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Phase_Input_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  int Get_Input_EQ(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band,
                   std::uint8_t band_end);
  int Get_Input_Mix_CH_Trim(std::uint8_t scene, std::uint8_t source, std::uint8_t inCh, std::uint8_t out_x,
                            std::uint8_t out_y);
  // Queue or immediate; queued, they return 0.
  int Get_Input_Threshold(std::uint8_t scene, std::uint8_t source, bool syncMode);
  int Get_Input_Noise(std::uint8_t ch_x, std::uint8_t ch_y, bool syncMode);
  int Get_CH_Trim_Link(std::uint8_t scene);
  int Get_CH_Delay_Link(std::uint8_t scene);

  // ---- Room-correction commands (main command 1, 0x13..0x1E) -----------------------
  // action: 0 stop, 1 start, 2 apply, 3 discard; ircch: channel mask.
  void IRC_Ctrl(std::uint8_t action, std::uint16_t ircch, std::uint8_t irc_eqmode, bool syncMode);
  void IRC_Get();
  void IRC_Get_Distance(std::uint8_t ch, std::uint8_t ch_end);
  void IRC_Get_Trim(std::uint8_t ch, std::uint8_t ch_end);
  void IRC_Get_EQ(std::uint8_t ch, std::uint8_t band, std::uint8_t band_end);
  void IRC_Get_Spk_Size(std::uint8_t ch, std::uint8_t ch_end);
  void IRC_Get_Spk_Phase(std::uint8_t ch, std::uint8_t ch_end);
  void IRC_Get_Spk_Level(std::uint8_t ch, std::uint8_t ch_end);
  void IRC_Get_Spectrum(std::uint8_t ch, std::uint8_t band, std::uint8_t band_end);
  void IRC_Get_Noise_Level(std::uint8_t ch, std::uint8_t ch_end);
  void IRC_Get_RTA();
  void IRC_Set_Test_Mic(std::uint8_t on, bool syncMode);
  void IRC_Sel_Test_Module(std::uint8_t module, bool syncMode);

  // ---- Scene commands (main command 2) ---------------------------------------------
  int SaveScene(std::uint8_t scene, std::uint8_t immediately);
  int ReadScene(std::uint8_t from, std::uint8_t to);
  int DeleteScene(std::uint8_t scene);
  int SetSceneName(std::uint8_t scene, const std::uint8_t* name, std::uint8_t len);
  int Get_Scene_Name(std::uint8_t scene);
  int SetSceneProfile(std::uint8_t scene, std::uint16_t offset, const std::uint8_t* data, std::uint8_t len);
  int GetSceneProfile(std::uint8_t scene, std::uint16_t offset, std::uint8_t len);
  int GetSceneState(std::uint8_t value);
  int GetCurrentScene();

  // ---- System commands (main command 3) --------------------------------------------
  // Handshake: true only when a handshake reply was decoded during its read.
  bool Hand_Connect();
  int Get_Flash_Version();
  int Get_Bootloader_Version();
  int SetPWD(const char* characters, std::uint8_t len);
  int Get_PWD();
  // Written without reading a reply.
  void PC_Connect(std::uint8_t on);
  int MCU_Factory_Default();
  void Set_Power_Off_Time(int ms, bool syncMode);
  int Get_Delay_Power_Off_Time();

  // ---- Karaoke commands (main command 7) -------------------------------------------
  void KTV_Mic_Vol_Ctrl(int value, bool syncMode);
  void KTV_Music_Vol_Ctrl(int value, bool syncMode);
  void KTV_Howling_Ctrl(int value, bool syncMode);
  void KTV_Echo_Level_Ctrl(int value, bool syncMode);
  void KTV_Echo_Delay_Ctrl(int value, bool syncMode);
  void KTV_Reverb_Level_Ctrl(int value, bool syncMode);
  void KTV_Reverb_Time_Ctrl(int value, bool syncMode);
  void KTV_Voice_Changer_Ctrl(int value, bool syncMode);
  void KTV_Bass_Gain_Ctrl(int value, bool syncMode);
  void KTV_Treble_Gain_Ctrl(int value, bool syncMode);
  int Get_KTV_Mic_Vol();
  int Get_KTV_Music_Vol();
  int Get_KTV_Howling();
  int Get_KTV_Echo_Level();
  int Get_KTV_Echo_Delay();
  int Get_KTV_Reverb_Level();
  int Get_KTV_Reverb_Time();
  int Get_KTV_Voice_Changer();
  int Get_KTV_Bass_Gain();
  int Get_KTV_Treble_Gain();

  // ---- State shared with other threads ---------------------------------------------
  // Window slots, the receivers of the decoded replies: the main window's is set by the
  // manager's binding, a dialog's when it opens or starts an operation. Each window
  // empties its own slot when it goes (ReleaseWindowSlot), so that no handle outlives
  // its window; a reply for an empty slot is dropped like one for a window that is gone.
  std::atomic<HWND> mMainWnd{nullptr};
  std::atomic<HWND> mSceneWnd{nullptr};
  std::atomic<HWND> mAutoCalWnd{nullptr};
  std::atomic<HWND> mNoiseWnd{nullptr};

  std::atomic<std::uint8_t> mRunning{0};
  std::atomic<std::uint8_t> mQueueEnabled{0};
  // Model code of the last handshake from the application firmware; -1 before.
  std::atomic<std::int32_t> mModel{-1};
  // 1 when the last handshake came from the application firmware, 0 from boot mode.
  std::atomic<std::uint8_t> mAppRunning{0};
  std::atomic<std::uint8_t> mBootloaderVersion{0};
  // Firmware upgrade state and sub-step, moved by the acknowledgement decoding.
  std::atomic<std::uint32_t> sys_upg_status{UPG_IDLE};
  std::atomic<std::int16_t> UpgSubStep{UPG_SUB_SEND};
  // Set by the upgrade engine when the processor restarts at the end of a transfer (its
  // new firmware after a success, or the DSP flash reboot command); the equaliser manager
  // clears it when the device is opened again. A removal while it is set is that
  // restart, not a lost processor.
  std::atomic<bool> mRestartPlanned{false};
  // Counts the openings of the device: what was found out about one opening (how a
  // firmware transfer left the link) is stale once the device has been opened again.
  std::atomic<std::uint32_t> mOpenCount{0};

  std::uint8_t ImageModel() const { return mImageModel; }
  std::int32_t OutputCount() const { return mOutputCount; }
  std::int32_t InputCount() const { return mInputCount; }
  std::int32_t TrimHundredths() const { return mTrimHundredths; }

 private:
  // Receive path, all under the request lock.
  void PushRxByte(std::uint8_t b);
  void DrainRxRing();
  std::uint8_t ParseFrameByte(std::uint8_t state, std::uint8_t b, std::uint8_t& n, std::uint8_t& mcmd,
                              std::uint8_t* payload);
  void DispatchReply(std::uint8_t n, std::uint8_t mcmd, const std::uint8_t* payload);

  // Reply decoders; `len` is the number of valid payload bytes (N - 1).
  void ParseDspReply(const std::uint8_t* payload, int len);
  void ParseMcuReply(const std::uint8_t* payload, int len);
  void ParseSceneReply(const std::uint8_t* payload, int len);
  void ParseKtvReply(const std::uint8_t* payload, int len);
  void ParseIrcStatus(const std::uint8_t* payload, int len);

  // Posting: a record whose post fails is freed here.
  static void PostRecordOrFree(HWND hwnd, unsigned msg, std::uintptr_t wp, void* record);
  static void PostValue(HWND hwnd, unsigned msg, std::uintptr_t wp, std::intptr_t lp);

  // Which of the request limits a request waits for its reply.
  enum class Limit { kRequest, kShort, kFactoryDefault, kNoRead };

  // Sending tails. `payload` is malloc'd; SendMalloced frees it (or hands it to the queue).
  int SendMalloced(std::uint8_t mcmd, std::uint8_t subcmd, std::uint8_t optype, std::uint8_t* payload,
                   std::uint8_t len, bool syncMode, Limit limit = Limit::kRequest);
  // Immediate request of a caller-owned payload: write, then read until its reply has been
  // decoded (1) or its limit has passed (0); no read after a failed write.
  int SendAndRead(std::uint8_t mcmd, std::uint8_t subcmd, std::uint8_t optype, const std::uint8_t* payload,
                  std::uint8_t len, Limit limit);
  int LimitMs(Limit limit);
  // Reads until a frame of mcmd/sub has been decoded or `ms` has passed, under the request
  // lock. `needValues`: only a value reply (not an acknowledgement) answers the request.
  // True when the device answered (a refusal included); `outcome`, when given, says how.
  bool ReadReply(std::uint8_t mcmd, std::uint8_t sub, bool needValues, int ms, Outcome* outcome = nullptr);
  // Waits at most `remainingUs` (reduced by the time spent) for one report in slices.
  // Returns its size, 0 when the time has passed, -1 on a read error, -2 when the device
  // is gone or a close or the channel's end interrupts.
  int WaitReport(hid_device_* dev, std::uint8_t* buffer, std::int64_t& remainingUs);
  // One read as ReadHIDData does it, with the remaining time passed in and reduced.
  bool ReadOneReport(std::uint8_t* buffer, std::int64_t& remainingUs);
  // Logs, pushes and decodes `count` bytes of a report.
  void TakeReport(const std::uint8_t* buffer, int count);
  // Reads and decodes every report already pending, without waiting.
  void TakePendingInput(hid_device_* dev);
  // Moves every frame that may have started inside another one on by one byte.
  void StepShadowFrames(std::uint8_t b);
  bool ReadsInterrupted() const;
  bool Enqueue(const zdev::McuCmd& cmd);
  // Wakes the worker when it sleeps on an empty queue.
  void WakeWorker();
  // Sleeps until WakeWorker is called, or returns at once when it was called meanwhile.
  void WaitForWork();

  // Builder helpers.
  void PerChannelBytes(std::uint8_t sub, const char16_t* lineFormat, std::uint8_t scene, std::uint8_t source,
                       std::uint8_t ch_x, std::uint8_t ch_y, std::span<const std::uint8_t> values, bool syncMode);
  void LinkCommand(std::uint8_t sub, const char16_t* headFormat, std::uint8_t scene, std::uint8_t link,
                   std::uint8_t count, std::span<const std::uint8_t> pairs, bool syncMode);
  int GetRange(std::uint8_t sub, std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end);
  void IrcGetPair(std::uint8_t sub, std::uint8_t ch, std::uint8_t ch_end);
  void IrcGetBands(std::uint8_t sub, std::uint8_t ch, std::uint8_t band, std::uint8_t band_end);
  void KtvSet(std::uint8_t sub, int value, bool twoBytes, bool syncMode);

  static void McuCmdThread(void* channel);
  void RunWorker();
  // Moves everything queued into the worker's pending list, dropping superseded sets.
  void TakeQueued(zdev::PendingCmds& pending);
  static void LogQueuedCmd(const zdev::McuCmd& cmd);

  // Device words.
  std::uint8_t mImageModel = 0;
  std::int32_t mOutputCount = 6;
  std::int32_t mInputCount = 4;
  std::int32_t mTrimHundredths = 0;

  std::recursive_mutex mRequestLock;
  std::mutex mProducerLock;
  zdev::CmdQueue mCmdQueue;
  // The idle worker sleeps on mWake until a producer queues a command, the queue is
  // enabled or the channel stops; mWakePending (under mWakeLock) keeps a wake-up that
  // comes between its empty look at the queue and its wait.
  std::mutex mWakeLock;
  std::condition_variable mWake;
  bool mWakePending = false;
  // Commands queued and not yet finished by the worker (sent and their reply read).
  std::atomic<std::int32_t> mQueuedCommands{0};
  std::atomic<std::uint32_t> mQueuedFailures{0};

  // Receive ring and frame parser (under the request lock).
  std::int32_t mRxWrite = 0;
  std::int32_t mRxRead = 0;
  std::uint8_t mRxRing[zdev::kRxRingSize] = {};
  std::uint8_t mInBuf[zdev::kReportSize] = {};
  std::uint8_t mLastByte = 0;
  std::uint8_t mParseState = 0;
  std::uint8_t mFrameLen = 0;
  std::uint8_t mFrameMcmd = 0;
  std::uint8_t m_payload[zdev::kPayloadBufSize] = {};
  // Handshake replies decoded so far; Hand_Connect compares it around its read.
  std::uint32_t mHandshakeReplies = 0;
  // The reply the current request waits for, and what has come of it (under the lock).
  struct Expectation {
    bool active = false;
    std::uint8_t mcmd = 0, sub = 0;
    bool needValues = false;
    bool answered = false;
    bool notReady = false;
    bool accepted = false;  // ACK_READY, or the values asked for
  };
  Expectation mExpect;
  // For the read dump's password mask (log on only): a frame may start inside another one
  // (a report cut short lets the frame before it swallow the next frame's head), and the
  // parser finds it again when the outer frame is dropped, after its bytes were dumped.
  // Every frame head met starts a shadow parse, so their password bytes are masked too. At
  // most one waits for its second head byte and each other lives one frame, so 64 suffice.
  struct ShadowFrame {
    std::uint8_t state = 0, n = 0, mcmd = 0;
    std::uint8_t payload[60] = {};
  };
  ShadowFrame mShadowFrames[64];
  int mShadowFrameCount = 0;
  std::uint32_t mFramesDecoded = 0;
  zdev::RequestLimits mLimits;
  std::atomic<bool> mDeviceSilent{false};
  // Closes waiting for the request lock; reads give way to them.
  std::atomic<int> mCloseWaiting{0};

  std::atomic<hid_device_*> mHidHandle{nullptr};
  std::int32_t mNumberOfBytesRead = 0;
  std::atomic<std::int32_t> mLastReadResult{0};
  std::atomic<std::int32_t> mReading{0};

  zdev::ThreadRunner* mWorker = nullptr;
};
