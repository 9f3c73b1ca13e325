// A set superseded by a newer one for the same target before the worker writes it is
// dropped; other commands keep their order, and nothing is dropped across a barrier.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "device/pending_cmds.h"
#include "device/protocol.h"
#include "hid_standin.h"
#include "test_support.h"
#include "tests/support/wait.h"

using hidstub::Bytes;
using zdev::McuCmd;

namespace {

// The returned command owns a malloc'd copy of the payload in cmd_data, so whoever ends up with
// the command must release it with std::free. The length is stored in one byte, which limits
// payloads to 255 bytes.
McuCmd Cmd(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& payload) {
  McuCmd c{mcmd, sub, op, nullptr, static_cast<std::uint8_t>(payload.size())};
  // The extra byte keeps the request non-zero: for a get with an empty payload, malloc(0) might
  // return null.
  c.cmd_data = static_cast<std::uint8_t*>(std::malloc(payload.size() + 1));
  if (!payload.empty()) std::memcpy(c.cmd_data, payload.data(), payload.size());
  return c;
}

// A pair of commands with the expected verdict. It frees nothing itself; the loop that runs the
// cases releases both payloads.
struct TargetCase {
  const char* what;
  McuCmd older;
  McuCmd newer;
  bool supersedes;
};

TEST(PendingCmds, WhichCommandsSupersedeWhich) {
  // Scene, source, channel and band, then the frequency (0x03E8 = 1000), Q 5.8 and the gain plus
  // 18 (14.5 stands for -3.5 dB). The first four bytes name the target, so a change in byte 8
  // still hits the same target, while a change in one of bytes 0 to 3 makes another.
  const Bytes band = {0, 0, 2, 5, 0x03, 0xE8, 5, 8, 0x0E, 5};
  Bytes otherGain = band;
  otherGain[8] = 0x10;
  Bytes otherBand = band;
  otherBand[3] = 6;
  Bytes otherChannel = band;
  otherChannel[2] = 3;
  Bytes otherScene = band;
  otherScene[0] = 4;
  Bytes otherSource = band;
  otherSource[1] = 2;
  // For commands with a channel range both ends must match: a delay for 2..3 leaves the one for
  // 2..2 queued, although it covers channel 2 too. The last case differs from the main volume only
  // in its main command.
  const TargetCase cases[] = {
      {"the same band, another gain", Cmd(1, 0x06, OP_SET, band), Cmd(1, 0x06, OP_SET, otherGain), true},
      {"another band", Cmd(1, 0x06, OP_SET, band), Cmd(1, 0x06, OP_SET, otherBand), false},
      {"another channel", Cmd(1, 0x06, OP_SET, band), Cmd(1, 0x06, OP_SET, otherChannel), false},
      {"another scene", Cmd(1, 0x06, OP_SET, band), Cmd(1, 0x06, OP_SET, otherScene), false},
      {"another source", Cmd(1, 0x06, OP_SET, band), Cmd(1, 0x06, OP_SET, otherSource), false},
      {"a delay of a longer range from the same channel", Cmd(1, 0x07, OP_SET, {0, 0, 2, 2, 1, 0, 0}),
       Cmd(1, 0x07, OP_SET, {0, 0, 2, 3, 1, 0, 0, 1, 0, 0}), false},
      {"the mute of another channel", Cmd(1, 0x09, OP_SET, {0, 0, 2, 2, 1}), Cmd(1, 0x09, OP_SET, {0, 0, 3, 3, 1}), false},
      {"the same filter", Cmd(1, 0x05, OP_SET, {0, 0, 1, 2, 1, 0, 80, 2}), Cmd(1, 0x05, OP_SET, {0, 0, 1, 2, 1, 0, 90, 2}),
       true},
      {"the other filter", Cmd(1, 0x05, OP_SET, {0, 0, 1, 2, 1, 0, 80, 2}), Cmd(1, 0x05, OP_SET, {0, 0, 1, 1, 1, 0, 80, 2}),
       false},
      {"the trim of one channel", Cmd(1, 0x08, OP_SET, {0, 0, 3, 3, 12}), Cmd(1, 0x08, OP_SET, {0, 0, 3, 3, 10}), true},
      {"a trim of another range", Cmd(1, 0x08, OP_SET, {0, 0, 0, 5, 1, 1, 1, 1, 1, 1}),
       Cmd(1, 0x08, OP_SET, {0, 0, 3, 3, 10}), false},
      {"the delay of one channel", Cmd(1, 0x07, OP_SET, {0, 0, 2, 2, 1, 0, 0}), Cmd(1, 0x07, OP_SET, {0, 0, 2, 2, 2, 0, 0}),
       true},
      {"the bypass of one channel", Cmd(1, 0x12, OP_SET, {0, 0, 2, 2, 1}), Cmd(1, 0x12, OP_SET, {0, 0, 2, 2, 0}), true},
      {"a band and a filter", Cmd(1, 0x06, OP_SET, band), Cmd(1, 0x05, OP_SET, {0, 0, 2, 5, 1, 0, 80, 2}), false},
      {"the main volume", Cmd(1, 0x02, OP_SET, {6}), Cmd(1, 0x02, OP_SET, {11}), true},
      {"the main mute", Cmd(1, 0x04, OP_SET, {1}), Cmd(1, 0x04, OP_SET, {0}), true},
      {"links are never dropped", Cmd(1, 0x0E, OP_SET, {0, 1, 1, 0, 1}), Cmd(1, 0x0E, OP_SET, {0, 1, 1, 0, 1}), false},
      {"equaliser resets are never dropped", Cmd(1, 0x11, OP_SET, {0, 0, 1, 2}), Cmd(1, 0x11, OP_SET, {0, 0, 1, 2}), false},
      {"the source is never dropped", Cmd(1, 0x01, OP_SET, {0x53}), Cmd(1, 0x01, OP_SET, {0x55}), false},
      {"a get is never dropped", Cmd(1, 0x02, OP_GET, {}), Cmd(1, 0x02, OP_GET, {}), false},
      {"another main command", Cmd(7, 0x02, OP_SET, {6}), Cmd(7, 0x02, OP_SET, {11}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(zdev::Supersedes(c.newer, c.older), c.supersedes);
    std::free(c.older.cmd_data);
    std::free(c.newer.cmd_data);
  }
}

TEST(PendingCmds, TheNewerKeepsItsPlaceAndABarrierKeepsWhatCameBefore) {
  zdev::PendingCmds p;
  const Bytes b5 = {0, 0, 0, 5, 0x03, 0xE8, 5, 8, 18, 0};
  auto gain = [&](std::uint8_t g) {
    Bytes d = b5;
    d[8] = g;
    return Cmd(1, 0x06, OP_SET, d);
  };
  // Add returns 1 when the new command displaced a waiting one and 0 when it did not.
  EXPECT_EQ(p.Add(gain(19)), 0);
  EXPECT_EQ(p.Add(Cmd(1, 0x08, OP_SET, {0, 0, 0, 0, 3})), 0);
  EXPECT_EQ(p.Add(gain(20)), 1);                                   // the first band command goes
  EXPECT_EQ(p.Add(Cmd(1, 0x11, OP_SET, {0, 0, 1, 0})), 0);         // an equaliser reset: a barrier
  EXPECT_EQ(p.Add(gain(21)), 0);                                   // keeps gain 20 before the reset
  EXPECT_EQ(p.Add(gain(22)), 1);
  std::vector<std::pair<int, int>> order;  // sub-command, gain byte of band commands
  McuCmd c;
  // TakeFront hands the payload over with the command, so byte 8 has to be read before the free.
  while (p.TakeFront(c)) {
    order.emplace_back(c.subcmd, c.subcmd == 0x06 ? c.cmd_data[8] : -1);
    std::free(c.cmd_data);
  }
  // Gain 20 goes out after the trim because the replacement keeps its own place at the end and
  // does not move into that of gain 19. Gain 21 is gone, displaced by 22 on the same side of the
  // reset.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0x08, -1}, {0x06, 20}, {0x11, -1}, {0x06, 22}}));
}

class WorkerDropTest : public devtest::ChannelTest {};

TEST_F(WorkerDropTest, CommandsQueuedWhileTheWorkerWaitsLeaveOnlyTheNewestPerTarget) {
  devtest::EchoResponder();
  std::atomic<bool> inside{false}, release{false};
  // The worker's first read waits until every command below is queued.
  hidstub::SetReadHook([&] {
    // exchange returns the earlier value, so just the first read is held and later ones pass
    // straight through.
    if (inside.exchange(true)) return;
    while (!release.load()) std::this_thread::yield();
  });
  channel_->EnableCmdQueue();
  channel_->Mute_Ctrl(1, false);
  // Queueing waits until the worker is held; otherwise it could write early steps of the drag, and
  // the number of writes would depend on timing.
  testsupport::SleepUntil([&] { return inside.load(); }, "the worker's first read");
  // These are 100 commands for two targets, with gains rising from 0.1 to 5.0 dB; just the 5.0 of
  // each channel may survive.
  for (int i = 1; i <= 50; ++i) {
    channel_->EQ_Ctrl(0, 0, 0, 5, 1000, 5.8f, static_cast<float>(i) / 10.0f, false);
    channel_->EQ_Ctrl(0, 0, 1, 5, 1000, 5.8f, static_cast<float>(i) / 10.0f, false);
  }
  const std::uint8_t reset[1] = {2};
  channel_->PEQ_Reset_Ctrl(0, 0, 1, reset, false);
  channel_->EQ_Ctrl(0, 0, 2, 7, 500, 5.8f, 3.0f, false);
  channel_->EQ_Ctrl(0, 0, 2, 7, 500, 5.8f, 4.0f, false);
  release.store(true);
  testsupport::SleepUntil([&] { return channel_->IsCmdQueueIdle(); }, "the queue to drain");
  // The hook refers to this test's local variables, so it is removed before they go out of scope;
  // TearDown still works with the channel afterwards.
  hidstub::SetReadHook(nullptr);
  const auto writes = hidstub::TakeWrites();
  // Written: the mute, the last value of each band of the drag, the reset, the last
  // value of the band after it. The payload starts at byte 7 of the report.
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0][5], 0x04);
  for (int i : {1, 2}) {
    EXPECT_EQ(writes[i][5], 0x06);
    EXPECT_EQ(writes[i][7 + 2], i - 1) << "channel";
    EXPECT_EQ(writes[i][7 + 8], 18 + 5) << "gain +5.0 dB";
    EXPECT_EQ(writes[i][7 + 9], 0);
  }
  EXPECT_EQ(writes[3][5], 0x11);
  EXPECT_EQ(writes[4][5], 0x06);
  EXPECT_EQ(writes[4][7 + 8], 18 + 4);
}

}  // namespace
