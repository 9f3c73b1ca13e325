// Fast magnitude responses for the curves that are redrawn while the user drags.
//
// A second-order section's squared magnitude on the unit circle is a quadratic in
// phi = sin^2(theta / 2):
//     |b0 + b1 z + b2 z^2|^2 = (b0 + b1 + b2)^2 - 4 phi (b0 b1 + b1 b2 + 4 b0 b2)
//                              + 16 phi^2 b0 b2,
// so once phi is known per grid point (ResponseGrid), a section costs a few multiply-adds
// and one real division per point, with no trigonometry and no complex arithmetic. A
// channel's sections are multiplied per point and turned into dB with one logarithm per
// curve. Each section keeps the floor of the reference evaluation: a section whose
// squared magnitude is 1e-8 (-80 dB) or less counts as -400 dB.
//
// The results agree with the reference functions of filter_math.h (same designs, same
// coefficients) to about 1e-8 dB; the sets of inputs that give a flat response are the
// same.
#pragma once

#include <vector>

namespace FilterMath {

// What a grid made by LogFrequencyGrid holds per point that no filter changes.
class ResponseGrid {
 public:
  // `grid` holds N frequencies (N >= 2) with element N-2 the Nyquist frequency.
  ResponseGrid(const double* grid, int N);

  // The grid every caller uses: LogFrequencyGrid(48000, 512).
  static const ResponseGrid& Standard();

  int size() const { return static_cast<int>(freq_.size()); }
  const double* frequencies() const { return freq_.data(); }
  // sin^2(theta/2) at each point, theta = -2 pi f / (2 nyq); non-finite points hold NaN.
  const double* phi() const { return phi_.data(); }
  // cos(theta) and sin(theta): the delay operator at each point, for the few sections
  // (bands beyond +-60 dB) whose coefficients are too large for the quadratic form.
  const double* cosTheta() const { return cos_.data(); }
  const double* sinTheta() const { return sin_.data(); }

 private:
  std::vector<double> freq_;
  std::vector<double> phi_;
  std::vector<double> cos_;
  std::vector<double> sin_;
};

// Squared magnitude of one section b(z) / a(z) as num(phi) / den(phi), each of the form
// c0 + phi * (c1 + c2 * phi).
struct SectionForm {
  double n0, n1, n2;
  double d0, d1, d2;
};
SectionForm MakeSectionForm(const double b[3], const double a[3]);

// One equaliser band as the curves need it; a gain of 0 is a flat band.
struct PeakingBand {
  double freq;
  double gain;
  double q;
};

// One crossover filter; a bypassed filter is flat. The order and type follow
// DesignCrossover (an order of 0 is designed as 1: bypass is what turns a filter off).
struct CrossoverFilter {
  double freq;
  int order;
  int type;
  bool bypass;
};

// Fast counterparts of PeakingEqResponse and CrossoverResponse on a prepared grid.
// out receives grid.size() levels in dB.
void PeakingEqLevels(const ResponseGrid& grid, double fs, double f0, double gain, double q,
                     double* out);
void CrossoverLevels(const ResponseGrid& grid, int kind, double freq, int order, int type,
                     double* out);

// A channel's curves in one pass: the high-pass level, the low-pass level and the total
// (high-pass + low-pass + every band), each grid.size() levels in dB. hpOut and lpOut may
// be null; with both null the total costs one logarithm per point instead of three.
void ChannelResponse(const ResponseGrid& grid, const CrossoverFilter& hp,
                     const CrossoverFilter& lp, const PeakingBand* bands, int bandCount,
                     double* hpOut, double* lpOut, double* totalOut);

}  // namespace FilterMath
