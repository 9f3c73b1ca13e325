// Closed-form magnitude responses of the crossover filters, written from the analog
// prototypes and the bilinear transform (prewarped at each section's own frequency), to
// check the designed sections independently of their coefficients.
#pragma once

#include <algorithm>
#include <cmath>

namespace analytic {

constexpr double kFs = 48000.0;
constexpr double kPi = 3.14159265358979323846;

inline double Omega(double f) { return 2.0 * kPi * f / kFs; }

// Analog frequency of digital frequency f relative to a section designed at omegaK.
inline double Warped(double f, double omegaK) {
  return std::tan(Omega(f) / 2.0) / std::tan(omegaK / 2.0);
}

inline double Db(double power) { return 10.0 * std::log10(power); }

// Butterworth of order n at frequency f, corner fc.
inline double ButterworthDb(bool lowPass, int n, double fc, double f) {
  const double w = Warped(f, Omega(fc));
  const double x = lowPass ? w : 1.0 / w;
  return -Db(1.0 + std::pow(x, 2.0 * n));
}

// Linkwitz-Riley of (even) order n: a Butterworth of order n/2, squared.
inline double LinkwitzRileyDb(bool lowPass, int n, double fc, double f) {
  const double w = Warped(f, Omega(fc));
  const double x = lowPass ? w : 1.0 / w;
  return -2.0 * Db(1.0 + std::pow(x, n));
}

// One second-order section of damping d designed at omegaK.
inline double SecondOrderDb(bool lowPass, double d, double omegaK, double f) {
  const double w = Warped(f, omegaK);
  const double den = (1.0 - w * w) * (1.0 - w * w) + d * d * w * w;
  return lowPass ? -Db(den) : Db(w * w * w * w / den);
}

inline double FirstOrderDb(bool lowPass, double omegaK, double f) {
  const double w = Warped(f, omegaK);
  return lowPass ? -Db(1.0 + w * w) : Db(w * w / (1.0 + w * w));
}

// The crossover designs clamp section frequencies to 0.0025 .. 22000 Hz.
inline double ClampOmega(double w) {
  return std::clamp(w, Omega(0.0025), Omega(22000.0));
}

}  // namespace analytic
