// Construction and destruction of the command channel, the command worker and the two
// sending tails shared by every builder.
#include <cstdlib>
#include <string>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "device/pending_cmds.h"
#include "platform/systime.h"

using namespace zdev;

namespace {
constexpr std::size_t kQueueCapacity = 256;
}  // namespace

HidCmdChannel::HidCmdChannel() : mCmdQueue(kQueueCapacity) {
  mRunning.store(1);
  mQueueEnabled.store(0);
  mWorker = new ThreadRunner();
  mWorker->Start(&HidCmdChannel::McuCmdThread, this);
}

HidCmdChannel::~HidCmdChannel() {
  mRunning.store(0);
  WakeWorker();
  mWorker->Join();
  delete mWorker;
  mWorker = nullptr;
  // mCmdQueue's destructor frees whatever a producer queued after the worker ended.
}

void HidCmdChannel::McuCmdThread(void* channel) { static_cast<HidCmdChannel*>(channel)->RunWorker(); }

void HidCmdChannel::LogQueuedCmd(const McuCmd& cmd) {
  if (!IsLogEnabled()) return;
  WriteLog(u"get mcmd 0x%02x subcmd 0x%02x optype 0x%02x len 0x%02x ", cmd.mcmd, cmd.subcmd, cmd.optype, cmd.len);
  // A set-password payload is its length followed by the characters, which stay out of the log.
  const bool pwd = cmd.mcmd == MCMD_MCU && cmd.subcmd == 0x0D && cmd.len > 0 && cmd.cmd_data;
  for (int i = 0; i < cmd.len && cmd.cmd_data; ++i) {
    if (pwd && i >= 1 && i <= cmd.cmd_data[0])
      WriteLog(u"cmd_data[i](0x**) ");
    else
      WriteLog(u"cmd_data[i](0x%02x) ", cmd.cmd_data[i]);
  }
  WriteLog(u"\n");
}

void HidCmdChannel::RunWorker() {
  WriteLog(u"McuCmdThread start\n");
  McuCmd cmd;
  // What was taken off the queue and waits to be written; a set superseded meanwhile by a
  // newer one for the same target is dropped there, unwritten.
  PendingCmds pending;
  while (mRunning.load(std::memory_order_relaxed) == 1) {
    TakeQueued(pending);
    if (!pending.TakeFront(cmd)) {
      WaitForWork();
      continue;
    }
    LogQueuedCmd(cmd);
    // A close waiting for the device goes first.
    while (mCloseWaiting.load() > 0 && mRunning.load(std::memory_order_relaxed) == 1) Sleep(1);
    auto lock = LockRequest();
    const bool written = SendCtrlCommand(cmd.mcmd, cmd.subcmd, cmd.optype, cmd.cmd_data, cmd.len);
    std::free(cmd.cmd_data);
    // No read after a failed write; while the device is silent, no wait for a reply (what
    // it says later is decoded before the next write).
    Outcome outcome = Outcome::kNotSent;
    if (written)
      ReadReply(cmd.mcmd, cmd.subcmd, cmd.optype == OP_GET, DeviceSilent() ? 0 : LimitMs(Limit::kRequest), &outcome);
    // Counted before the command stops counting as in flight, so a caller that sees the
    // queue idle also sees every failure of what it queued.
    if (outcome != Outcome::kAccepted) mQueuedFailures.fetch_add(1, std::memory_order_acq_rel);
    mQueuedCommands.fetch_sub(1, std::memory_order_acq_rel);
  }
  while (pending.TakeFront(cmd) || mCmdQueue.try_dequeue(cmd)) {
    LogQueuedCmd(cmd);
    std::free(cmd.cmd_data);
    mQueuedCommands.fetch_sub(1, std::memory_order_acq_rel);
  }
  WriteLog(u"McuCmdThread end\n");
}

void HidCmdChannel::WakeWorker() {
  {
    std::lock_guard<std::mutex> lock(mWakeLock);
    mWakePending = true;
  }
  mWake.notify_one();
}

void HidCmdChannel::WaitForWork() {
  std::unique_lock<std::mutex> lock(mWakeLock);
  mWake.wait(lock, [this] { return mWakePending; });
  mWakePending = false;
}

void HidCmdChannel::TakeQueued(PendingCmds& pending) {
  McuCmd cmd;
  while (mCmdQueue.try_dequeue(cmd)) {
    const int dropped = pending.Add(cmd);
    if (dropped == 0) continue;
    WriteLog(u"drop superseded mcmd 0x%02x subcmd 0x%02x\n", cmd.mcmd, cmd.subcmd);
    mQueuedCommands.fetch_sub(dropped, std::memory_order_acq_rel);
  }
}

bool HidCmdChannel::Enqueue(const McuCmd& cmd) {
  {
    std::lock_guard<std::mutex> producer(mProducerLock);
    // Counted before it becomes visible to the worker, so the count never reads 0 while a
    // command waits or is in flight.
    mQueuedCommands.fetch_add(1, std::memory_order_acq_rel);
    if (!mCmdQueue.enqueue(cmd)) {
      mQueuedCommands.fetch_sub(1, std::memory_order_acq_rel);
      return false;
    }
  }
  WakeWorker();
  return true;
}

int HidCmdChannel::SendMalloced(std::uint8_t mcmd, std::uint8_t subcmd, std::uint8_t optype, std::uint8_t* payload,
                                std::uint8_t len, bool syncMode, Limit limit) {
  if (syncMode) {
    const int r = SendAndRead(mcmd, subcmd, optype, payload, len, limit);
    std::free(payload);
    return r;
  }
  if (mQueueEnabled.load(std::memory_order_relaxed) != 1) {
    std::free(payload);
    return 0;
  }
  if (!Enqueue(McuCmd{mcmd, subcmd, optype, payload, len})) std::free(payload);
  return 0;
}

int HidCmdChannel::LimitMs(Limit limit) {
  auto lock = LockRequest();
  switch (limit) {
    case Limit::kRequest:
      return mLimits.requestMs;
    case Limit::kShort:
      return mLimits.shortMs;
    case Limit::kFactoryDefault:
      return mLimits.factoryDefaultMs;
    case Limit::kNoRead:
      break;
  }
  return 0;
}

namespace {
// The outcome of each thread's last immediate request.
thread_local HidCmdChannel::Outcome tLastOutcome = HidCmdChannel::Outcome::kAccepted;
}  // namespace

HidCmdChannel::Outcome HidCmdChannel::LastOutcome() { return tLastOutcome; }

int HidCmdChannel::SendAndRead(std::uint8_t mcmd, std::uint8_t subcmd, std::uint8_t optype,
                               const std::uint8_t* payload, std::uint8_t len, Limit limit) {
  auto lock = LockRequest();
  if (!SendCtrlCommand(mcmd, subcmd, optype, payload, len)) {
    tLastOutcome = Outcome::kNotSent;
    return 0;
  }
  if (limit == Limit::kNoRead) {
    tLastOutcome = Outcome::kAccepted;
    return 0;
  }
  Outcome outcome = Outcome::kUnanswered;
  const bool answered = ReadReply(mcmd, subcmd, optype == OP_GET, LimitMs(limit), &outcome);
  tLastOutcome = outcome;
  return answered ? 1 : 0;
}
