// The room-correction run: the status walk across polls, spectrum and correction layouts,
// apply, cancel, stop and the injected failure.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/sim_host.h"

namespace {

using simtest::Bytes;
using simtest::Host;

struct Poll {
  int status, index, progress, reason;
};

// The device is reset before the fixture's host opens it.
struct FreshDevice {
  FreshDevice() { sim::Reset(simtest::FastOptions()); }
};

// Bases are built before members, so FreshDevice resets the simulator before host_ opens it. A
// reset in SetUp would come after the open.
class SimRoomCorrection : public ::testing::Test, FreshDevice {
 protected:

  // The 7-byte reply is sub-command, operation, status, index, a zero, progress and reason.
  // Another length gives status -1, which ends PollToEnd.
  Poll PollOnce() {
    const Bytes r = host_.Get(1, 0x13);
    EXPECT_EQ(r.size(), 7u);
    if (r.size() != 7) return {-1, 0, 0, 0};
    EXPECT_EQ(r[4], 0);
    return {r[2], r[3], r[5], r[6]};
  }
  // Polls until the run rests at 10, 11 or 12 and keeps that last poll in the list. The cap of 200
  // ends the loop if the run never gets there.
  std::vector<Poll> PollToEnd() {
    std::vector<Poll> polls;
    for (int i = 0; i < 200; ++i) {
      polls.push_back(PollOnce());
      const int s = polls.back().status;
      if (s == 10 || s == 11 || s == 12 || s < 0) break;
    }
    return polls;
  }
  // The first data byte of set 0x13 picks the action: 1 starts, 2 applies, 3 cancels, 0 stops. The
  // mask goes high byte first with one bit per channel, so 0x0005 is sent as 0x00, 0x05 and
  // selects channels 0 and 2.
  void Start(std::uint16_t mask, std::uint8_t mode = 0) {
    EXPECT_EQ(host_.Set(1, 0x1E, {2}), (Bytes{0x1E, 0xEE, 0x0A}));
    EXPECT_EQ(host_.Set(1, 0x13, {1, static_cast<std::uint8_t>(mask >> 8), static_cast<std::uint8_t>(mask), mode}),
              (Bytes{0x13, 0xEE, 0x0A}));
  }
  // The eleven correction bands of channel c, read in the poller's two requests.
  std::vector<sim::Band> CorrectionBands(std::uint8_t c) {
    std::vector<sim::Band> bands;
    // Eleven bands of 6 bytes after 5 leading bytes would make 71, more than the 59 payload bytes
    // of a 64-byte frame. Split in two, the replies are 41 and 35 bytes.
    for (const auto& [first, last] : {std::pair<std::uint8_t, std::uint8_t>{0, 5}, {6, 10}}) {
      const Bytes r = host_.Get(1, 0x16, {c, first, last});
      EXPECT_EQ(Bytes(r.begin(), r.begin() + 5), (Bytes{0x16, 0xDD, c, first, last}));
      EXPECT_EQ(r.size(), 5u + 6u * (last - first + 1));
      for (std::size_t p = 5; p + 6 <= r.size(); p += 6)
        bands.push_back(sim::Band{static_cast<std::uint16_t>(r[p] << 8 | r[p + 1]), r[p + 2], r[p + 3], r[p + 4], r[p + 5]});
    }
    return bands;
  }

  Host host_;
};

TEST_F(SimRoomCorrection, RunWalksTheStatusesWithRisingProgress) {
  Start(0x0005, 2);
  const std::vector<Poll> polls = PollToEnd();
  // Statuses 7 and 8 repeat for each selected channel, here with index 0 and then 2, and the
  // others come once: 6 + 2 * 2 + 2 = 12 polls.
  const std::vector<int> expected_status = {1, 2, 3, 4, 5, 6, 7, 8, 7, 8, 9, 10};
  ASSERT_EQ(polls.size(), expected_status.size());
  int last_progress = -1;
  for (std::size_t i = 0; i < polls.size(); ++i) {
    EXPECT_EQ(polls[i].status, expected_status[i]) << i;
    EXPECT_GT(polls[i].progress, last_progress) << i;
    last_progress = polls[i].progress;
  }
  EXPECT_EQ(polls[6].index, 0);
  EXPECT_EQ(polls[7].index, 0);
  EXPECT_EQ(polls[8].index, 2);
  EXPECT_EQ(polls[9].index, 2);
  EXPECT_EQ(polls.back().progress, 100);
  EXPECT_EQ(PollOnce().status, 10);
}

TEST_F(SimRoomCorrection, SpectrumHas121PointsInFourteenRequests) {
  Start(0x0004);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i <= 13; ++i) {
    const std::uint8_t first = static_cast<std::uint8_t>(i < 13 ? 9 * i : 117);
    const std::uint8_t last = static_cast<std::uint8_t>(i < 13 ? 9 * i + 8 : 120);
    const Bytes r = host_.Get(1, 0x1A, {2, first, last});
    ASSERT_EQ(Bytes(r.begin(), r.begin() + 5), (Bytes{0x1A, 0xDD, 2, first, last}));
    ASSERT_EQ(r.size(), 5u + 5u * (last - first + 1));
    for (std::size_t p = 5; p < r.size(); p += 5) {
      const double freq = (r[p] << 8 | r[p + 1]) + r[p + 2] / 100.0;
      // Both gain bytes carry the sign, so -3 and -25 mean -3.25.
      const double gain = static_cast<std::int8_t>(r[p + 3]) + static_cast<std::int8_t>(r[p + 4]) / 100.0;
      points.emplace_back(freq, gain);
    }
  }
  ASSERT_EQ(points.size(), 121u);
  EXPECT_DOUBLE_EQ(points.front().first, 20.0);
  EXPECT_DOUBLE_EQ(points.back().first, 20000.0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (k) {
      EXPECT_GT(points[k].first, points[k - 1].first);
    }
    // Rounding to hundredths can be off by 0.005, so the tolerance lies just above that.
    EXPECT_NEAR(points[k].second, sim::RoomCorrection::Spectrum(2, static_cast<int>(k)).level, 0.006);
    EXPECT_LT(std::abs(points[k].second), 20.0);
  }
}

TEST_F(SimRoomCorrection, ApplyPutsTheCorrectionIntoTheLiveBands) {
  Start(0x0002);
  ASSERT_EQ(host_.Set(1, 0x13, {2, 0, 0, 0}), (Bytes{0x13, 0xEE, 0x60}));  // nothing to apply yet
  ASSERT_EQ(PollToEnd().back().status, 10);
  const std::vector<sim::Band> correction = CorrectionBands(1);
  ASSERT_EQ(correction.size(), 11u);
  for (const sim::Band& b : correction) {
    EXPECT_EQ(b.q_int, 1);
    EXPECT_EQ(b.q_hundredths, 41);
    EXPECT_GE(b.GainDb(), -12.0);
    EXPECT_LE(b.GainDb(), 6.0);
  }
  EXPECT_EQ(correction[0].freq, 20);
  EXPECT_EQ(correction[10].freq, 20000);
  EXPECT_EQ(host_.Set(1, 0x13, {2, 0, 0, 0}), (Bytes{0x13, 0xEE, 0x0A}));
  const sim::Settings live = sim::LiveSettings();
  // Mask 0x0002 selects channel 1 alone. Its bands 0 to 10 take the correction, while band 11 and
  // channel 0 must keep their factory values.
  for (int b = 0; b < 11; ++b) EXPECT_EQ(live.ch[1].bands[b], correction[b]) << b;
  EXPECT_EQ(live.ch[1].bands[11], sim::FactoryBands()[11]);
  EXPECT_EQ(live.ch[0].bands, sim::FactoryBands());
  EXPECT_EQ(PollOnce().status, 12);
}

TEST_F(SimRoomCorrection, CancelAndStopEndTheRunWithoutChanges) {
  Start(0x003F);
  ASSERT_EQ(PollToEnd().back().status, 10);
  EXPECT_EQ(host_.Set(1, 0x13, {3, 0, 0, 0}), (Bytes{0x13, 0xEE, 0x0A}));
  EXPECT_EQ(PollOnce().status, 12);
  EXPECT_EQ(sim::LiveSettings(), sim::FactorySettings());

  // A new run can start after a cancel. Stopping it after two polls leaves no finished correction,
  // so the apply that follows is refused with 0x60.
  Start(0x003F);
  PollOnce();
  PollOnce();
  EXPECT_EQ(host_.Set(1, 0x13, {0, 0, 0, 0}), (Bytes{0x13, 0xEE, 0x0A}));
  EXPECT_EQ(PollOnce().status, 12);
  EXPECT_EQ(host_.Set(1, 0x13, {2, 0, 0, 0}), (Bytes{0x13, 0xEE, 0x60}));
}

TEST_F(SimRoomCorrection, InjectedFailureReportsItsReason) {
  struct Case {
    int at, reason;
    std::size_t polls;
  };
  // With one channel and one poll per status, poll k shows status k, so a failure at 7 gives 7
  // polls, the last showing 11 instead of 7. At 10 the final step itself fails.
  for (const Case c : {Case{3, 4, 3}, Case{1, 1, 1}, Case{7, 5, 7}, Case{10, 0, 10}}) {
    sim::SetIrcFailure(c.at, c.reason);
    Start(0x0001);
    const std::vector<Poll> polls = PollToEnd();
    ASSERT_EQ(polls.size(), c.polls) << c.at;
    EXPECT_EQ(polls.back().status, 11);
    EXPECT_EQ(polls.back().reason, c.reason);
    EXPECT_EQ(PollOnce().status, 11);
    EXPECT_EQ(host_.Set(1, 0x13, {2, 0, 0, 0}), (Bytes{0x13, 0xEE, 0x60}));
  }
}

TEST_F(SimRoomCorrection, NoChannelMeansNoSpeaker) {
  Start(0x0000);
  const Poll p = PollOnce();
  EXPECT_EQ(p.status, 11);
  EXPECT_EQ(p.reason, 2);
}

TEST_F(SimRoomCorrection, SlowerWalkAndPerChannelValues) {
  sim::SetIrcPollsPerStatus(3);
  Start(0x0001);
  // Statuses 1 to 6 last three polls each; 7 and 8 for the single channel, then 9 and 10, take one
  // each: 18 + 2 + 2 = 22.
  EXPECT_EQ(PollToEnd().size(), 3u * 6 + 2 + 2);
  const Bytes d = host_.Get(1, 0x14, {0, 5});
  ASSERT_EQ(d.size(), 4u + 12);
  EXPECT_EQ(Bytes(d.begin(), d.begin() + 6), (Bytes{0x14, 0xDD, 0, 5, 0, 80}));
  EXPECT_EQ(host_.Get(1, 0x17, {1, 2}).size(), 6u);
  EXPECT_EQ(host_.Get(1, 0x1C).size(), 2u + 31);
}

}  // namespace
