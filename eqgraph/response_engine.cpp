#include "eqgraph/response_engine.h"

#include <cmath>
#include <cstdlib>

#include "eqgraph/filter_math.h"
#include "eqgraph/filter_sections.h"

namespace FilterMath {
namespace {

// Bands whose gain is within this many dB of 0 use the quadratic form, and can never
// reach the -80 dB floor (a cut's squared magnitude never falls below A^2), so their
// ratios are multiplied without the floor test. Beyond it the coefficients are so large
// that the quadratic form cancels badly near the Nyquist frequency; such bands are
// evaluated from the delay operator, with the floor test.
constexpr double kQuadraticGainDb = 60.0;

// The running product of the bands is folded into dB before its bound could leave the
// double range (about 3000 dB either way).
constexpr double kFoldBoundDb = 2000.0;

// Multiplies the section's ratio into prod; with Floor, a ratio of 1e-8 or less is left
// out of the product and counted as -400 dB in floorDb instead.
template <bool Floor>
void Accumulate(const SectionForm& s, const double* __restrict phi, int n,
                double* __restrict prod, double* __restrict floorDb) {
  const double n0 = s.n0, n1 = s.n1, n2 = s.n2;
  const double d0 = s.d0, d1 = s.d1, d2 = s.d2;
  for (int i = 0; i < n; ++i) {
    const double p = phi[i];
    const double num = n0 + p * (n1 + n2 * p);
    const double den = d0 + p * (d1 + d2 * p);
    const double r = num / den;
    if constexpr (Floor) {
      const bool keep = r > 1e-8;
      prod[i] *= keep ? r : 1.0;
      floorDb[i] += keep ? 0.0 : kFloorDb;
    } else {
      prod[i] *= r;
    }
  }
}

// |b(z)|^2 / |a(z)|^2 from the delay operator, with the floor of the reference.
void AccumulateDirect(const double b[3], const double a[3], const ResponseGrid& grid,
                      double* __restrict prod, double* __restrict floorDb) {
  const int n = grid.size();
  const double* c = grid.cosTheta();
  const double* s = grid.sinTheta();
  for (int i = 0; i < n; ++i) {
    // (x2 z + x1) z + x0 with z = c + j s
    const double nRe = (b[2] * c[i] + b[1]) * c[i] - b[2] * s[i] * s[i] + b[0];
    const double nIm = (b[2] * c[i] + b[1]) * s[i] + b[2] * s[i] * c[i];
    const double dRe = (a[2] * c[i] + a[1]) * c[i] - a[2] * s[i] * s[i] + 1.0;
    const double dIm = (a[2] * c[i] + a[1]) * s[i] + a[2] * s[i] * c[i];
    const double r = (nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm);
    const bool keep = r > 1e-8;
    prod[i] *= keep ? r : 1.0;
    floorDb[i] += keep ? 0.0 : kFloorDb;
  }
}

double Level(double prod, double extraDb) {
  const double v = 10.0 * std::log10(prod) + extraDb;
  return std::isfinite(v) ? v : 0.0;
}

bool IsIdentity(const double a[3], const double b[3]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Scratch for one evaluation: a product and a dB term per point.
struct Accumulator {
  explicit Accumulator(int n) : prod(static_cast<std::size_t>(n), 1.0),
                                db(static_cast<std::size_t>(n), 0.0) {}
  std::vector<double> prod;
  std::vector<double> db;
};

// Accumulates a crossover filter's sections. Returns false when the filter has none.
bool AccumulateCrossover(const ResponseGrid& grid, bool lowPass, double freq, int order,
                         int type, Accumulator& acc) {
  double sections[12];
  DesignCrossover(lowPass ? 1 : 0, 0, freq, order, type, sections);
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    double a[3];
    double b[3];
    if (!CrossoverSectionCoefficients(lowPass, sections, k, a, b)) continue;
    Accumulate<true>(MakeSectionForm(b, a), grid.phi(), grid.size(), acc.prod.data(),
                     acc.db.data());
    any = true;
  }
  return any;
}

// Accumulates the bands; returns false when every band is exactly flat.
bool AccumulateBands(const ResponseGrid& grid, double fs, const PeakingBand* bands, int count,
                     Accumulator& acc) {
  const int n = grid.size();
  bool any = false;
  double boundDb = 0.0;
  for (int j = 0; j < count; ++j) {
    double a[3];
    double b[3];
    DesignPeakingEq(fs, bands[j].freq, bands[j].gain, bands[j].q, a, b);
    if (IsIdentity(a, b)) continue;  // exactly 0 dB everywhere, as the reference gives
    any = true;
    const double magnitude = std::fabs(bands[j].gain);
    if (magnitude > kQuadraticGainDb) {
      Accumulator own(n);
      AccumulateDirect(b, a, grid, own.prod.data(), own.db.data());
      for (int i = 0; i < n; ++i) acc.db[i] += 10.0 * std::log10(own.prod[i]) + own.db[i];
      continue;
    }
    if (boundDb + magnitude + 1.0 > kFoldBoundDb) {
      for (int i = 0; i < n; ++i) {
        acc.db[i] += 10.0 * std::log10(acc.prod[i]);
        acc.prod[i] = 1.0;
      }
      boundDb = 0.0;
    }
    boundDb += magnitude + 1.0;
    Accumulate<false>(MakeSectionForm(b, a), grid.phi(), n, acc.prod.data(), nullptr);
  }
  return any;
}

// Writes the levels of an accumulator, or flat 0 dB when `active` is false, and adds
// them to `sum` when it is given.
void Finish(const ResponseGrid& grid, const Accumulator* acc, double* out, double* sum) {
  const int n = grid.size();
  const double* phi = grid.phi();
  for (int i = 0; i < n; ++i) {
    const double v = (acc != nullptr && std::isfinite(phi[i])) ? Level(acc->prod[i], acc->db[i])
                                                                : 0.0;
    if (out != nullptr) out[i] = v;
    if (sum != nullptr) sum[i] += v;
  }
}

}  // namespace

ResponseGrid::ResponseGrid(const double* grid, int N)
    : freq_(grid, grid + (N > 0 ? N : 0)),
      phi_(freq_.size()),
      cos_(freq_.size()),
      sin_(freq_.size()) {
  if (N < 2) {
    // No Nyquist point: every point evaluates flat, as the reference does.
    for (double& p : phi_) p = std::nan("");
    return;
  }
  const double nyq = grid[N - 2];
  for (std::size_t i = 0; i < freq_.size(); ++i) {
    const double theta = -8.0 * std::atan(1.0) * (freq_[i] * 0.5 / nyq);
    const double s = std::sin(theta / 2.0);
    phi_[i] = std::isfinite(s) ? s * s : std::nan("");
    cos_[i] = std::cos(theta);
    sin_[i] = std::sin(theta);
  }
}

const ResponseGrid& ResponseGrid::Standard() {
  static const ResponseGrid grid = [] {
    std::vector<double> g(kCurvePoints);
    LogFrequencyGrid(kSampleRate, kCurvePoints, g.data());
    return ResponseGrid(g.data(), kCurvePoints);
  }();
  return grid;
}

SectionForm MakeSectionForm(const double b[3], const double a[3]) {
  const double bs = b[0] + b[1] + b[2];
  const double as = 1.0 + a[1] + a[2];
  return {bs * bs,
          -4.0 * (b[0] * b[1] + b[1] * b[2] + 4.0 * b[0] * b[2]),
          16.0 * b[0] * b[2],
          as * as,
          -4.0 * (a[1] + a[1] * a[2] + 4.0 * a[2]),
          16.0 * a[2]};
}

void PeakingEqLevels(const ResponseGrid& grid, double fs, double f0, double gain, double q,
                     double* out) {
  const PeakingBand band{f0, gain, q};
  Accumulator acc(grid.size());
  const bool any = AccumulateBands(grid, fs, &band, 1, acc);
  Finish(grid, any ? &acc : nullptr, out, nullptr);
}

void CrossoverLevels(const ResponseGrid& grid, int kind, double freq, int order, int type,
                     double* out) {
  Accumulator acc(grid.size());
  const bool any = AccumulateCrossover(grid, kind == 1, freq, order, type, acc);
  Finish(grid, any ? &acc : nullptr, out, nullptr);
}

void ChannelResponse(const ResponseGrid& grid, const CrossoverFilter& hp,
                     const CrossoverFilter& lp, const PeakingBand* bands, int bandCount,
                     double* hpOut, double* lpOut, double* totalOut) {
  const int n = grid.size();
  for (int i = 0; i < n; ++i) totalOut[i] = 0.0;

  if (hpOut == nullptr && lpOut == nullptr) {
    // Only the total: every section goes into one product, one logarithm per point.
    Accumulator acc(n);
    bool any = !hp.bypass && AccumulateCrossover(grid, false, hp.freq, hp.order, hp.type, acc);
    any = (!lp.bypass && AccumulateCrossover(grid, true, lp.freq, lp.order, lp.type, acc)) || any;
    any = AccumulateBands(grid, kSampleRate, bands, bandCount, acc) || any;
    if (any) Finish(grid, &acc, nullptr, totalOut);
    return;
  }

  Accumulator acc(n);
  bool any = !hp.bypass && AccumulateCrossover(grid, false, hp.freq, hp.order, hp.type, acc);
  Finish(grid, any ? &acc : nullptr, hpOut, totalOut);

  if (any) acc = Accumulator(n);
  any = !lp.bypass && AccumulateCrossover(grid, true, lp.freq, lp.order, lp.type, acc);
  Finish(grid, any ? &acc : nullptr, lpOut, totalOut);

  if (any) acc = Accumulator(n);
  any = AccumulateBands(grid, kSampleRate, bands, bandCount, acc);
  if (any) Finish(grid, &acc, nullptr, totalOut);
}

}  // namespace FilterMath
