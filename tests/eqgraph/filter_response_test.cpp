#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "analytic_reference.h"
#include "eqgraph/filter_math.h"

namespace {

using namespace FilterMath;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> StandardGrid() {
  std::vector<double> g(kCurvePoints);
  LogFrequencyGrid(kSampleRate, kCurvePoints, g.data());
  return g;
}

std::vector<double> Peaking(double f0, double gain, double q, const std::vector<double>& g) {
  std::vector<double> out(g.size());
  PeakingEqResponse(kSampleRate, f0, gain, q, g.data(), out.data(), static_cast<int>(g.size()));
  return out;
}

std::vector<double> Crossover(int kind, double fc, int order, int type,
                              const std::vector<double>& g) {
  std::vector<double> out(g.size());
  CrossoverResponse(kind, kSampleRate, fc, order, type, static_cast<int>(g.size()), g.data(),
                    out.data());
  return out;
}

struct BandCase {
  double f0, gain, q;
};
const BandCase kBands[] = {
    {20.0, 6.0, 0.5}, {31.0, -12.0, 9.0}, {1000.0, 3.5, 5.8},
    {4000.0, -6.0, 1.2}, {16000.0, 12.0, 2.0}, {20000.0, -20.0, 9.0},
};

// A gain of 0 dB is a linear gain of 1, where the numerator and denominator of a peaking section
// coincide. Their ratio is exactly 1, so the test allows no tolerance.
TEST(PeakingEq, ZeroGainIsExactlyFlat) {
  const std::vector<double> g = StandardGrid();
  for (const BandCase& c : kBands) {
    for (double v : Peaking(c.f0, 0.0, c.q, g)) ASSERT_EQ(v, 0.0) << c.f0;
  }
}

TEST(PeakingEq, CutIsTheInverseOfTheBoost) {
  // The design makes the cut the exact inverse; what remains is the rounding of the
  // evaluation, which grows for bands far below the grid's Nyquist frequency (about 1e-9
  // dB for a 20 Hz band of Q 9 at a few Hz).
  const std::vector<double> g = StandardGrid();
  for (const BandCase& c : kBands) {
    const double tolerance = c.f0 >= 1000.0 ? 1e-12 : 1e-8;
    // The table's sign is dropped here, so the -12 dB row also gives a +12 dB boost and a -12 dB
    // cut.
    const std::vector<double> boost = Peaking(c.f0, std::fabs(c.gain), c.q, g);
    const std::vector<double> cut = Peaking(c.f0, -std::fabs(c.gain), c.q, g);
    for (std::size_t i = 0; i < g.size(); ++i) {
      ASSERT_NEAR(boost[i] + cut[i], 0.0, tolerance) << c.f0 << " point " << i;
    }
  }
}

// At a 48000 Hz sample rate, 48000 Hz is one full turn of the unit circle and meets the same point
// as 0 Hz, where a peaking band must leave the level alone.
TEST(PeakingEq, GivesItsGainAtItsCentreAndNothingAtZeroHertz) {
  for (const BandCase& c : kBands) {
    const std::vector<double> g{c.f0, 24000.0, 48000.0};  // the last point acts as 0 Hz
    const std::vector<double> out = Peaking(c.f0, c.gain, c.q, g);
    EXPECT_NEAR(out[0], c.gain, 1e-9) << c.f0;
    EXPECT_NEAR(out[2], 0.0, 1e-9) << c.f0;
  }
}

// One grid serves many responses in these tests, so these four functions must not write to it. The
// single comparison at the end catches a change made by any of them.
TEST(PeakingEq, LeavesTheGridAsItWas) {
  const std::vector<double> g = StandardGrid();
  std::vector<double> copy = g;
  std::vector<double> out(g.size());
  PeakingEqResponse(kSampleRate, 1000.0, 6.0, 2.0, copy.data(), out.data(), kCurvePoints);
  HighPassResponse(100.0, kSampleRate, 4, 1, kCurvePoints, copy.data(), out.data());
  LowPassResponse(100.0, kSampleRate, 3, 3, kCurvePoints, copy.data(), out.data());
  CrossoverResponse(1, kSampleRate, 100.0, 8, 2, kCurvePoints, copy.data(), out.data());
  EXPECT_EQ(copy, g);
}

TEST(Crossover, EachSectionAtOrBelowMinusEightyGivesTheFloor) {
  const std::vector<double> g = StandardGrid();
  // A high-pass at 20000 Hz at 1 Hz: every section is far below -80 dB.
  for (int order = 1; order <= 8; ++order) {
    // The floor applies to each section before the dB values are added, so floors add up: order 5
    // has 3 sections and gives three times kFloorDb. Even the single first-order section of order
    // 1 is near -95 dB at the first grid point.
    const int sections = (order + 1) / 2;
    const std::vector<double> out = Crossover(2, 20000.0, order, kTypeButterworth, g);
    EXPECT_EQ(out[0], sections * kFloorDb) << order;
    // The last point evaluates like 0 Hz: every high-pass section gives the floor there,
    // every low-pass is flat.
    EXPECT_EQ(out[511], sections * kFloorDb) << order;
    EXPECT_NEAR(Crossover(1, 20000.0, order, kTypeButterworth, g)[511], 0.0, 1e-9);
  }
  // A -90 dB band reaches the floor at its centre.
  const std::vector<double> centre{1000.0, 24000.0, 48000.0};
  EXPECT_EQ(Peaking(1000.0, -90.0, 2.0, centre)[0], kFloorDb);
}

struct FilterCase {
  int kind;  // 1 low-pass, 2 high-pass
  double fc;
  int order;
};
// Each order from 1 to 8 appears once as a low-pass and once as a high-pass. Keep that when
// changing rows, since the three comparison tests share this table.
const FilterCase kFilters[] = {
    {1, 20.0, 1},    {1, 80.0, 2},    {1, 1900.0, 3},  {1, 20000.0, 4}, {1, 320.0, 5},
    {1, 5000.0, 6},  {1, 12000.0, 7}, {1, 50.0, 8},    {2, 20.0, 8},    {2, 30.0, 4},
    {2, 3400.0, 2},  {2, 20000.0, 1}, {2, 600.0, 3},   {2, 70.0, 5},    {2, 9000.0, 6},
    {2, 150.0, 7},
};

// ref takes a frequency in Hz and returns the expected dB. A failed ASSERT_NEAR leaves only this
// function, so the caller goes on to the next filter.
template <typename Reference>
void CompareAboveMinusSixty(const std::vector<double>& g, const std::vector<double>& out,
                            Reference ref, const char* what, const FilterCase& c) {
  int compared = 0;
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {  // the 48000 Hz point aliases 0 Hz
    const double expected = ref(g[i]);
    // Deep in the stop band single sections reach their floor and the sum departs from the
    // analytic curve, so those points are left out. An expected value of minus infinity is skipped
    // here as well.
    if (expected <= -60.0) continue;
    ++compared;
    ASSERT_NEAR(out[i], expected, 1e-6)
        << what << " kind " << c.kind << " fc " << c.fc << " order " << c.order << " at "
        << g[i] << " Hz";
  }
  // Without this count a reference that stayed below -60 dB everywhere would pass with nothing
  // compared.
  EXPECT_GT(compared, 50);
}

TEST(Crossover, ButterworthMatchesTheAnalyticResponse) {
  const std::vector<double> g = StandardGrid();
  for (const FilterCase& c : kFilters) {
    const std::vector<double> out = Crossover(c.kind, c.fc, c.order, kTypeButterworth, g);
    CompareAboveMinusSixty(
        g, out, [&](double f) { return analytic::ButterworthDb(c.kind == 1, c.order, c.fc, f); },
        "Butterworth", c);
  }
}

TEST(Crossover, LinkwitzRileyMatchesTheAnalyticResponse) {
  const std::vector<double> g = StandardGrid();
  for (const FilterCase& c : kFilters) {
    // Order 5 is compared with the analytic order 6, two third-order Butterworth filters in
    // series. The table stops at order 8, so this never exceeds the highest order designed.
    const int designed = c.order % 2 == 0 ? c.order : c.order + 1;
    const std::vector<double> out = Crossover(c.kind, c.fc, c.order, kTypeLinkwitzRiley, g);
    CompareAboveMinusSixty(
        g, out,
        [&](double f) { return analytic::LinkwitzRileyDb(c.kind == 1, designed, c.fc, f); },
        "Linkwitz-Riley", c);
  }
}

// Pole data of the Bessel filters, derived here from the reverse Bessel polynomial
//   theta_n(s) = sum_k (2n - k)! / (2^(n - k) k! (n - k)!) s^k
// (delay-normalised: a group delay of 1 at 0 rad/s): each pair of complex roots p gives a
// second-order section of frequency |p| and damping -2 Re(p) / |p|, the real root of an odd
// order a first-order section of frequency |p|, and the whole filter is scaled so that its
// phase at the corner is -n * 45 degrees, as a Butterworth filter's is. The designs keep
// these numbers as ten-decimal constants.
struct BesselPoles {
  double norm = 1.0;       // corner of the delay-normalised filter, as a factor (1 / that frequency)
  std::vector<double> freq, damping;  // second-order sections, by rising frequency
  double realPole = 0.0;   // odd orders
};

std::vector<std::complex<double>> PolynomialRoots(const std::vector<double>& a) {  // a[k]: s^k
  const int n = static_cast<int>(a.size()) - 1;
  std::vector<std::complex<double>> z(n);
  for (int i = 0; i < n; ++i) z[i] = std::pow(std::complex<double>(0.4, 0.9), i);  // Durand-Kerner start
  for (int iteration = 0; iteration < 500; ++iteration) {
    for (int i = 0; i < n; ++i) {
      std::complex<double> value = 0.0, denominator = a[n];
      for (int k = n; k >= 0; --k) value = value * z[i] + a[k];
      for (int j = 0; j < n; ++j)
        if (j != i) denominator *= z[i] - z[j];
      z[i] -= value / denominator;
    }
  }
  return z;
}

BesselPoles DeriveBessel(int n) {
  std::vector<double> a(n + 1);
  for (int k = 0; k <= n; ++k)
    a[k] = std::tgamma(2.0 * n - k + 1) / (std::pow(2.0, n - k) * std::tgamma(k + 1.0) * std::tgamma(n - k + 1.0));
  const std::vector<std::complex<double>> roots = PolynomialRoots(a);
  BesselPoles poles;
  std::vector<std::complex<double>> upper;
  for (const auto& p : roots) {
    if (std::abs(p.imag()) < 1e-9) poles.realPole = std::abs(p);
    else if (p.imag() > 0) upper.push_back(p);
  }
  std::sort(upper.begin(), upper.end(), [](auto x, auto y) { return std::abs(x) < std::abs(y); });
  for (const auto& p : upper) {
    poles.freq.push_back(std::abs(p));
    poles.damping.push_back(-2.0 * p.real() / std::abs(p));
  }
  // The phase of theta_n(j w) rises from 0 to n * 90 degrees: find where it is n * 45.
  auto phase = [&](double w) {
    double sum = 0.0;
    for (const auto& p : roots) sum += std::arg(std::complex<double>(0.0, w) - p);
    return sum;
  };
  double lo = 0.0, hi = 100.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (phase(mid) < n * analytic::kPi / 4 ? lo : hi) = mid;
  }
  poles.norm = 1.0 / lo;
  return poles;
}

double BesselDb(bool lowPass, int order, double fc, double f) {
  static const std::vector<BesselPoles> derived = [] {
    std::vector<BesselPoles> rows(9);
    for (int n = 1; n <= 8; ++n) rows[n] = DeriveBessel(n);
    return rows;
  }();
  const BesselPoles& row = derived[order];
  const double w = analytic::Omega(fc);
  const double scaled = lowPass ? w * row.norm : w / row.norm;
  double db = 0.0;
  for (int k = 0; k < order / 2; ++k) {
    const double wk = analytic::ClampOmega(lowPass ? scaled * row.freq[k] : scaled / row.freq[k]);
    db += analytic::SecondOrderDb(lowPass, row.damping[k], wk, f);
  }
  if (order % 2 != 0) {
    const double wk = analytic::ClampOmega(lowPass ? scaled * row.realPole : scaled / row.realPole);
    db += analytic::FirstOrderDb(lowPass, wk, f);
  }
  return db;
}

// The derivation itself, on the closed forms of the low orders: theta_2 = s^2 + 3 s + 3 has
// the pair of frequency sqrt(3) and damping sqrt(3), and its phase is -90 degrees there;
// theta_3 = s^3 + 6 s^2 + 15 s + 15 has its real root where the pair's product leaves it.
TEST(Crossover, BesselPolesDerivedFromThePolynomial) {
  const BesselPoles two = DeriveBessel(2);
  ASSERT_EQ(two.freq.size(), 1u);
  EXPECT_NEAR(two.freq[0], std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(two.damping[0], std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(two.norm, 1.0 / std::sqrt(3.0), 1e-12);
  const BesselPoles three = DeriveBessel(3);
  ASSERT_EQ(three.freq.size(), 1u);
  EXPECT_NEAR(three.realPole * three.freq[0] * three.freq[0], 15.0, 1e-9);
  EXPECT_NEAR(three.realPole + three.damping[0] * three.freq[0], 6.0, 1e-9);
  const BesselPoles one = DeriveBessel(1);
  EXPECT_NEAR(one.realPole, 1.0, 1e-12);
  EXPECT_NEAR(one.norm, 1.0, 1e-12);
}

TEST(Crossover, BesselFollowsThePolesOfTheBesselPolynomial) {
  const std::vector<double> g = StandardGrid();
  for (const FilterCase& c : kFilters) {
    const std::vector<double> out = Crossover(c.kind, c.fc, c.order, kTypeBessel, g);
    CompareAboveMinusSixty(
        g, out, [&](double f) { return BesselDb(c.kind == 1, c.order, c.fc, f); }, "Bessel", c);
  }
}

TEST(Crossover, BesselValuesAtTheCorner) {
  // Order 2: one section of damping sqrt(3) at (almost exactly) the corner frequency.
  const std::vector<double> at{1000.0, 24000.0, 48000.0};
  EXPECT_NEAR(Crossover(1, 1000.0, 2, kTypeBessel, at)[0], -4.7712125472, 1e-6);
  EXPECT_NEAR(Crossover(2, 1000.0, 2, kTypeBessel, at)[0], -4.7712125472, 1e-6);
  // Order 1 is a plain first-order section: half power at the corner.
  EXPECT_NEAR(Crossover(1, 1000.0, 1, kTypeBessel, at)[0], -10.0 * std::log10(2.0), 1e-9);
  // The designs use the pole data rounded to ten decimals: a few 1e-9 dB from the exact
  // poles at the corner.
  for (int order = 3; order <= 8; ++order) {
    EXPECT_NEAR(Crossover(1, 1000.0, order, kTypeBessel, at)[0],
                BesselDb(true, order, 1000.0, 1000.0), 1e-7)
        << order;
  }
}

// Inputs that would make the designs undefined all give the flat response.
TEST(FilterMath, InvalidInputsAreFlat) {
  const std::vector<double> g = StandardGrid();
  // The rows break one input at a time: Q, centre frequency or gain. A centre at or above 24000 Hz
  // is refused, not clamped. In the last row the gain is finite, but 10^(1e6 / 20) overflows to
  // infinity.
  const BandCase bands[] = {
      {1000.0, 6.0, 0.0},   {1000.0, 6.0, -1.0}, {0.0, 6.0, 2.0},    {-50.0, 6.0, 2.0},
      {24000.0, 6.0, 2.0},  {30000.0, 6.0, 2.0}, {1000.0, kNaN, 2.0}, {kNaN, 6.0, 2.0},
      {1000.0, 6.0, kNaN},  {kInf, 6.0, 2.0},    {1000.0, kInf, 2.0}, {1000.0, 6.0, kInf},
      {1000.0, 1e6, 2.0},
  };
  for (const BandCase& c : bands) {
    for (double v : Peaking(c.f0, c.gain, c.q, g)) {
      ASSERT_EQ(v, 0.0) << c.f0 << " " << c.gain << " " << c.q;
    }
  }
  for (double fs : {0.0, -48000.0, kNaN}) {
    std::vector<double> out(g.size(), 1.0);
    PeakingEqResponse(fs, 1000.0, 6.0, 2.0, g.data(), out.data(), kCurvePoints);
    for (double v : out) ASSERT_EQ(v, 0.0) << fs;
  }
  // Only non-finite corners are tried here: a finite one that is too high, such as 30000 Hz, is
  // clamped by the crossover design and still filters.
  for (double fc : {kNaN, kInf, -kInf}) {
    for (int kind : {1, 2}) {
      for (double v : Crossover(kind, fc, 4, kTypeButterworth, g)) ASSERT_EQ(v, 0.0) << fc;
    }
  }
  for (int type : {-1, 4, 100}) {
    for (double v : Crossover(1, 1000.0, 4, type, g)) ASSERT_EQ(v, 0.0) << type;
  }
  // A grid of one point has no Nyquist point.
  const double one = 1000.0;
  double out = 7.0;
  PeakingEqResponse(kSampleRate, 1000.0, 6.0, 2.0, &one, &out, 1);
  EXPECT_EQ(out, 0.0);
}

TEST(CascadeResponse, ModesGiveMagnitudePhaseAndParts) {
  const std::vector<double> base{1000.0, 24000.0, 48000.0};
  double a[3];
  double b[3];
  DesignPeakingEq(kSampleRate, 1000.0, 6.0, 2.0, a, b);
  std::vector<double> g = base;
  double mag[3];
  // DesignPeakingEq writes a before b, but CascadeResponse takes b before a. Mode 1 puts the
  // linear magnitude in the output and the phase in the grid array.
  CascadeResponse(b, a, 2, 1, mag, g.data(), 3, 1);
  EXPECT_NEAR(20.0 * std::log10(mag[0]), 6.0, 1e-9);
  EXPECT_NEAR(g[0], 0.0, 1e-9);  // a peaking band has no phase shift at its centre
  // The grid now holds phases, so the frequencies must be restored before the next call. In mode 0
  // the two arrays receive the parts whose hypotenuse is the magnitude.
  g = base;
  double parts[3];
  CascadeResponse(b, a, 2, 1, parts, g.data(), 3, 0);
  EXPECT_NEAR(std::hypot(parts[0], g[0]), mag[0], 1e-12);

  // Two sections in one call are the product of the two.
  double bb[6];
  double aa[6];
  DesignPeakingEq(kSampleRate, 1000.0, 6.0, 2.0, aa, bb);
  // Each section takes three coefficients, so the second one starts at offset 3. Mode 2 gives dB,
  // where the product of two sections is the sum of their curves.
  DesignPeakingEq(kSampleRate, 3000.0, -4.0, 1.0, aa + 3, bb + 3);
  std::vector<double> grid = StandardGrid();
  std::vector<double> both(grid.size());
  CascadeResponse(bb, aa, 2, 2, both.data(), grid.data(), kCurvePoints, 2);
  // A new grid is needed because the cascade call above has overwritten the other one.
  const std::vector<double> g2 = StandardGrid();
  const std::vector<double> one = Peaking(1000.0, 6.0, 2.0, g2);
  const std::vector<double> two = Peaking(3000.0, -4.0, 1.0, g2);
  for (int i = 0; i < kCurvePoints; ++i) ASSERT_NEAR(both[i], one[i] + two[i], 1e-9);
}

TEST(CascadeResponse, NonFiniteValuesBecomeFlat) {
  const double b[3] = {1.0, kNaN, 0.0};
  const double a[3] = {1.0, 0.0, 0.0};
  // The NaN coefficient spoils every point, and each becomes a pass-through: 1 with 0 in the grid
  // array for modes 0 and 1, or 0 dB for mode 2.
  for (int mode : {0, 1, 2}) {
    std::vector<double> g{100.0, 24000.0, 48000.0};
    double out[3];
    CascadeResponse(b, a, 2, 1, out, g.data(), 3, mode);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(out[i], mode == 2 ? 0.0 : 1.0) << mode;
      EXPECT_EQ(g[i], 0.0) << mode;
    }
  }
  // A pole on the unit circle at 0 Hz: 1 / (1 - z^-1) at the aliasing 48000 Hz point.
  const double one[2] = {1.0, 0.0};
  // The denominator vanishes at z = 1. Rounding of the angle decides whether it is exactly zero or
  // just tiny, so the test asks only for finite results.
  const double integrator[2] = {1.0, -1.0};
  std::vector<double> g{100.0, 24000.0, 48000.0};
  double out[3];
  TransferResponse(one, integrator, 0, 1, out, g.data(), 3, 2);
  for (double v : out) EXPECT_TRUE(std::isfinite(v));
}

TEST(TransferResponse, HasNoFloorButNoMinusInfinity) {
  const double b[2] = {1.0, 1.0};  // a zero at the Nyquist frequency
  const double a[1] = {1.0};
  std::vector<double> g{1000.0, 24000.0, 48000.0};
  double out[3];
  TransferResponse(b, a, 1, 0, out, g.data(), 3, 2);
  EXPECT_NEAR(out[2], 20.0 * std::log10(2.0), 1e-12);
  EXPECT_LT(out[1], -80.0);  // below the cascade floor, not replaced by it
  EXPECT_TRUE(std::isfinite(out[1]));
  // A numerator of exactly zero would give a logarithm of minus infinity, and the floor value
  // takes its place.
  const double zero[1] = {0.0};
  g = {1000.0, 24000.0, 48000.0};
  TransferResponse(zero, a, 0, 0, out, g.data(), 3, 2);
  EXPECT_EQ(out[0], kFloorDb);
}

TEST(DesignPeakingEqOctave, MatchesThePeakingDesign) {
  for (double n : {1.0, 3.0, 6.0}) {
    for (double gain : {6.0, -6.0}) {
      // t is 2^(1 / (2n)), half the bandwidth of 1/n octave as a ratio. For n = 3 it is about
      // 1.1225, which gives a Q of about 4.318.
      const double t = std::pow(2.0, (1.0 / n) / 2.0);
      const double q = t / (t * t - 1.0);
      double a[3];
      double b[3];
      DesignPeakingEq(kSampleRate, 2000.0, gain, q, a, b);
      const std::array<double, 3> r = DesignPeakingEqOctave(gain, 2000.0, n);
      EXPECT_DOUBLE_EQ(r[0], a[2]) << n << " " << gain;
      EXPECT_EQ(r[1], std::cos(kTwoPi * 2000.0 / 48000.0));
      EXPECT_EQ(r[2], std::pow(10.0, gain / 20.0));
    }
  }
  // A linear gain of 1 in r[2] marks the flat result for an unusable bandwidth; n = 0 would
  // otherwise divide by zero.
  for (double n : {0.0, -1.0, kNaN}) {
    const std::array<double, 3> r = DesignPeakingEqOctave(6.0, 2000.0, n);
    EXPECT_EQ(r[2], 1.0) << n;
  }
}

TEST(DbToLinear, ConvertsWithEnableAndScale) {
  struct Case {
    double dB;
    int enable;
    double scale;
    double expected;
  };
  // The result is scale * 10^(dB / 20), so 20 dB with scale 2 gives 20. It is 0 when disabled, at
  // -100 dB, for non-finite input and when the power overflows, as for 1e6 dB; -99 dB is still
  // converted.
  const Case cases[] = {
      {0.0, 1, 1.0, 1.0},    {20.0, 1, 2.0, 20.0},   {-20.0, 1, 1.0, 0.1},
      {20.0, 0, 1.0, 0.0},   {-100.0, 1, 1.0, 0.0},  {-99.0, 1, 1.0, std::pow(10.0, -99.0 / 20.0)},
      {kNaN, 1, 1.0, 0.0},   {kInf, 1, 1.0, 0.0},    {0.0, 1, kNaN, 0.0},
      {1e6, 1, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(DbToLinear(c.dB, c.enable, c.scale), c.expected) << c.dB;
  }
}

TEST(FloatToFixed, ScalesTruncatesAndSaturates) {
  struct Case {
    int allowNegative;
    int bits;
    double x;
    std::int32_t expected;
  };
  // With 8 bits, 1.5 becomes 1.5 * 256 = 384. With 31 bits, 0.5 gives 1073741823, because the
  // scale is 2147483647 and the .5 is cut off. Results too large saturate at plus or minus
  // 2147483647, while NaN, 32 bits or a negative value that is not allowed return -1.
  const Case cases[] = {
      {0, 8, 1.5, 384},          {0, 31, 0.5, 1073741823},  {0, 31, 1.0, 2147483647},
      {0, 0, 3.99, 3},           {1, 8, -1.5, -384},        {0, 8, -1.5, -1},
      {0, 32, 1.0, -1},          {0, 31, 2.0, 2147483647},  {0, 30, 1e12, 2147483647},
      {1, 30, -1e12, -2147483647}, {0, 8, kNaN, -1},        {0, 8, kInf, 2147483647},
      {0, 16, 0.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToFixed(c.allowNegative, c.bits, c.x), c.expected) << c.bits << " " << c.x;
  }
}

TEST(SwapBytes32, ReversesTheBytes) {
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
  // The set top bit shows that the shift brings in zeros; a sign-extending one would spread ones
  // over the other bytes.
  EXPECT_EQ(SwapBytes32(0xFF000001u), 0x010000FFu);
}

}  // namespace
