// Plug events, reboots, the USB frame timing, every fault switch, and the simulator
// used from several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/sim/sim_host.h"
#include "tests/support/wait.h"

namespace {

using simtest::Bytes;
using simtest::Host;
using Clock = std::chrono::steady_clock;

// The simulator is one shared state behind free functions, so each test starts by resetting it; a
// fault, a reboot time or an unplugged state left by one test would otherwise reach the next.
class SimBus : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(simtest::FastOptions()); }
};

void WaitUntilPresent(bool present, std::source_location where = std::source_location::current()) {
  testsupport::SleepUntil([present] { return sim::IsPresent() == present; },
                          present ? "the processor to be present" : "the processor to be gone", where);
}

TEST_F(SimBus, UnplugAndPlugRaiseRemovalAndArrival) {
  simtest::NoticeWindow notices;
  Host host;
  sim::Unplug();
  // The second unplug finds the device already gone and raises no second notice.
  sim::Unplug();
  EXPECT_EQ(notices.Take(), std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE});
  Bytes buf(64);
  EXPECT_EQ(host.Send(1, 0x01, sim::kOpGet), -1);
  EXPECT_EQ(hid_read_timeout(host.dev(), buf.data(), 64, 10), -1);
  EXPECT_EQ(hid_open(0x0483, 0x5750, nullptr), nullptr);
  sim::Plug();
  EXPECT_EQ(notices.Take(), std::vector<WPARAM>{DBT_DEVICEARRIVAL});
  EXPECT_EQ(host.Send(1, 0x01, sim::kOpGet), -1);  // the old handle stays gone
  ASSERT_TRUE(host.Reopen());
  EXPECT_EQ(host.Get(1, 0x01), (Bytes{0x01, 0xDD, 0x51}));
}

TEST_F(SimBus, ReportsSentBeforeRemovalCanStillBeRead) {
  Host host;
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  sim::Unplug();
  Bytes buf(64);
  EXPECT_EQ(hid_read_timeout(host.dev(), buf.data(), 64, 0), 64);
  // Four bytes of frame header come before the payload, so the command echoed by the answer is at
  // index 4.
  EXPECT_EQ(buf[4], 0x02);
  // The removal shows once the queued report has been read, as -1 and not as the 0 of a timeout.
  EXPECT_EQ(hid_read_timeout(host.dev(), buf.data(), 64, 0), -1);
}

TEST_F(SimBus, RebootTakesItsTimeThenArrives) {
  simtest::NoticeWindow notices;
  // Long enough that the checks below run before the arrival, even on a loaded machine.
  sim::SetRebootMillis(300);
  Host host;
  sim::Reboot(true);
  EXPECT_EQ(notices.Take(), std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE});
  EXPECT_FALSE(sim::IsPresent());
  EXPECT_EQ(hid_open(0x0483, 0x5750, nullptr), nullptr);
  // The arrival is announced from the simulator's timer once the reboot time has passed.
  std::vector<WPARAM> arrived;
  while (arrived.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    arrived = notices.Take();
  }
  EXPECT_EQ(arrived, std::vector<WPARAM>{DBT_DEVICEARRIVAL});
  EXPECT_TRUE(sim::IsPresent());
  ASSERT_TRUE(host.Reopen());
  EXPECT_EQ(host.Set(3, 0x08, {}), (Bytes{0x08, 0xDD, 0xF0}));
}

TEST_F(SimBus, UnplugDuringARebootCancelsTheArrival) {
  simtest::NoticeWindow notices;
  // The unplug must come before the reboot time runs out, even on a loaded machine.
  sim::SetRebootMillis(200);
  sim::Reboot(false);
  sim::Unplug();
  // The wait outlasts the 200 ms reboot, so an arrival that was still pending would show up here.
  // The single removal comes from the reboot; the unplug adds none.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(notices.Take(), std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE});
  EXPECT_FALSE(sim::IsPresent());
  sim::Plug();
  EXPECT_EQ(notices.Take(), std::vector<WPARAM>{DBT_DEVICEARRIVAL});
}

TEST_F(SimBus, ReportsWaitForTheNextFrameEachWay) {
  constexpr int kFrame = 4000;
  sim::SetFrameMicros(kFrame);
  Host host;
  const auto start = Clock::now();
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  Bytes buf(64);
  ASSERT_EQ(hid_read_timeout(host.dev(), buf.data(), 64, -1), 64);
  const auto elapsed = Clock::now() - start;
  // The request leaves at the next frame boundary and the answer one frame after it. A request
  // written at 5500 µs would leave at 8000 and be answered at 12000, so the exchange takes at
  // least one frame, and more by whatever was left of the first.
  EXPECT_GE(elapsed, std::chrono::microseconds(kFrame));
  const std::vector<sim::TraceEntry> trace = sim::Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].time_us % kFrame, 0);
  EXPECT_EQ(trace[1].time_us - trace[0].time_us, kFrame);
}

TEST_F(SimBus, ReadTimesOutWithZero) {
  Host host;
  sim::AddFault({sim::FaultKind::kSilence});
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  Bytes buf(64);
  const auto start = Clock::now();
  EXPECT_EQ(hid_read_timeout(host.dev(), buf.data(), 64, 30), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(SimBus, SilenceIgnoresTheRequest) {
  Host host;
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 1, 0x08});
  ASSERT_EQ(host.Send(1, 0x08, sim::kOpSet, {0, 0, 0, 0, 7}), 65);
  EXPECT_TRUE(host.Drain().empty());
  // The value 7 was not stored: the fault drops the request before it is carried out, not just its
  // answer. The same request sent again is accepted.
  EXPECT_EQ(sim::LiveSettings().ch[0].trim_int, 0);
  EXPECT_EQ(host.Set(1, 0x08, {0, 0, 0, 0, 7}), (Bytes{0x08, 0xEE, 0x0A}));  // once only
}

TEST_F(SimBus, LateReplyArrivesAfterTheReadsLimit) {
  Host host;
  // After the match come three -1 wildcards, for mcmd, command and operation, then a skip of 0, a
  // count of 1 and a delay of 200 ms.
  sim::AddFault({sim::FaultKind::kLateReply, sim::FaultMatch::kCommand, -1, -1, -1, 0, 1, 200});
  const auto start = Clock::now();
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  Bytes buf(64);
  EXPECT_EQ(hid_read_timeout(host.dev(), buf.data(), 64, 0), 0);
  ASSERT_EQ(hid_read_timeout(host.dev(), buf.data(), 64, -1), 64);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(simtest::ParseFrames(buf)[0].payload, (Bytes{0x02, 0xDD, 0xFB}));
}

TEST_F(SimBus, CorruptChecksumSplitAndDoubleFrames) {
  Host host;
  const Bytes normal = host.Get(1, 0x02);

  sim::AddFault({sim::FaultKind::kCorruptChecksum});
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  std::vector<Bytes> r = host.Drain();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(simtest::ParseFrames(r[0]).empty());
  // Behind four header bytes and the payload 02 DD FB, the checksum is byte 7. The fault adds one
  // to it, and the cast lets FF wrap to 00 as a byte does.
  EXPECT_EQ(r[0][7], static_cast<std::uint8_t>(sim::BuildFrame(1, 0x02, 0xDD, {0xFB})[7] + 1));

  sim::AddFault({sim::FaultKind::kSplitFrame});
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  r = host.Drain();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].size(), 64u);
  EXPECT_EQ(r[0][60], 0xAA);  // the frame's first half ends the first report
  EXPECT_TRUE(simtest::ParseFrames(r[0]).empty());
  // The frame starts at byte 60, so four of its bytes fit into the first 64-byte report and the
  // rest follow in the next. Joined in order, the two reports give the one frame.
  Bytes both = r[0];
  both.insert(both.end(), r[1].begin(), r[1].end());
  ASSERT_EQ(simtest::ParseFrames(both).size(), 1u);
  EXPECT_EQ(simtest::ParseFrames(both)[0].payload, normal);

  sim::AddFault({sim::FaultKind::kDoubleFrame});
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  r = host.Drain();
  ASSERT_EQ(r.size(), 1u);
  auto frames = simtest::ParseFrames(r[0]);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].payload, normal);
  EXPECT_EQ(frames[1].payload, normal);

  // A reply too long to be doubled is followed by a short notice frame.
  sim::AddFault({sim::FaultKind::kDoubleFrame});
  ASSERT_EQ(host.Send(1, 0x05, sim::kOpGet, {0, 0, 0, 3}), 65);
  r = host.Drain();
  ASSERT_EQ(r.size(), 1u);
  frames = simtest::ParseFrames(r[0]);
  ASSERT_EQ(frames.size(), 2u);
  // A payload of 2 + 4 + 32 = 38 bytes cannot fit twice into 64, so the second frame is the notice
  // instead.
  EXPECT_EQ(frames[0].payload.size(), 2u + 4 + 32);
  EXPECT_EQ(frames[1].mcmd, 3);
  EXPECT_EQ(frames[1].payload, (Bytes{0x60, 0xDD}));
}

TEST_F(SimBus, JunkTruncatedReportsFailedWritesAndReadErrors) {
  Host host;
  const Bytes normal = host.Get(1, 0x02);
  // The payload starts with the command and 0xDD, which BuildFrame takes as arguments of their
  // own, so the data handed over begins at the third byte.
  const Bytes frame = sim::BuildFrame(1, 0x02, 0xDD, Bytes(normal.begin() + 2, normal.end()));
  unsigned char buf[64];

  // A report without a frame head comes first, then the answer.
  sim::AddFault({sim::FaultKind::kJunkReport});
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  std::vector<Bytes> r = host.Drain();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].size(), 64u);
  EXPECT_EQ(std::count(r[0].begin(), r[0].end(), 0xAA), 0);
  ASSERT_EQ(simtest::ParseFrames(r[1]).size(), 1u);
  EXPECT_EQ(simtest::ParseFrames(r[1])[0].payload, normal);

  // The answer's report is cut inside its frame.
  sim::AddFault({sim::FaultKind::kTruncatedReport});
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  const int got = hid_read_timeout(host.dev(), buf, sizeof buf, 0);
  ASSERT_GT(got, 0);
  EXPECT_LT(static_cast<std::size_t>(got), frame.size());
  EXPECT_EQ(Bytes(buf, buf + got), Bytes(frame.begin(), frame.begin() + got));
  EXPECT_TRUE(host.Drain().empty());

  // The write fails: the device never sees the request.
  sim::ClearTrace();
  sim::AddFault({sim::FaultKind::kWriteFails, sim::FaultMatch::kCommand, 1, 0x04});
  EXPECT_EQ(host.Send(1, 0x04, sim::kOpSet, {1}), -1);
  // The trace was cleared just before, so its being empty speaks for this write alone and not for
  // the earlier requests.
  EXPECT_TRUE(sim::Trace().empty());
  EXPECT_EQ(sim::LiveSettings().mute, sim::FactorySettings().mute);
  EXPECT_TRUE(host.Drain().empty());

  // One read fails; the answer waits behind it.
  sim::AddFault({sim::FaultKind::kReadError});
  ASSERT_EQ(host.Send(1, 0x02, sim::kOpGet), 65);
  // This -1 is a passing error: the device is still present and the answer stays queued for a
  // later read.
  EXPECT_EQ(hid_read_timeout(host.dev(), buf, sizeof buf, 0), -1);
  r = host.Drain();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(simtest::ParseFrames(r[0])[0].payload, normal);
}

TEST_F(SimBus, NotReadyThenTheAnswer) {
  Host host;
  sim::AddFault({sim::FaultKind::kNotReady, sim::FaultMatch::kCommand, 1, 0x09});
  const auto frames = host.Exchange(1, 0x09, sim::kOpSet, {0, 0, 1, 1, 1});
  ASSERT_EQ(frames.size(), 2u);
  // One request gets two frames: 0x60 for not ready, then 0x0A once the set is carried out. A host
  // that stops at the first would leave the second in the queue.
  EXPECT_EQ(frames[0].payload, (Bytes{0x09, 0xEE, 0x60}));
  EXPECT_EQ(frames[1].payload, (Bytes{0x09, 0xEE, 0x0A}));
  EXPECT_EQ(sim::LiveSettings().ch[1].mute, 1);
}

TEST_F(SimBus, VanishInTheMiddleOfARequest) {
  simtest::NoticeWindow notices;
  Host host;
  sim::AddFault({sim::FaultKind::kVanish, sim::FaultMatch::kCommand, 1, 0x06});
  ASSERT_EQ(host.Send(1, 0x06, sim::kOpSet, {0, 0, 2, 5, 0x03, 0xE8, 5, 8, 0x0E, 5}), 65);
  EXPECT_TRUE(host.Drain().empty());
  EXPECT_EQ(notices.Take(), std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE});
  EXPECT_FALSE(sim::IsPresent());
  EXPECT_EQ(sim::LiveSettings(), sim::FactorySettings());
}

TEST_F(SimBus, FaultsSkipCountAndMatchTheOperation) {
  Host host;
  // The last two numbers are a skip of 1 and a count of 2: the first request is answered, the
  // second and third are swallowed, and from the fourth on answers come again.
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 1, 0x01, sim::kOpGet, 1, 2});
  const std::vector<std::size_t> expected = {1, 0, 0, 1, 1};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(host.Send(1, 0x01, sim::kOpGet), 65);
    EXPECT_EQ(host.Drain().size(), expected[i]) << i;
  }
  // A count of -1 does not run out, so both sets are refused until ClearFaults. The get passes
  // because the operation is part of the match, and it still reads 0x51 because 0x53 was not
  // stored.
  sim::AddFault({sim::FaultKind::kRefuse, sim::FaultMatch::kCommand, 1, 0x01, sim::kOpSet, 0, -1});
  EXPECT_EQ(host.Set(1, 0x01, {0x53}), (Bytes{0x01, 0xEE, 0x60}));
  EXPECT_EQ(host.Set(1, 0x01, {0x53}), (Bytes{0x01, 0xEE, 0x60}));
  EXPECT_EQ(host.Get(1, 0x01), (Bytes{0x01, 0xDD, 0x51}));
  sim::ClearFaults();
  EXPECT_EQ(host.Set(1, 0x01, {0x53}), (Bytes{0x01, 0xEE, 0x0A}));
}

TEST_F(SimBus, UnplugWakesABlockedRead) {
  Host host;
  std::atomic<int> result{1};
  std::thread reader([&] {
    Bytes buf(64);
    result = hid_read_timeout(host.dev(), buf.data(), 64, -1);
  });
  // The pause gives the reader time to block. Should it be slower than that, its read begins after
  // the unplug and returns -1 as well.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sim::Unplug();
  reader.join();
  EXPECT_EQ(result.load(), -1);
}

TEST_F(SimBus, ManyThreadsEachHandleSeesEveryReport) {
  constexpr int kThreads = 4;
  constexpr int kRequests = 200;
  sim::SetFrameMicros(0);
  std::vector<hid_device*> devs;
  for (int i = 0; i < kThreads; ++i) devs.push_back(hid_open(0x0483, 0x5750, nullptr));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRequests; ++i) {
        const Bytes set = sim::BuildOutputReport(1, 0x08, sim::kOpSet, {0, 0, 0, 0, static_cast<std::uint8_t>(i)});
        const Bytes get = sim::BuildOutputReport(1, 0x08, sim::kOpGet, {0, 0, 0, 5});
        EXPECT_EQ(hid_write(devs[t], (i % 2 ? get : set).data(), 65), 65);
      }
    });
  }
  std::thread inspector([] {
    for (int i = 0; i < 100; ++i) (void)sim::LiveSettings();
  });
  // The writers are joined before counting, since a handle's total is final only once all requests
  // are in.
  for (auto& th : threads) th.join();
  inspector.join();
  for (hid_device* d : devs) {
    int n = 0;
    Bytes buf(64);
    while (hid_read_timeout(d, buf.data(), 64, 0) == 64) ++n;
    // An answer goes to every open handle, not just to the one that asked: 4 threads with 200
    // requests give 800 reports on each.
    EXPECT_EQ(n, kThreads * kRequests);
    hid_close(d);
  }
}

// A host that reopens the device and asks again while it reboots over and over gets, for
// each request, either nothing (the device was gone) or the one answer to that request,
// never a broken frame or the answer to another; every handle it closed is gone, and once
// the reboots stop the device answers as before.
TEST_F(SimBus, RequestsAcrossTimedReboots) {
  Bytes answer;  // what the quiet device answers
  {
    Host quiet;
    answer = quiet.Set(3, 0x08, {});
  }
  ASSERT_FALSE(answer.empty());
  sim::SetFrameMicros(200);
  // A reboot takes 3 ms and one is started about every 5 ms, which leaves some 2 ms, or ten frames
  // of 200 µs, for an exchange that needs about two.
  sim::SetRebootMillis(3);
  std::atomic<bool> done{false};
  // The counters and the list below are changed by the host thread alone and read after it is
  // joined, so they need no lock; done is atomic because the reboot loop polls it meanwhile.
  int attempts = 0, answered = 0;
  std::vector<Bytes> wrong;
  std::thread host_thread([&] {
    Bytes buf(64);
    // At least 60 attempts, and on until ten of them were answered between two reboots
    // (or, should none ever be, until the tests' hang guard has passed).
    const auto giveUp = Clock::now() + testsupport::kHangGuard;
    for (; (attempts < 60 || answered < 10) && Clock::now() < giveUp; ++attempts) {
      hid_device* d = nullptr;
      while (!(d = hid_open(0x0483, 0x5750, nullptr))) std::this_thread::sleep_for(std::chrono::microseconds(200));
      const Bytes get = sim::BuildOutputReport(3, 0x08, sim::kOpSet, {});
      // A failed write, a read error and a read that gets nothing in 20 ms are all taken as the
      // device being gone: the round counts as an attempt but not as wrong.
      if (hid_write(d, get.data(), 65) == 65 && hid_read_timeout(d, buf.data(), 64, 20) == 64) {
        const std::vector<simtest::Frame> frames = simtest::ParseFrames(buf);
        if (frames.size() == 1 && frames[0].mcmd == 3 && frames[0].payload == answer)
          ++answered;
        else
          wrong.push_back(buf);
      }
      hid_close(d);
    }
    done = true;
  });
  while (!done) {
    sim::Reboot(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  host_thread.join();
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << attempts << " reads held no answer or another's";
  EXPECT_GE(answered, 10);
  EXPECT_EQ(sim::OpenHandles(), 0);
  // The last reboot may still be running when the host thread ends, and opening the device would
  // fail until it arrives.
  WaitUntilPresent(true);
  sim::SetFrameMicros(0);
  Host host;
  EXPECT_EQ(host.Set(3, 0x08, {}), answer);
}

}  // namespace
