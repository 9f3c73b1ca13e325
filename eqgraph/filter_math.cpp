/*
 * Designs peaking bands and crossover filters as digital filter coefficients and evaluates them at
 * the frequencies of a grid. A crossover passes from the table of DesignCrossover through
 * CrossoverSectionCoefficients to CascadeResponse one section at a time, and the dB levels are
 * summed; a peaking band goes from DesignPeakingEq straight to CascadeResponse. The evaluators
 * take grid[N-2] as Nyquist and overwrite the grid with phases, so the wrappers hand them a copy.
 * Invalid designs fall back to neutral values or empty sections, and non-finite points are
 * flattened when written.
 */
#include "eqgraph/filter_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "eqgraph/filter_sections.h"
#include "eqgraph/filter_tables.h"

namespace FilterMath {
namespace {

struct Complex {
  double re;
  double im;
};

Complex Mul(Complex x, Complex y) {
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// A zero denominator gives a non-finite result here; WritePoint later turns that into a flat
// point.
Complex Div(Complex n, Complex d) {
  const double den = d.re * d.re + d.im * d.im;
  return {(d.re * n.re + d.im * n.im) / den, (d.re * n.im - d.im * n.re) / den};
}

// Horner evaluation of c[0] + c[1] z + ... + c[order] z^order, with c[0] replaced by
// `constant` (the denominator's leading coefficient is always taken as 1).
Complex Polynomial(const double* c, int order, double constant, Complex z) {
  // For order 2 this computes (c[2] z + c[1]) z + constant, so c[0] is not read here.
  Complex acc{0.0, 0.0};
  for (int k = order; k >= 1; --k) {
    acc.re += c[k];
    acc = Mul(acc, z);
  }
  acc.re += constant;
  return acc;
}

// The delay operator z^-1 at grid point `f` of a grid whose Nyquist frequency is `nyq`.
Complex DelayAt(double f, double nyq) {
  // The factor -8 atan(1) is -2 pi, so f = nyq gives -pi and z = -1. The last point of a
  // LogFrequencyGrid is fs, twice nyq, where z is back at 1 and the response equals that at 0 Hz.
  const double theta = -8.0 * std::atan(1.0) * (f * 0.5 / nyq);
  return {std::cos(theta), std::sin(theta)};
}

bool Finite(Complex c) { return std::isfinite(c.re) && std::isfinite(c.im); }

// The value reported for a point whose response is not a finite number: unity gain.
void FlatPoint(int mode, double* out, double* phase) {
  *out = (mode == 2) ? 0.0 : 1.0;
  *phase = 0.0;
}

// Writes the value of P in the given mode. `cascade` selects the -80 dB floor of the
// section evaluation (mode 2) and the zero test of the phase (mode 1).
void WritePoint(Complex p, int mode, bool cascade, double* out, double* phase) {
  if (!Finite(p)) {
    FlatPoint(mode, out, phase);
    return;
  }
  if (mode == 1) {
    const double mag = std::sqrt(p.re * p.re + p.im * p.im);
    *out = mag;
    *phase = (cascade && mag == 0.0) ? 0.0 : std::atan2(p.im, p.re);
  } else if (mode == 2) {
    double pw = p.re * p.re + p.im * p.im;
    if (cascade) {
      if (std::fabs(pw) > 1e-8) {
        *phase = std::atan2(p.im, p.re);
      } else {
        // 10 log10(1e-40) is -400, the level of kFloorDb; the 1e-8 threshold above is -80 dB.
        pw = 1e-40;
        *phase = 0.0;
      }
    } else {
      // No floor here, but an exact zero is reported at the floor level rather than as
      // minus infinity.
      *phase = std::atan2(p.im, p.re);
      if (pw == 0.0) pw = 1e-40;
    }
    *out = 10.0 * std::log10(pw);
  } else {
    *out = p.re;
    *phase = p.im;
  }
  // A finite P can still overflow when squared: a real part of 1e200 gives an infinite power,
  // which is reported flat.
  if (!std::isfinite(*out) || !std::isfinite(*phase)) FlatPoint(mode, out, phase);
}

void FillFlat(double* out, int N) {
  for (int i = 0; i < N; ++i) out[i] = 0.0;
}

void SetIdentity(double a[3], double b[3]) {
  a[0] = 1.0;
  a[1] = 0.0;
  a[2] = 0.0;
  b[0] = 1.0;
  b[1] = 0.0;
  b[2] = 0.0;
}

// Keeps omega strictly between 0 and pi. At 0 the first-order beta would be 0/0, and beyond pi the
// sine turns negative, which pushes a second-order beta above 1.
double ClampOmega(double w) {
  const double lo = kTwoPi * kOmegaMinFactor;
  const double hi = kTwoPi * kOmegaMaxFactor;
  if (w < lo) return lo;
  if (w > hi) return hi;
  return w;
}

// Shared by the peaking designs: the lower band-edge frequency and the factor r.
double PeakingR(double q, double w0, double s0, double c0) {
  // With q = 1 the lower edge w1 is about 0.618 w0. As w1 < w0 < pi, the cosine difference below
  // is positive; for a huge q it shrinks to zero, and the callers' finite checks catch the result.
  const double w1 = (std::sqrt(4.0 * q * q + 1.0) - 1.0) * w0 / (q + q);
  return std::sin(w1) * s0 / ((std::cos(w1) - c0) * 2.0);
}

void FilterResponse(bool lowPass, double freq, int order, int type, int N, const double* grid,
                    double* out) {
  if (N <= 0) return;
  FillFlat(out, N);
  if (N < 2) return;
  double sections[12];
  DesignCrossover(lowPass ? 1 : 0, 0, freq, order, type, sections);
  std::vector<double> scratch(static_cast<std::size_t>(N));
  std::vector<double> level(static_cast<std::size_t>(N));
  for (int k = 0; k < 4; ++k) {
    double a[3];
    double b[3];
    if (!CrossoverSectionCoefficients(lowPass, sections, k, a, b)) continue;
    // CascadeResponse replaces the frequencies with phases, so each section needs a fresh copy of
    // the grid.
    std::copy(grid, grid + N, scratch.begin());
    // Sections are evaluated singly, so the -80 dB floor applies to each one: two floored sections
    // add up to -800 dB.
    CascadeResponse(b, a, 2, 1, level.data(), scratch.data(), N, 2);
    for (int i = 0; i < N; ++i) out[i] += level[i];
  }
}

}  // namespace

// Low-pass sections have unity gain at 0 Hz and high-pass ones at Nyquist: in the second-order
// low-pass both b and a sum to (1 + beta)(1 - gamma). When the result is false, a and b are left
// unwritten, so the caller must skip the slot.
bool CrossoverSectionCoefficients(bool lowPass, const double sections[12], int k, double a[3],
                                  double b[3]) {
  const double beta = sections[k];
  const double gamma = sections[k + 4];
  const double kind = sections[k + 8];
  if (kind == kSectionFirstOrder) {
    a[0] = 1.0;
    a[1] = beta;
    a[2] = 0.0;
    if (lowPass) {
      const double e = (1.0 + beta) / 2.0;
      b[0] = e;
      b[1] = e;
    } else {
      const double e = (1.0 - beta) / 2.0;
      b[0] = e;
      b[1] = -e;
    }
    b[2] = 0.0;
    return true;
  }
  if (kind == kSectionSecondOrder) {
    a[0] = 1.0;
    a[1] = -(1.0 + beta) * gamma;
    a[2] = beta;
    if (lowPass) {
      const double e = (1.0 + beta) * (1.0 - gamma) / 4.0;
      b[0] = e;
      b[1] = 2.0 * e;
      b[2] = e;
    } else {
      const double e = (1.0 + beta) * (1.0 + gamma) / 4.0;
      b[0] = e;
      b[1] = -2.0 * e;
      b[2] = e;
    }
    return true;
  }
  return false;
}

void LogFrequencyGrid(double fs, int N, double* grid) {
  if (N <= 0) return;
  // A zeroed grid makes the Nyquist value 0, so the evaluators compute 0/0 at each point and
  // report it flat.
  if (!std::isfinite(fs) || fs <= 0.0) {
    FillFlat(grid, N);
    return;
  }
  const double L = std::log10(fs / 2.0);
  const double step = L / static_cast<double>(N - 1);
  // At fs = 48000 and N = 512 the grid starts near 1.02 Hz and reaches 24000 Hz at index 510, the
  // Nyquist element the evaluators read.
  for (int i = 1; i <= N - 1; ++i) grid[i - 1] = std::pow(10.0, i * step);
  grid[N - 1] = fs;
}

void DesignPeakingEq(double fs, double f0, double gain, double q, double a[3], double b[3]) {
  const bool valid = std::isfinite(fs) && fs > 0.0 && std::isfinite(f0) && f0 > 0.0 &&
                     f0 < fs / 2.0 && std::isfinite(q) && q > 0.0 && std::isfinite(gain);
  if (!valid) {
    SetIdentity(a, b);
    return;
  }
  const double A = std::pow(10.0, gain / 20.0);
  const double w0 = kTwoPi * f0 / fs;
  const double s0 = std::sin(w0);
  const double c0 = std::cos(w0);
  double r = PeakingR(q, w0, s0, c0);
  // Scaling r by A swaps numerator and denominator relative to the boost of gain 1/A, so a cut and
  // the equal boost cancel exactly.
  if (A < 1.0) r = r * A;
  const double D = 2.0 * r + s0;
  a[0] = 1.0;
  a[1] = -4.0 * r * c0 / D;
  a[2] = (2.0 * r - s0) / D;
  b[0] = (2.0 * r + A * s0) / D;
  // The shared middle coefficient, together with b[0] + b[2] = a[0] + a[2], keeps the gain at 0 dB
  // at both 0 Hz and Nyquist.
  b[1] = a[1];
  b[2] = (2.0 * r - A * s0) / D;
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(a[k]) || !std::isfinite(b[k])) {
      SetIdentity(a, b);
      return;
    }
  }
}

void PeakingEqResponse(double fs, double f0, double gain, double q, const double* grid,
                       double* out, int N) {
  if (N <= 0) return;
  if (N < 2) {
    FillFlat(out, N);
    return;
  }
  std::vector<double> scratch(grid, grid + N);
  double a[3];
  double b[3];
  DesignPeakingEq(fs, f0, gain, q, a, b);
  CascadeResponse(b, a, 2, 1, out, scratch.data(), N, 2);
}

void DesignCrossover(int isLowPass, int bypass, double freq, int order, int type,
                     double sections[12]) {
  if (!std::isfinite(freq) || type < kTypeSingleSection || type > kTypeBessel) {
    for (int k = 0; k < 4; ++k) {
      sections[k] = 0.0;
      sections[k + 4] = 1.0;
      sections[k + 8] = kSectionNone;
    }
    return;
  }
  const bool lowPass = isLowPass != 0;
  if (type == kTypeSingleSection) {
    order = 2;
  } else if (type == kTypeLinkwitzRiley && order % 2 != 0) {
    // Orders above 8 end at 8 below, so only smaller ones are raised: no overflow for a
    // slope as large as a profile file can carry.
    if (order < 8) order += 1;
  }
  order = std::clamp(order, 1, 8);
  const double w = ClampOmega(kTwoPi * freq / kSampleRate);
  // Each second-order section uses up two orders and a single real pole comes last: order 5 gives
  // sections of 2, 2 and 1 and one empty slot. Bypass leaves all four empty.
  int remaining = bypass != 0 ? 0 : order;
  for (int k = 0; k < 4; ++k) {
    double wk = w;
    // A high-pass mirrors the low-pass prototype, so its frequency factors divide instead of
    // multiply, here and for the pole factors below.
    if (type == kTypeBessel) wk = lowPass ? w * kBesselNorm[order] : w / kBesselNorm[order];
    double beta;
    double gamma;
    double kind;
    if (remaining == 0) {
      beta = 0.0;
      gamma = std::cos(wk);
      kind = kSectionNone;
    } else if (remaining == 1) {
      if (type == kTypeBessel) {
        wk = lowPass ? wk * kBesselRealPole[order] : wk / kBesselRealPole[order];
        wk = ClampOmega(wk);
      }
      const double c = std::cos(wk);
      const double s = std::sin(wk);
      beta = (c + s - 1.0) / (c - s - 1.0);
      gamma = c;
      kind = kSectionFirstOrder;
      remaining -= 1;
    } else {
      double d = 1.0;
      if (type == kTypeButterworth) {
        // Order 4 gives odd = 3 then 1, so d is about 1.848 and then 0.765.
        const int odd = 2 * (order / 2) - 2 * k - 1;
        d = 2.0 * std::sin(static_cast<double>(odd) * kPi / static_cast<double>(2 * order));
      } else if (type == kTypeLinkwitzRiley) {
        d = kLinkwitzRileyDamping[order / 2][k];
      } else if (type == kTypeBessel) {
        d = kBesselDamping[order][k];
        wk = lowPass ? wk * kBesselFreq[order][k] : wk / kBesselFreq[order][k];
        // The Bessel factors can push omega out of range again: a low-pass of order 8 at 22000 Hz
        // reaches about 24209 Hz in its last section, above Nyquist.
        wk = ClampOmega(wk);
      }
      const double s = std::sin(wk);
      // With s and d positive, beta stays below 1 in magnitude, which keeps the poles inside the
      // unit circle; s = 1 and d = 1 give 1/3.
      beta = (2.0 - s * d) / (s * d + 2.0);
      gamma = std::cos(wk);
      kind = kSectionSecondOrder;
      remaining -= 2;
    }
    sections[k] = beta;
    sections[k + 4] = gamma;
    sections[k + 8] = kind;
  }
}

void HighPassResponse(double freq, double /*fs*/, int order, int type, int N,
                      const double* grid, double* out) {
  FilterResponse(false, freq, order, type, N, grid, out);
}

void LowPassResponse(double freq, double /*fs*/, int order, int type, int N,
                     const double* grid, double* out) {
  FilterResponse(true, freq, order, type, N, grid, out);
}

void CrossoverResponse(int kind, double fs, double freq, int order, int type, int N,
                       const double* grid, double* out) {
  if (kind == 1) {
    LowPassResponse(freq, fs, order, type, N, grid, out);
  } else {
    HighPassResponse(freq, fs, order, type, N, grid, out);
  }
}

void CascadeResponse(const double* b, const double* a, int m, int count, double* out,
                     double* grid, int N, int mode) {
  if (N <= 0) return;
  if (N < 2) {
    FlatPoint(mode, &out[0], &grid[0]);
    return;
  }
  if (m < 0 || count < 0) count = 0;
  // Must be read before the loop, which overwrites grid[N-2] with a phase.
  const double nyq = grid[N - 2];
  const int stride = m + 1;
  for (int i = 0; i < N; ++i) {
    const Complex z = DelayAt(grid[i], nyq);
    // Starting from 1 makes an empty cascade report unity gain.
    Complex p{1.0, 0.0};
    for (int j = 0; j < count; ++j) {
      const Complex num = Polynomial(b + j * stride, m, b[j * stride], z);
      const Complex den = Polynomial(a + j * stride, m, 1.0, z);
      p = Mul(p, Div(num, den));
    }
    WritePoint(p, mode, true, &out[i], &grid[i]);
  }
}

void TransferResponse(const double* b, const double* a, int nb, int na, double* out,
                      double* grid, int N, int mode) {
  if (N <= 0) return;
  if (N < 2) {
    FlatPoint(mode, &out[0], &grid[0]);
    return;
  }
  const double nyq = grid[N - 2];
  for (int i = 0; i < N; ++i) {
    const Complex z = DelayAt(grid[i], nyq);
    Complex p{1.0, 0.0};
    if (nb >= 0 && na >= 0) {
      const Complex num = Polynomial(b, nb, b[0], z);
      const Complex den = Polynomial(a, na, 1.0, z);
      p = Div(num, den);
    }
    WritePoint(p, mode, false, &out[i], &grid[i]);
  }
}

std::array<double, 3> DesignPeakingEqOctave(double gain, double f0, double n) {
  const bool valid = std::isfinite(gain) && std::isfinite(f0) && f0 > 0.0 &&
                     f0 < kSampleRate / 2.0 && std::isfinite(n) && n > 0.0;
  if (!valid) return {0.0, 1.0, 1.0};
  const double A = std::pow(10.0, gain / 20.0);
  const double w0 = kTwoPi * f0 / kSampleRate;
  const double s0 = std::sin(w0);
  const double c0 = std::cos(w0);
  const double t = std::pow(2.0, (1.0 / n) / 2.0);
  // Converts the octave width to Q: n = 1 gives about 1.414 and n = 3 about 4.318. A very large n
  // rounds t to 1 and makes q infinite, which is rejected next.
  const double q = t / (t * t - 1.0);
  if (!std::isfinite(q) || q <= 0.0) return {0.0, 1.0, 1.0};
  double r = PeakingR(q, w0, s0, c0);
  if (gain < 0.0) r = r * A;
  // The first element equals a[2] of DesignPeakingEq for the same r, and a[1] follows from it as
  // -(1 + first) * c0.
  const std::array<double, 3> result{(2.0 * r - s0) / (2.0 * r + s0), c0, A};
  for (double v : result) {
    if (!std::isfinite(v)) return {0.0, 1.0, 1.0};
  }
  return result;
}

double DbToLinear(double dB, int enable, double scale) {
  if (!std::isfinite(dB) || !std::isfinite(scale)) return 0.0;
  const int en = dB <= -100.0 ? 0 : enable;
  // The enable value is a plain multiplier: 20 dB with enable 1 and scale 1 gives 10.
  const double v = std::pow(10.0, dB / 20.0) * en * scale;
  return std::isfinite(v) ? v : 0.0;
}

std::int32_t FloatToFixed(int allowNegative, int bits, double x) {
  if (bits > 31 || std::isnan(x)) return -1;
  // For 31 bits, 1.0 must map to 2147483647 because 2^31 does not fit; with 23 bits, 0.5 gives
  // 4194304. The saturation below also keeps -v within range.
  const double mag = bits == 31 ? std::fabs(x) * 2147483647.0 : std::ldexp(std::fabs(x), bits);
  const std::int32_t v =
      mag >= 2147483647.0 ? std::int32_t{2147483647} : static_cast<std::int32_t>(mag);
  if (x < 0.0) return allowNegative != 0 ? -v : -1;
  return v;
}

// For example, 0x11223344 becomes 0x44332211.
std::uint32_t SwapBytes32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

}  // namespace FilterMath
