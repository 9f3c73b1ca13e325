/*
 * Compares ChannelResponse, CrossoverLevels and PeakingEqLevels, which work on a ResponseGrid,
 * with the filter-by-filter functions of FilterMath. Reference builds the expected dB curves from
 * one set of filters, Fast sends the same set through ChannelResponse, and MaxDifference reduces a
 * pair of curves to one number that must stay under 1e-6 dB. The remaining tests fix results at
 * single points or for special input: zeros for flat or invalid filters, the floor of a steep
 * high-pass, very large gains, and the standard grid itself.
 */
#include "eqgraph/response_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "eqgraph/filter_math.h"

namespace {

using namespace FilterMath;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the frequencies straight from LogFrequencyGrid, without ResponseGrid, so the reference
// side does not depend on the grid under test.
std::vector<double> StandardGrid() {
  std::vector<double> g(kCurvePoints);
  LogFrequencyGrid(kSampleRate, kCurvePoints, g.data());
  return g;
}

struct Curves {
  std::vector<double> hp, lp, total;
};

// The channel's curves as the reference functions give them, one filter at a time.
Curves Reference(const CrossoverFilter& hp, const CrossoverFilter& lp,
                 const std::vector<PeakingBand>& bands) {
  const std::vector<double> g = StandardGrid();
  // The start value is 0 dB: a bypassed filter keeps it and adds nothing to the total.
  Curves c{std::vector<double>(g.size(), 0.0), std::vector<double>(g.size(), 0.0),
           std::vector<double>(g.size(), 0.0)};
  // Kind 2 selects the high-pass and kind 1, below, the low-pass; CrossoverLevels takes the same
  // numbers.
  if (!hp.bypass)
    CrossoverResponse(2, kSampleRate, hp.freq, hp.order, hp.type, kCurvePoints, g.data(),
                      c.hp.data());
  if (!lp.bypass)
    CrossoverResponse(1, kSampleRate, lp.freq, lp.order, lp.type, kCurvePoints, g.data(),
                      c.lp.data());
  std::vector<double> band(g.size());
  // Filters in series multiply their gains, so their dB levels add: +6 dB and -2 dB give +4 dB.
  for (std::size_t i = 0; i < g.size(); ++i) c.total[i] = c.hp[i] + c.lp[i];
  for (const PeakingBand& b : bands) {
    PeakingEqResponse(kSampleRate, b.freq, b.gain, b.q, g.data(), band.data(), kCurvePoints);
    for (std::size_t i = 0; i < g.size(); ++i) c.total[i] += band[i];
  }
  return c;
}

Curves Fast(const CrossoverFilter& hp, const CrossoverFilter& lp,
            const std::vector<PeakingBand>& bands) {
  Curves c{std::vector<double>(kCurvePoints), std::vector<double>(kCurvePoints),
           std::vector<double>(kCurvePoints)};
  ChannelResponse(ResponseGrid::Standard(), hp, lp, bands.data(), static_cast<int>(bands.size()),
                  c.hp.data(), c.lp.data(), c.total.data());
  return c;
}

// Largest difference over the points where the reference is above -60 dB.
double MaxDifference(const std::vector<double>& ref, const std::vector<double>& fast) {
  double worst = 0.0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    // EXPECT, because ASSERT needs a function that returns void. This check is also what catches a
    // NaN: the next line would drop it, as std::max(worst, NaN) returns worst.
    EXPECT_TRUE(std::isfinite(fast[i])) << i;
    if (ref[i] > -60.0) worst = std::max(worst, std::fabs(ref[i] - fast[i]));
  }
  return worst;
}

TEST(ResponseGrid, StandardGridIsTheLogGrid) {
  const ResponseGrid& grid = ResponseGrid::Standard();
  const std::vector<double> g = StandardGrid();
  ASSERT_EQ(grid.size(), kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i) EXPECT_EQ(grid.frequencies()[i], g[i]);
  EXPECT_NEAR(grid.phi()[510], 1.0, 1e-15);  // Nyquist
  EXPECT_NEAR(grid.phi()[511], 0.0, 1e-15);  // the full rate aliases 0 Hz
}

TEST(ChannelResponse, MatchesTheReferenceOnRandomFilters) {
  // The fixed seed gives the same number sequence on every run, so a failing trial can be repeated
  // with the same standard library.
  std::mt19937 rng(20240611);
  // Draws the exponent, from about 1.30 to 4.30, so each decade between 20 Hz and 20 kHz is
  // equally likely.
  std::uniform_real_distribution<double> logFreq(std::log10(20.0), std::log10(20000.0));
  std::uniform_real_distribution<double> gain(-24.0, 24.0);
  std::uniform_real_distribution<double> q(0.5, 9.0);
  std::uniform_int_distribution<int> order(0, 8);
  std::uniform_int_distribution<int> type(1, 3);
  std::uniform_int_distribution<int> coin(0, 3);
  double worst = 0.0;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<PeakingBand> bands;
    for (int j = 0; j < 31; ++j) {
      // One band in four, on average, is flat, which mixes zero gains in among the active bands.
      const double g = coin(rng) == 0 ? 0.0 : gain(rng);
      bands.push_back({std::round(std::pow(10.0, logFreq(rng))), g, q(rng)});
    }
    const int hpOrder = order(rng);
    const int lpOrder = order(rng);
    // Order 0 goes together with bypass, so the order is drawn beforehand and used twice. The
    // braces evaluate left to right, which keeps the sequence of draws fixed.
    const CrossoverFilter hp{std::round(std::pow(10.0, logFreq(rng))), hpOrder, type(rng),
                             hpOrder == 0};
    const CrossoverFilter lp{std::round(std::pow(10.0, logFreq(rng))), lpOrder, type(rng),
                             lpOrder == 0};
    const Curves ref = Reference(hp, lp, bands);
    const Curves fast = Fast(hp, lp, bands);
    // With null for both filter curves the total must still contain the two filters, hence the
    // comparison with the full reference total.
    std::vector<double> totalOnly(kCurvePoints);
    ChannelResponse(ResponseGrid::Standard(), hp, lp, bands.data(), 31, nullptr, nullptr,
                    totalOnly.data());
    worst = std::max({worst, MaxDifference(ref.hp, fast.hp), MaxDifference(ref.lp, fast.lp),
                      MaxDifference(ref.total, fast.total), MaxDifference(ref.total, totalOnly)});
  }
  EXPECT_LT(worst, 1e-6);
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", worst);
  RecordProperty("max_difference_db", text);
}

TEST(ChannelResponse, FlatChannelIsExactlyZero) {
  std::vector<PeakingBand> bands;
  for (int j = 0; j < 31; ++j) bands.push_back({100.0 * (j + 1), 0.0, 5.8});
  const CrossoverFilter off{20.0, 0, 1, true};
  const Curves fast = Fast(off, {20000.0, 0, 1, true}, bands);
  // Starts at 1.0 so that a point ChannelResponse failed to write would show up.
  std::vector<double> totalOnly(kCurvePoints, 1.0);
  ChannelResponse(ResponseGrid::Standard(), off, off, bands.data(), 31, nullptr, nullptr,
                  totalOnly.data());
  for (int i = 0; i < kCurvePoints; ++i) {
    ASSERT_EQ(totalOnly[i], 0.0);
    ASSERT_EQ(fast.total[i], 0.0);
    ASSERT_EQ(fast.hp[i], 0.0);
    ASSERT_EQ(fast.lp[i], 0.0);
  }
}

TEST(ChannelResponse, KeepsTheFloorOfEachSection) {
  const CrossoverFilter hp{20000.0, 8, 1, false};
  const CrossoverFilter lp{20000.0, 0, 1, true};
  const std::vector<PeakingBand> bands{{1000.0, 6.0, 2.0}};
  const Curves ref = Reference(hp, lp, bands);
  const Curves fast = Fast(hp, lp, bands);
  // Order 8 is four second-order sections, each held at kFloorDb, so the filter bottoms out at
  // four times the floor and not at one.
  EXPECT_EQ(fast.hp[0], 4 * kFloorDb);
  // The last point lies at the full sample rate, which aliases 0 Hz, so a high-pass is at its
  // floor there too.
  EXPECT_EQ(fast.hp[511], 4 * kFloorDb);
  EXPECT_NEAR(fast.total[0], ref.total[0], 1e-9);
}

TEST(ChannelResponse, ExtremeGainsAgreeWithTheReference) {
  const CrossoverFilter off{20.0, 0, 1, true};
  const std::vector<PeakingBand> bands{
      {1000.0, -90.0, 2.0}, {50.0, 80.0, 9.0}, {8000.0, -200.0, 0.5}, {300.0, 59.0, 1.0},
      {3000.0, -60.0, 4.0}, {20.0, 150.0, 0.7}};
  const Curves ref = Reference(off, off, bands);
  const Curves fast = Fast(off, off, bands);
  for (int i = 0; i < kCurvePoints; ++i) {
    ASSERT_TRUE(std::isfinite(fast.total[i]));
    // The tolerance is absolute up to 1 dB and relative above: a level of 150 dB may differ by
    // 1.5e-4 dB.
    ASSERT_NEAR(fast.total[i], ref.total[i], 1e-6 * std::max(1.0, std::fabs(ref.total[i])))
        << i;
  }
}

TEST(ChannelResponse, InvalidBandsAndFiltersAreFlat) {
  // Each band has a single bad value, in frequency, gain or q, so each one has to be rejected for
  // its own reason.
  const std::vector<PeakingBand> bands{{0.0, 6.0, 2.0},   {1000.0, 6.0, 0.0},
                                       {30000.0, 6.0, 2.0}, {kNaN, 6.0, 2.0},
                                       {1000.0, kNaN, 2.0}, {1000.0, 6.0, -3.0}};
  // Neither filter is bypassed; one has a NaN frequency and the other type 9. A NaN leaking into
  // the total would fail too, since it equals nothing.
  const Curves fast = Fast({kNaN, 4, 1, false}, {1000.0, 4, 9, false}, bands);
  for (int i = 0; i < kCurvePoints; ++i) ASSERT_EQ(fast.total[i], 0.0) << i;
}

struct SingleCase {
  int kind;
  double freq;
  int order;
  int type;
};

TEST(SingleFilterLevels, MatchTheReference) {
  const std::vector<double> g = StandardGrid();
  const ResponseGrid& grid = ResponseGrid::Standard();
  std::vector<double> ref(kCurvePoints);
  std::vector<double> fast(kCurvePoints);
  // Odd orders stand beside even ones, and the last case has type 0, outside the 1 to 3 of the
  // random test; both functions must treat it alike.
  const SingleCase cases[] = {{1, 50.0, 2, 1}, {2, 30.0, 4, 1}, {1, 1900.0, 3, 3},
                              {2, 3400.0, 7, 3}, {1, 320.0, 5, 2}, {2, 70.0, 8, 2},
                              {1, 20000.0, 1, 0}};
  for (const SingleCase& c : cases) {
    CrossoverResponse(c.kind, kSampleRate, c.freq, c.order, c.type, kCurvePoints, g.data(),
                      ref.data());
    CrossoverLevels(grid, c.kind, c.freq, c.order, c.type, fast.data());
    EXPECT_LT(MaxDifference(ref, fast), 1e-6) << c.kind << " " << c.freq << " " << c.order;
  }
  PeakingEqResponse(kSampleRate, 63.0, -9.5, 7.0, g.data(), ref.data(), kCurvePoints);
  PeakingEqLevels(grid, kSampleRate, 63.0, -9.5, 7.0, fast.data());
  EXPECT_LT(MaxDifference(ref, fast), 1e-6);
}

TEST(ResponseGrid, GridWithoutNyquistIsFlat) {
  const double one = 1000.0;
  const ResponseGrid grid(&one, 1);
  // The band is centred on the grid's one point and would give 6 dB there; 3.0 shows whether the 0
  // was really written.
  double out = 3.0;
  PeakingEqLevels(grid, kSampleRate, 1000.0, 6.0, 2.0, &out);
  EXPECT_EQ(out, 0.0);
}

}  // namespace
