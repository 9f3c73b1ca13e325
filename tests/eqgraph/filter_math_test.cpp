/*
 * Checks the crossover designs in two ways: by their response at one chosen frequency and by the
 * twelve raw values of a design. LowPassAt and HighPassAt run a whole response on a three-point
 * grid and keep the first value. The raw values form three groups of four, one entry per section
 * slot: a damping coefficient, the cosine of the section's frequency and the section kind.
 */
#include "eqgraph/filter_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analytic_reference.h"

namespace {

using namespace FilterMath;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kHalfPowerDb = -10.0 * std::log10(2.0);

std::vector<double> StandardGrid() {
  std::vector<double> g(kCurvePoints);
  LogFrequencyGrid(kSampleRate, kCurvePoints, g.data());
  return g;
}

// A three-point grid whose first point is f and whose Nyquist point is 24000 Hz.
std::vector<double> PointGrid(double f) { return {f, 24000.0, 48000.0}; }

// All three grid points are needed although one value is wanted, because the evaluation takes the
// Nyquist frequency from the grid.
double LowPassAt(double fc, int order, int type, double f) {
  const std::vector<double> g = PointGrid(f);
  double out[3];
  LowPassResponse(fc, kSampleRate, order, type, 3, g.data(), out);
  return out[0];
}

double HighPassAt(double fc, int order, int type, double f) {
  const std::vector<double> g = PointGrid(f);
  double out[3];
  HighPassResponse(fc, kSampleRate, order, type, 3, g.data(), out);
  return out[0];
}

// Point i is r to the power i + 1 with r = 24000^(1/511), about 1.01993, so point 1 is the square
// of point 0 and point 510 lands on 24000. The last point, 48000, stands outside this progression.
TEST(LogFrequencyGrid, GivesTheStandardPoints) {
  const std::vector<double> g = StandardGrid();
  EXPECT_DOUBLE_EQ(g[0], 1.0199334657556194);
  EXPECT_DOUBLE_EQ(g[1], 1.0402642745682693);
  EXPECT_NEAR(g[510], 24000.0, 1e-9);
  EXPECT_EQ(g[511], 48000.0);
  for (int i = 1; i < 511; ++i) EXPECT_LT(g[i - 1], g[i]);
}

TEST(LogFrequencyGrid, InvalidRateGivesZeros) {
  for (double fs : {0.0, -48000.0, kNaN, kInf}) {
    std::vector<double> g(8, 5.0);
    LogFrequencyGrid(fs, 8, g.data());
    for (double v : g) EXPECT_EQ(v, 0.0) << fs;
  }
}

TEST(Crossover, ButterworthIsHalfPowerAtItsFrequency) {
  EXPECT_NEAR(LowPassAt(1000.0, 2, kTypeButterworth, 1000.0), -3.010299956639781, 1e-13);
  for (int order = 1; order <= 8; ++order) {
    for (double fc : {20.0, 1000.0, 12000.0, 20000.0}) {
      EXPECT_NEAR(LowPassAt(fc, order, kTypeButterworth, fc), kHalfPowerDb, 1e-9)
          << "order " << order << " fc " << fc;
      EXPECT_NEAR(HighPassAt(fc, order, kTypeButterworth, fc), kHalfPowerDb, 1e-9)
          << "order " << order << " fc " << fc;
    }
  }
}

// A Linkwitz-Riley filter of order N is two Butterworth filters of order N / 2 in series, so the
// half-power loss of about 3.01 dB counts twice at the corner.
TEST(Crossover, LinkwitzRileyIsMinusSixAtItsFrequency) {
  for (int order = 1; order <= 8; ++order) {  // odd orders are designed one higher
    EXPECT_NEAR(LowPassAt(2500.0, order, kTypeLinkwitzRiley, 2500.0), 2 * kHalfPowerDb, 1e-9)
        << order;
    EXPECT_NEAR(HighPassAt(80.0, order, kTypeLinkwitzRiley, 80.0), 2 * kHalfPowerDb, 1e-9)
        << order;
  }
  EXPECT_NEAR(LowPassAt(1000.0, 4, kTypeLinkwitzRiley, 1000.0), -6.0206, 1e-4);
}

struct OrderCase {
  int order;
  int type;
  int designedAs;  // order whose design must be identical
  // One entry per slot: 1 is a second-order section, 0 a first-order one and -1 an empty slot, so
  // Butterworth order 3 is {1, 0, -1, -1}.
  double kinds[4];
};

// Butterworth and Bessel orders are clamped to 1..8. Linkwitz-Riley raises odd orders to the next
// even one and stops at 8, and the single-section type gives one second-order section whatever the
// order.
TEST(DesignCrossover, AppliesTheOrderAndTypeRules) {
  const OrderCase cases[] = {
      {3, kTypeLinkwitzRiley, 4, {1, 1, -1, -1}},
      {1, kTypeLinkwitzRiley, 2, {1, -1, -1, -1}},
      {9, kTypeLinkwitzRiley, 8, {1, 1, 1, 1}},
      // A slope as large as a profile file can hold: raising it must not overflow.
      {std::numeric_limits<int>::max(), kTypeLinkwitzRiley, 8, {1, 1, 1, 1}},
      {std::numeric_limits<int>::min(), kTypeLinkwitzRiley, 0, {0, -1, -1, -1}},
      {5, kTypeSingleSection, 2, {1, -1, -1, -1}},
      {8, kTypeSingleSection, 1, {1, -1, -1, -1}},
      {9, kTypeButterworth, 8, {1, 1, 1, 1}},
      {0, kTypeButterworth, 1, {0, -1, -1, -1}},
      {-4, kTypeButterworth, 1, {0, -1, -1, -1}},
      {3, kTypeButterworth, 3, {1, 0, -1, -1}},
      {7, kTypeBessel, 7, {1, 1, 1, 0}},
      {5, kTypeBessel, 5, {1, 1, 0, -1}},
      {0, kTypeBessel, 1, {0, -1, -1, -1}},
  };
  for (const OrderCase& c : cases) {
    for (int lowPass : {0, 1}) {
      double got[12];
      double same[12];
      DesignCrossover(lowPass, 0, 1500.0, c.order, c.type, got);
      DesignCrossover(lowPass, 0, 1500.0, c.designedAs, c.type, same);
      for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(got[k], same[k]) << "order " << c.order << " type " << c.type << " k " << k;
      }
      for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k + 8], c.kinds[k]) << c.order << "/" << c.type;
    }
  }
}

TEST(DesignCrossover, SingleSectionHasUnitDamping) {
  double s[12];
  DesignCrossover(1, 0, 1000.0, 6, kTypeSingleSection, s);
  const double w = kTwoPi * 1000.0 / 48000.0;
  EXPECT_EQ(s[0], (2.0 - std::sin(w) * 1.0) / (std::sin(w) * 1.0 + 2.0));
  EXPECT_EQ(s[4], std::cos(w));
  // Damping 1 is a section of Q 1: 0 dB at its frequency.
  EXPECT_NEAR(LowPassAt(1000.0, 6, kTypeSingleSection, 1000.0), 0.0, 1e-9);
}

TEST(DesignCrossover, BypassGivesEmptySlots) {
  double s[12];
  DesignCrossover(0, 1, 300.0, 4, kTypeBessel, s);
  const double w = kTwoPi * 300.0 / 48000.0;
  // Empty slots still hold the scaled corner, 300 / 0.3086 or about 972 Hz, without a factor per
  // section.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s[k], 0.0);
    EXPECT_EQ(s[k + 4], std::cos(w / 0.3086066999));  // high-pass Bessel: omega / Bn[4]
    EXPECT_EQ(s[k + 8], -1.0);
  }
}

TEST(DesignCrossover, ClampsFrequencies) {
  const double wMax = kTwoPi * 0.4583333333333333;
  double high[12];
  double clamped[12];
  DesignCrossover(1, 0, 30000.0, 4, kTypeButterworth, high);
  DesignCrossover(1, 0, 22000.0, 4, kTypeButterworth, clamped);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(high[k], clamped[k]);
  EXPECT_EQ(high[4], std::cos(wMax));

  // The last section of an order-8 Bessel low-pass at 20000 Hz would lie above 22000 Hz.
  double bessel[12];
  // The last section comes to 20000 * 0.1581178777 * 6.9593116508, about 22008 Hz, just over the
  // limit, and section 0 to about 17883 Hz. The cosine falls as the frequency rises, so the lower
  // section has the larger value.
  DesignCrossover(1, 0, 20000.0, 8, kTypeBessel, bessel);
  EXPECT_EQ(bessel[7], std::cos(wMax));
  EXPECT_GT(bessel[4], bessel[7]);  // section 0 stays below the clamp
}

}  // namespace
