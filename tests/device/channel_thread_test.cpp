// The command worker and the request lock, with more than one thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/shell/log.h"
#include "device/protocol.h"
#include "hid_standin.h"
#include "platform/appmsg.h"
#include "test_support.h"
#include "tests/support/wait.h"

using hidstub::Bytes;

namespace {

class ChannelThreadTest : public devtest::ChannelTest {
 protected:
  static void EchoResponder() { devtest::EchoResponder(); }
  std::vector<hidstub::Event> WaitForEvents(size_t n, std::source_location where = std::source_location::current()) {
    std::vector<hidstub::Event> got;
    testsupport::SleepUntil(
        [&] {
          auto more = hidstub::TakeEvents();
          got.insert(got.end(), more.begin(), more.end());
          return got.size() >= n;
        },
        "the worker's events", where);
    return got;
  }
};

TEST_F(ChannelThreadTest, TheWorkerSendsEachQueuedCommandAndReadsItsReply) {
  EchoResponder();
  channel_->EnableCmdQueue();
  channel_->Mute_Ctrl(1, false);
  channel_->Main_Volume_Ctrl(3, false);
  channel_->Source_Switch_Ctrl(2, false);
  channel_->DisableCmdQueue();  // what is queued is still sent
  // Per command: the poll for pending input, the write, the read its reply ends.
  const auto reqs = devtest::Requests(WaitForEvents(9));
  ASSERT_EQ(reqs.size(), 3u);
  const std::uint8_t subs[3] = {0x04, 0x02, 0x01};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reqs[i].write[5], subs[i]);
    EXPECT_EQ(reqs[i].reads, 1);
    EXPECT_GT(reqs[i].firstResult, 0);
  }
  // Each reply was decoded by the worker's own read.
  testsupport::SleepUntil([&] { return dispatcher_.Pending() >= 3; }, "the three decoded replies");
  auto msgs = dispatcher_.Take();
  ASSERT_EQ(msgs.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(msgs[i].lp, subs[i]);
}

// Scheduler state ('S' sleeping, 'R' running ...) and the context switches so far of one
// thread of this process.
struct TaskView {
  char state = '?';
  long switches = -1;
};
TaskView ReadTask(pid_t tid) {
  TaskView v;
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  long sum = 0;
  int found = 0;
  while (std::getline(in, line)) {
    if (line.rfind("State:", 0) == 0 && line.size() > 7) v.state = line[line.find_first_not_of(" \t", 6)];
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
      if (line.rfind(key, 0) == 0) {
        sum += std::stol(line.substr(std::string(key).size()));
        ++found;
      }
  }
  if (found == 2) v.switches = sum;
  return v;
}

// With nothing queued the worker sleeps until a command comes: it does not wake to look
// at an empty queue, and a command queued later still goes out at once.
TEST_F(ChannelThreadTest, TheIdleWorkerSleepsUntilACommandIsQueued) {
  std::atomic<pid_t> worker{0};
  hidstub::SetResponder([&worker](const hidstub::Bytes& report) {
    worker.store(::gettid());
    hidstub::Bytes r = hidstub::Frame(report[4], {report[5], 0xDD, report[5]});
    r.resize(64, 0);
    hidstub::QueueInput(r);
  });
  channel_->EnableCmdQueue();
  channel_->Mute_Ctrl(1, false);
  ASSERT_EQ(devtest::Requests(WaitForEvents(3)).size(), 1u);
  while (dispatcher_.Pending() < 1) std::this_thread::yield();  // its reply is decoded
  const pid_t tid = worker.load();
  ASSERT_NE(tid, 0);
  ASSERT_NE(tid, ::gettid()) << "sent by the worker";
  TaskView before = ReadTask(tid);
  while (before.state != 'S') {
    std::this_thread::yield();
    before = ReadTask(tid);
  }
  ASSERT_GE(before.switches, 0);
  // Twenty of the 5 ms naps an idle worker used to take; one switch is left for a lock
  // hand-off on its way into the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const TaskView after = ReadTask(tid);
  EXPECT_LE(after.switches - before.switches, 1) << "the idle worker woke up";
  EXPECT_TRUE(hidstub::TakeEvents().empty());
  channel_->Source_Switch_Ctrl(2, false);
  const auto reqs = devtest::Requests(WaitForEvents(3));
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].write[5], 0x01);
  auto msgs = dispatcher_.Take();
  devtest::FreeRecords(msgs);
}

TEST_F(ChannelThreadTest, TwoThreadsNeverInterleaveARequestAndItsRead) {
  EchoResponder();
  constexpr int kEach = 300;
  std::thread a([this] {
    for (int i = 0; i < kEach; ++i) channel_->Get_Mute();
  });
  std::thread b([this] {
    for (int i = 0; i < kEach; ++i) channel_->Get_Source_Config();
  });
  // The worker as a third sender, of 50 bands (a set for a target already waiting
  // would take the older one's place unwritten).
  channel_->EnableCmdQueue();
  for (int i = 0; i < 50; ++i)
    channel_->EQ_Ctrl(0, 0, static_cast<std::uint8_t>(i % 6), static_cast<std::uint8_t>(i / 6), 1000, 5.8f, 0.0f, false);
  a.join();
  b.join();
  const auto reqs = devtest::Requests(WaitForEvents(3 * (2 * kEach + 50)));
  ASSERT_EQ(reqs.size(), static_cast<size_t>(2 * kEach + 50));
  for (size_t i = 0; i < reqs.size(); ++i) {
    ASSERT_EQ(reqs[i].reads, 1) << i;
    // The read brought the reply to this very request.
    ASSERT_EQ(reqs[i].firstRead[6], reqs[i].write[5]) << i;
  }
  auto msgs = dispatcher_.Take();
  devtest::FreeRecords(msgs);
}

TEST_F(ChannelThreadTest, DestructionDiscardsWhatIsStillQueued) {
  devtest::LogCapture log;
  std::atomic<bool> inside{false};
  HidCmdChannel* channel = channel_;
  // The worker's first read waits until the destructor has told it to stop.
  hidstub::SetReadHook([&inside, channel] {
    if (inside.exchange(true)) return;
    while (channel->mRunning.load() != 0) std::this_thread::yield();
  });
  channel_->EnableCmdQueue();
  channel_->Mute_Ctrl(1, false);
  testsupport::SleepUntil([&] { return inside.load(); }, "the worker's first read");
  channel_->Main_Volume_Ctrl(1, false);
  channel_->Main_Volume_Ctrl(2, false);
  channel_->Main_Volume_Ctrl(3, false);
  delete channel_;
  const std::string text = log.Finish();
  channel_ = new HidCmdChannel();  // for TearDown
  hidstub::SetReadHook(nullptr);
  auto writes = hidstub::TakeWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0][5], 0x04);
  const size_t end = text.find("McuCmdThread end\n");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(end + std::string("McuCmdThread end\n").size(), text.size());
  for (int v = 1; v <= 3; ++v) {
    const std::string line = "get mcmd 0x01 subcmd 0x02 optype 0xbb len 0x01 cmd_data[i](0x0" + std::to_string(v) + ") \n";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    EXPECT_LT(at, end);
  }
}

TEST_F(ChannelThreadTest, WorkerLogsEachQueuedCommand) {
  // The fixture's channel existed before the capture began, so a new one is needed for the start
  // line to land in the captured text.
  delete channel_;
  devtest::LogCapture log(/*keepWorkerStart=*/true);
  channel_ = new HidCmdChannel();
  channel_->OpenHIDDevice();
  // Drops the events of opening the device, so that the wait below counts only those of the trim
  // command.
  hidstub::TakeEvents();
  channel_->EnableCmdQueue();
  channel_->Trim_Ctrl(0, 0, 2, 2, std::vector<float>{12.0f}, false);
  // Two events are the poll and the write, which shows that the command left the queue before the
  // channel is deleted.
  WaitForEvents(2);
  delete channel_;
  const std::string text = log.Finish();
  channel_ = new HidCmdChannel();
  EXPECT_NE(text.find("get mcmd 0x01 subcmd 0x08 optype 0xbb len 0x05 cmd_data[i](0x00) cmd_data[i](0x00) "
                      "cmd_data[i](0x02) cmd_data[i](0x02) cmd_data[i](0x0c) \n"),
            std::string::npos);
  const size_t start = text.find("McuCmdThread start\n");
  const size_t end = text.find("McuCmdThread end\n");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(start, end);
  // The end is the worker's last line.
  EXPECT_EQ(end + std::string("McuCmdThread end\n").size(), text.size());
}

}  // namespace
