// Firmware upgrade and factory default: enter, start, blocks in both orders, finish,
// the reboots they cause, and the reassembled images.
#include <gtest/gtest.h>

#include "tests/sim/sim_host.h"

namespace {

using simtest::Bytes;
using simtest::Host;

// Plays the host's part of a firmware transfer and compares what the simulator put together with
// what was sent. A transfer runs from an optional enter command through a start carrying this
// four-byte head, then the blocks, then a finish, and the sub-commands differ by image. The two
// send helpers check the acknowledgement of each block and return the offsets in sending order, to
// be held against expected lists or the image's own record. A restart makes the open handle
// useless, so tests that go on talking afterwards call Reopen, and tests that watch for restarts
// create their NoticeWindow first.
const Bytes kHead = {0x5A, 0x13, 0x01, 0x02};

// The bytes climb by 7 modulo 256, and since 7 is odd no value returns within 256 bytes. A block
// stored at the wrong offset therefore changes the image. Body(100, 3) begins 3, 10, 17.
Bytes Body(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// Offsets travel with the most significant byte first: 96 becomes 00 00 00 60.
Bytes U32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

// MCU and bootloader bodies go from their end toward offset 0 in 32-byte blocks; the
// first block carries the remainder.
std::vector<std::uint32_t> SendDescending(Host& host, std::uint8_t sub, const Bytes& body) {
  std::vector<std::uint32_t> offsets;
  const std::uint32_t size = static_cast<std::uint32_t>(body.size());
  std::uint32_t remaining = size;
  while (remaining > 0) {
    // Taking the remainder first leaves the later blocks on multiples of 32. For 100 bytes the
    // first block has 100 % 32 = 4 bytes at offset 96, followed by full blocks at 64, 32 and 0. A
    // size of 64 has no remainder and starts with a full block at 32.
    const std::uint32_t n = (remaining == size && size % 32) ? size % 32 : 32;
    remaining -= n;
    Bytes payload = U32(remaining);
    payload.insert(payload.end(), body.begin() + remaining, body.begin() + remaining + n);
    // The payload is 36 bytes long, 4 of offset and 32 of data, and has no count field. A short
    // first block is filled with zeros, which then become part of the stored image.
    payload.resize(36, 0);
    EXPECT_EQ(host.Set(3, sub, payload), (Bytes{sub, 0xEE, 0x0A}));
    offsets.push_back(remaining);
  }
  return offsets;
}

// DSP flash bodies go forward in blocks of at most 50 bytes.
std::vector<std::uint32_t> SendAscending(Host& host, const Bytes& body) {
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t sent = 0; sent < body.size();) {
    // A body of 120 bytes goes out as 50, 50 and 20 bytes at offsets 0, 50 and 100. The short
    // block comes last here.
    const std::uint32_t n = std::min<std::uint32_t>(50, static_cast<std::uint32_t>(body.size()) - sent);
    Bytes payload = U32(sent);
    // The count byte tells the processor how much data follows, so short blocks need no padding
    // and the stored image matches the body exactly.
    payload.push_back(static_cast<std::uint8_t>(n));
    payload.insert(payload.end(), body.begin() + sent, body.begin() + sent + n);
    EXPECT_EQ(host.Set(2, 0x04, payload), (Bytes{0x04, 0xEE, 0x0A}));
    offsets.push_back(sent);
    sent += n;
  }
  return offsets;
}

class SimUpgrade : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(simtest::FastOptions()); }
};

TEST_F(SimUpgrade, McuImageFromTheLoaderWithDescendingBlocks) {
  simtest::NoticeWindow notices;
  Host host;
  sim::SetVersionAfterUpgrade(16, 2);
  EXPECT_EQ(host.Set(3, 0x01, {}), (Bytes{0x01, 0xEE, 0x0A}));
  // From the application the processor restarts into its loader.
  EXPECT_EQ(notices.Take(), (std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));
  // The device is back by now, but a handle opened before the restart stays dead until Reopen
  // replaces it.
  EXPECT_EQ(host.Send(3, 0x08, sim::kOpSet), -1);
  ASSERT_TRUE(host.Reopen());
  EXPECT_EQ(host.Set(3, 0x08, {}), (Bytes{0x08, 0xDD, 0xF0}));
  EXPECT_EQ(host.Set(1, 0x02, {6}), (Bytes{0x02, 0xEE, 0x60}));  // the loader knows no settings

  EXPECT_EQ(host.Set(3, 0x01, {}), (Bytes{0x01, 0xEE, 0x0A}));  // already in the loader
  EXPECT_TRUE(notices.Take().empty());
  EXPECT_EQ(host.Set(3, 0x02, kHead), (Bytes{0x02, 0xEE, 0x0A}));
  const Bytes body = Body(100, 3);
  EXPECT_EQ(SendDescending(host, 0x03, body), (std::vector<std::uint32_t>{96, 64, 32, 0}));
  // The finish is written without a read; its acknowledgement is still sent before the restart.
  EXPECT_EQ(host.Set(3, 0x04, {}), (Bytes{0x04, 0xEE, 0x0A}));
  EXPECT_EQ(notices.Take(), (std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));

  const sim::FirmwareImage image = sim::Image(sim::ImageKind::kMcu);
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(Bytes(image.head.begin(), image.head.end()), kHead);
  Bytes padded = body;
  // The first block held 4 data bytes and 28 zeros, so the image consists of four whole blocks,
  // 128 bytes, instead of the 100 sent.
  padded.resize(128, 0);
  EXPECT_EQ(image.body, padded);
  EXPECT_EQ(image.offsets, (std::vector<std::uint32_t>{96, 64, 32, 0}));

  ASSERT_TRUE(host.Reopen());
  // The leading 00 shows that the application is running again, and 16, 2 is the version arranged
  // at the top of the test.
  EXPECT_EQ(host.Set(3, 0x08, {}), (Bytes{0x08, 0xDD, 0x00, 0x13, 16, 2}));
}

TEST_F(SimUpgrade, McuBodiesOfOneByteAndOfWholeBlocks) {
  // These sizes are the two edges of the remainder rule: one byte goes out as a lone padded block,
  // and 64 bytes have no short block at all.
  for (const std::size_t size : {std::size_t{1}, std::size_t{64}}) {
    sim::Reset(simtest::FastOptions());
    sim::SetBootMode(true);
    Host host;
    ASSERT_EQ(host.Set(3, 0x02, kHead), (Bytes{0x02, 0xEE, 0x0A}));
    const Bytes body = Body(size, 9);
    const auto offsets = SendDescending(host, 0x03, body);
    ASSERT_EQ(host.Set(3, 0x04, {}), (Bytes{0x04, 0xEE, 0x0A}));
    const sim::FirmwareImage image = sim::Image(sim::ImageKind::kMcu);
    EXPECT_EQ(image.offsets, offsets);
    Bytes padded = body;
    // Rounds up to whole blocks: 1 gives 32 / 32 * 32 = 32, and 64 gives 95 / 32 * 32 = 64.
    padded.resize((size + 31) / 32 * 32, 0);
    EXPECT_EQ(image.body, padded);
  }
}

TEST_F(SimUpgrade, FlashImageWithAscendingBlocksThenReboot) {
  simtest::NoticeWindow notices;
  Host host;
  EXPECT_EQ(host.Set(3, 0x01, {}), (Bytes{0x01, 0xEE, 0x0A}));
  EXPECT_EQ(notices.Take().size(), 2u);
  ASSERT_TRUE(host.Reopen());
  EXPECT_EQ(host.Set(2, 0x03, kHead), (Bytes{0x03, 0xEE, 0x0A}));
  const Bytes body = Body(120, 1);
  EXPECT_EQ(SendAscending(host, body), (std::vector<std::uint32_t>{0, 50, 100}));
  EXPECT_EQ(host.Set(2, 0x05, {}), (Bytes{0x05, 0xEE, 0x0A}));
  EXPECT_TRUE(notices.Take().empty());  // the flash finish waits for the reboot command
  EXPECT_EQ(host.Set(3, 0x8F, {}), (Bytes{0x8F, 0xEE, 0x0A}));
  EXPECT_EQ(notices.Take(), (std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));

  const sim::FirmwareImage image = sim::Image(sim::ImageKind::kFlash);
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.body, body);
  EXPECT_EQ(Bytes(image.head.begin(), image.head.end()), kHead);
  ASSERT_TRUE(host.Reopen());
  EXPECT_EQ(host.Set(3, 0x08, {}), (Bytes{0x08, 0xDD, 0x00, 0x13, 15, 1}));
}

TEST_F(SimUpgrade, BootloaderImageIsWrittenByTheApplication) {
  simtest::NoticeWindow notices;
  Host host;
  EXPECT_EQ(host.Set(3, 0xA0, {}), (Bytes{0xA0, 0xEE, 0x0A}));
  // Unlike 0x01, this enter command causes no restart, so the same handle carries the transfer
  // through to the finish.
  EXPECT_TRUE(notices.Take().empty());
  EXPECT_EQ(host.Set(3, 0xA1, kHead), (Bytes{0xA1, 0xEE, 0x0A}));
  const Bytes body = Body(40, 5);
  EXPECT_EQ(SendDescending(host, 0xA2, body), (std::vector<std::uint32_t>{32, 0}));
  EXPECT_EQ(host.Set(3, 0xA3, {}), (Bytes{0xA3, 0xEE, 0x0A}));
  EXPECT_EQ(notices.Take().size(), 2u);
  const sim::FirmwareImage image = sim::Image(sim::ImageKind::kBootloader);
  EXPECT_TRUE(image.complete);
  // The comparison stops at 40 bytes because the first block carried 8 data bytes and 24 zeros.
  EXPECT_EQ(Bytes(image.body.begin(), image.body.begin() + 40), body);
}

TEST_F(SimUpgrade, RefusedStartsAndStrayBlocks) {
  Host host;
  // The MCU program cannot be rewritten by the running application.
  EXPECT_EQ(host.Set(3, 0x02, kHead), (Bytes{0x02, 0xEE, 0x60}));
  EXPECT_EQ(host.Set(2, 0x04, {0, 0, 0, 0, 1, 7}), (Bytes{0x04, 0xEE, 0x60}));  // no transfer started
  EXPECT_EQ(host.Set(2, 0x03, {1, 2, 3}), (Bytes{0x03, 0xEE, 0x60}));           // head of three bytes
  // A flash start is accepted while the application runs. It opens the transfer that the next two
  // refusals need, so that they fail for their own reasons and not for want of a start.
  ASSERT_EQ(host.Set(2, 0x03, kHead), (Bytes{0x03, 0xEE, 0x0A}));
  Bytes big = {0, 0, 0, 0, 51};
  // The block really holds the 51 bytes it announces, so the limit of 50 is the one rule it
  // breaks.
  big.resize(5 + 51, 1);
  EXPECT_EQ(host.Set(2, 0x04, big), (Bytes{0x04, 0xEE, 0x60}));
  EXPECT_EQ(host.Set(3, 0x03, Bytes(36, 0)), (Bytes{0x03, 0xEE, 0x60}));  // an MCU block in a flash transfer

  sim::AddFault(sim::RefuseUpgradeStart());
  EXPECT_EQ(host.Set(2, 0x03, kHead), (Bytes{0x03, 0xEE, 0x60}));
  EXPECT_EQ(host.Set(2, 0x03, kHead), (Bytes{0x03, 0xEE, 0x0A}));  // the switch covered one start
}

TEST_F(SimUpgrade, NotReadyAtBlockKIsFollowedByReady) {
  sim::SetBootMode(true);
  Host host;
  ASSERT_EQ(host.Set(2, 0x03, kHead), (Bytes{0x03, 0xEE, 0x0A}));
  // Blocks are counted from 0, so 1 selects the second block, at offset 50.
  sim::AddFault(sim::NotReadyAtBlock(1));
  const Bytes body = Body(150, 2);
  for (std::uint32_t off = 0; off < 150; off += 50) {
    Bytes payload = U32(off);
    payload.push_back(50);
    payload.insert(payload.end(), body.begin() + off, body.begin() + off + 50);
    // Send and Drain are used in place of Set so that both reports for the delayed block can be
    // seen and their order checked.
    ASSERT_EQ(host.Send(2, 0x04, sim::kOpSet, payload), 65);
    const std::vector<Bytes> reports = host.Drain();
    if (off == 50) {
      ASSERT_EQ(reports.size(), 2u);
      EXPECT_EQ(simtest::ParseFrames(reports[0])[0].payload, (Bytes{0x04, 0xEE, 0x60}));
      EXPECT_EQ(simtest::ParseFrames(reports[1])[0].payload, (Bytes{0x04, 0xEE, 0x0A}));
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(simtest::ParseFrames(reports[0])[0].payload, (Bytes{0x04, 0xEE, 0x0A}));
    }
  }
  EXPECT_EQ(host.Set(2, 0x05, {}), (Bytes{0x05, 0xEE, 0x0A}));
  // The block first answered with not ready was stored once and needed no resending, or the body
  // would differ.
  EXPECT_EQ(sim::Image(sim::ImageKind::kFlash).body, body);
}

TEST_F(SimUpgrade, UnplugDuringTheTransferLosesIt) {
  sim::SetBootMode(true);
  Host host;
  ASSERT_EQ(host.Set(3, 0x02, kHead), (Bytes{0x02, 0xEE, 0x0A}));
  sim::Unplug();
  sim::Plug();
  ASSERT_TRUE(host.Reopen());
  // The processor has forgotten the start, so a well-formed block is refused until a new head is
  // sent.
  EXPECT_EQ(host.Set(3, 0x03, Bytes(36, 0)), (Bytes{0x03, 0xEE, 0x60}));
  EXPECT_FALSE(sim::Image(sim::ImageKind::kMcu).complete);
}

TEST_F(SimUpgrade, FactoryDefaultAcknowledgesResetsAndReboots) {
  simtest::NoticeWindow notices;
  Host host;
  // These four requests move separate stores away from their defaults: the live settings, the name
  // of scene 2, the trims stored in scene 5 and the value behind 0x91. The checks after the reset
  // cover the same four.
  host.Set(1, 0x02, {20});
  host.Set(2, 0x0B, {2, 4, 'a', 'b', 'c', 'd'});
  host.Set(1, 0x08, {5, 0, 0, 5, 1, 2, 3, 4, 5, 6});
  host.Set(3, 0x91, {0x13, 0x88});
  EXPECT_EQ(host.Set(3, 0x90, {}), (Bytes{0x90, 0xEE, 0x0A}));
  EXPECT_EQ(notices.Take(), (std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));
  EXPECT_EQ(sim::LiveSettings(), sim::FactorySettings());
  EXPECT_EQ(sim::SceneSettings(5), sim::FactorySettings());
  sim::SceneName unwritten;
  // A name that was never written reads as FF bytes, not as zeros or spaces.
  unwritten.fill(0xFF);
  EXPECT_EQ(sim::SceneNameOf(2), unwritten);
  ASSERT_TRUE(host.Reopen());
  EXPECT_EQ(host.Get(3, 0x91), (Bytes{0x91, 0xDD, 0, 0}));
}

}  // namespace
