// The device link against the simulated processor with faults injected: late, split,
// junk, cut and missing replies, NOT_READY first, read and write errors, silence. After
// each fault the following requests get their own replies; a failed write costs no read;
// a silent device holds neither a close nor a request from the window for long.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e_fixture.h"
#include "tests/support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

sim::Fault On(sim::FaultKind kind, int mcmd, int sub, int op, int param_ms = 0, int count = 1) {
  sim::Fault f;
  f.kind = kind;
  f.mcmd = mcmd;
  f.sub = sub;
  f.op = op;
  f.count = count;
  f.param_ms = param_ms;
  return f;
}

// Waits until the processor has received `n` requests of this main and sub-command.
void WaitForRequests(int mcmd, int sub, int n, std::source_location where = std::source_location::current()) {
  testsupport::SleepUntil(
      [&] {
        int seen = 0;
        for (const auto& r : sim::ReceivedRequests())
          if (r.mcmd == mcmd && r.sub == sub) ++seen;
        return seen >= n;
      },
      "the processor to receive the requests", where);
}

class FaultInjection : public e2e::DeviceLink {
 protected:
  void SetUp() override {
    e2e::DeviceLink::SetUp();
    zdev::RequestLimits limits;
    limits.requestMs = 500;
    ch_->SetRequestLimits(limits);
  }
  // Twenty requests of three kinds, each of which must bring its own value back.
  void ExpectEveryRequestGetsItsOwnReply() {
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(i);
      switch (i % 3) {
        case 0: {
          EXPECT_EQ(ch_->Get_Mute(), 1);
          EXPECT_EQ(Take()->Values(main_, WM_DSP_VALUE, 4).size(), 1u);
          break;
        }
        case 1: {
          EXPECT_EQ(ch_->Get_Source(), 1);
          EXPECT_EQ(Take()->Values(main_, WM_DSP_VALUE, 1).size(), 1u);
          break;
        }
        default: {
          EXPECT_EQ(ch_->Get_CH_Lock(0), 1);
          EXPECT_EQ(Take()->Records<LockValue>(main_, WM_DSP_VALUE, 15).size(), 1u);
          break;
        }
      }
    }
    EXPECT_TRUE(ch_->Hand_Connect());
    Take();
  }
};

TEST_F(FaultInjection, AfterEachFaultTheNextRequestsGetTheirOwnReplies) {
  struct Case {
    const char* name;
    sim::Fault fault;
    bool ownReply;  // whether the faulty request still gets its value
  };
  const int get = OP_GET;
  const std::vector<Case> cases = {
      {"late reply", On(sim::FaultKind::kLateReply, 1, 0x02, get, 700), false},
      {"NOT_READY first", On(sim::FaultKind::kNotReady, 1, 0x02, get, 50), true},
      {"junk report first", On(sim::FaultKind::kJunkReport, 1, 0x02, get), true},
      {"split frame", On(sim::FaultKind::kSplitFrame, 1, 0x02, get), true},
      {"read error", On(sim::FaultKind::kReadError, 1, 0x02, get), false},
      {"truncated report", On(sim::FaultKind::kTruncatedReport, 1, 0x02, get), false},
      {"corrupt checksum", On(sim::FaultKind::kCorruptChecksum, 1, 0x02, get), false},
      {"doubled frame", On(sim::FaultKind::kDoubleFrame, 1, 0x02, get), true},
      {"failed write", On(sim::FaultKind::kWriteFails, 1, 0x02, get), false},
      {"silence", On(sim::FaultKind::kSilence, 1, 0x02, get), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ClearFaults();
    sim::AddFault(c.fault);
    EXPECT_EQ(ch_->Get_Main_Volume(), c.ownReply ? 1 : 0);
    if (c.ownReply) {
      EXPECT_FALSE(Take()->Values(main_, WM_DSP_VALUE, 2).empty());
    }
    ExpectEveryRequestGetsItsOwnReply();
    // A reply that came too late has been decoded on the way all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.fault.kind == sim::FaultKind::kLateReply ? 300 : 0));
    Take();
  }
}

TEST_F(FaultInjection, HandConnectSucceedsOnlyOnItsOwnHandshake) {
  // The handshake of an earlier, timed-out attempt arrives while nothing reads.
  sim::AddFault(On(sim::FaultKind::kLateReply, 3, 0x08, OP_SET, 700));
  EXPECT_FALSE(ch_->Hand_Connect());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Now the device is silent to the next one: the stale handshake must not count.
  sim::AddFault(On(sim::FaultKind::kSilence, 3, 0x08, OP_SET));
  EXPECT_FALSE(ch_->Hand_Connect());
  EXPECT_TRUE(ch_->Hand_Connect());
  Take();
}

TEST_F(FaultInjection, AFailedWriteCostsNoRead) {
  ch_->SetRequestLimits(zdev::RequestLimits{});  // the full 10 s
  sim::AddFault(On(sim::FaultKind::kWriteFails, 1, 0x04, OP_GET));
  auto t = Clock::now();
  EXPECT_EQ(ch_->Get_Mute(), 0);
  EXPECT_LT(MsSince(t), 2000);

  // Three queued commands whose writes fail hold the next request up for no read at all.
  // (Three channels' mutes: none of them replaces another in the queue.)
  sim::AddFault(On(sim::FaultKind::kWriteFails, 1, 0x09, OP_SET, 0, 3));
  ch_->EnableCmdQueue();
  const std::uint8_t on[1] = {1};
  for (std::uint8_t c : {0, 1, 2}) ch_->Mute_Ch_Ctrl(0, 0, c, c, on, false);
  t = Clock::now();
  // A marker behind them in the same queue.
  ch_->Main_Volume_Ctrl(-7, false);
  WaitForRequests(1, 0x02, 1);
  EXPECT_LT(MsSince(t), 2000);
  EXPECT_EQ(ch_->Get_Source(), 1);
  EXPECT_LT(MsSince(t), 2000);
  Take();
}

TEST_F(FaultInjection, ClosingDuringASilentReadEndsItAtOnce) {
  ch_->SetRequestLimits(zdev::RequestLimits{});
  enum Way { kClose, kUnplug, kCloseBehindTheWorker };
  for (const Way way : {kClose, kUnplug, kCloseBehindTheWorker}) {
    SCOPED_TRACE(way == kClose ? "closed" : way == kUnplug ? "unplugged" : "closed while the worker reads");
    if (!ch_->IsConnected() || !sim::IsPresent()) {
      sim::Plug();
      ch_->OpenHIDDevice();
    }
    sim::ClearFaults();
    sim::ClearTrace();
    Clock::time_point returned;
    std::thread reader;
    if (way == kCloseBehindTheWorker) {
      sim::AddFault(On(sim::FaultKind::kSilence, 1, 0x04, OP_SET));
      ch_->EnableCmdQueue();
      ch_->Mute_Ctrl(1, false);
    } else {
      sim::AddFault(On(sim::FaultKind::kSilence, 1, 0x04, OP_GET));
      reader = std::thread([&] {
        ch_->Get_Mute();
        returned = Clock::now();
      });
    }
    WaitForRequests(1, 0x04, 1);
    testsupport::SleepUntil([&] { return ch_->IsReading(); }, "the channel to read");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t = Clock::now();
    if (way == kUnplug) {
      sim::Unplug();
    } else {
      ch_->CloseHIDDevice(true);
      // Far below the read's 10 s limit; the reads wait in slices of 20 ms.
      EXPECT_LT(MsSince(t), 1000);
      EXPECT_FALSE(ch_->IsConnected());
    }
    if (reader.joinable()) {
      reader.join();
      EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returned - t).count(), 1000);
    }
    ch_->DisableCmdQueue();
    Take();
  }
  sim::Plug();
}

TEST_F(FaultInjection, ARequestBehindSilentQueuedCommandsWaitsAtMostOneLimit) {
  zdev::RequestLimits limits;
  limits.requestMs = 1000;
  ch_->SetRequestLimits(limits);
  // Three channels' mutes: commands for different targets, none of which replaces another.
  sim::AddFault(On(sim::FaultKind::kSilence, 1, 0x09, OP_SET, 0, 3));
  ch_->EnableCmdQueue();
  const std::uint8_t on[1] = {1};
  for (std::uint8_t c : {0, 1, 2}) ch_->Mute_Ch_Ctrl(0, 0, c, c, on, false);
  WaitForRequests(1, 0x09, 1);
  const auto t = Clock::now();
  EXPECT_EQ(ch_->Get_Source(), 1);
  // One limit at most (three silent commands used to cost three).
  EXPECT_LT(MsSince(t), 2 * limits.requestMs);
  WaitForRequests(1, 0x09, 3);
  // The device answers again: queued commands wait for their replies once more.
  ch_->Mute_Ctrl(1, false);
  WaitForRequests(1, 0x04, 1);
  EXPECT_EQ(ch_->Get_Mute(), 1);
  EXPECT_FALSE(ch_->DeviceSilent());
  Take();
}

}  // namespace
