// Filter design and magnitude-response evaluation for the processor's filters: peaking
// equaliser bands and the high-pass / low-pass crossover filters, all designed at
// 48000 Hz the way the device implements them, evaluated in dB on a logarithmic grid.
//
// Everything here is a stateless free function in double precision. The functions follow
// a fixed order of operations so that their results are reproducible to the last digit;
// the fast evaluation used while curves are dragged lives in response_engine.h and agrees
// with these to far below a display pixel.
//
// Robustness: no NaN or infinity ever leaves these functions. A band or a crossover with
// a non-finite input, a band with Q <= 0 or a frequency outside (0, fs/2), contributes
// the flat 0 dB response; a point whose value is not finite is reported flat.
#pragma once

#include <array>
#include <cstdint>

namespace FilterMath {

// Sample rate every caller designs and evaluates at, and the points of a response curve.
inline constexpr double kSampleRate = 48000.0;
inline constexpr int kCurvePoints = 512;

// 2 pi as the double every angular frequency is computed with.
inline constexpr double kTwoPi = 6.283185307179586;

// Level, in dB, that a section at or below -80 dB is reported as.
inline constexpr double kFloorDb = -400.0;

// Filter type codes of a crossover filter.
enum CrossoverType : int {
  kTypeSingleSection = 0,  // one second-order section, damping 1, whatever the order
  kTypeButterworth = 1,
  kTypeLinkwitzRiley = 2,
  kTypeBessel = 3,
};

// Kinds stored in the crossover section table.
inline constexpr double kSectionSecondOrder = 1.0;
inline constexpr double kSectionFirstOrder = 0.0;
inline constexpr double kSectionNone = -1.0;

// Element k (k = 0..3) is section k's beta, k+4 its gamma = cos(omega_k), k+8 its kind.
using CrossoverSections = std::array<double, 12>;

// Fills grid[0..N-1]: element k < N-1 is 10^((k+1) * log10(fs/2) / (N-1)), the last is fs.
// The evaluation functions take element N-2 as the Nyquist frequency.
void LogFrequencyGrid(double fs, int N, double* grid);

// Peaking (bell) band whose bandwidth is matched at the lower band edge; a cut is the
// exact inverse of the equal boost. a[0] = 1. Invalid input gives b = a = {1, 0, 0}.
void DesignPeakingEq(double fs, double f0, double gain, double q, double a[3], double b[3]);

// The band's level in dB at every grid point. grid is not written.
void PeakingEqResponse(double fs, double f0, double gain, double q, const double* grid,
                       double* out, int N);

// Designs a crossover filter as up to four cascaded sections (see CrossoverSections).
// The order is adjusted per type and clamped to 1..8, the frequency clamped to
// 0.0025 .. 22000 Hz; a non-zero bypass, a non-finite frequency or an unknown type give
// no sections.
void DesignCrossover(int isLowPass, int bypass, double freq, int order, int type,
                     double sections[12]);

// Summed dB level of the filter's sections at every grid point (fs is not used: the
// design is always at 48000 Hz). grid is not written.
void HighPassResponse(double freq, double fs, int order, int type, int N, const double* grid,
                      double* out);
void LowPassResponse(double freq, double fs, int order, int type, int N, const double* grid,
                     double* out);

// kind 1 = low-pass, any other value = high-pass.
void CrossoverResponse(int kind, double fs, double freq, int order, int type, int N,
                       const double* grid, double* out);

// Response of the product of `count` sections of order m, stored one after another with
// stride m+1 in b and a (a[j(m+1)] is never read and taken as 1). On entry grid holds
// the frequencies, on return the phases in radians.
//   mode 1: out = |P|, grid = arg P (0 when |P| is 0)
//   mode 2: out = 10 log10 |P|^2, with |P|^2 <= 1e-8 reported as -400 dB and phase 0
//   other : out = Re P, grid = Im P
void CascadeResponse(const double* b, const double* a, int m, int count, double* out,
                     double* grid, int N, int mode);

// One transfer function with numerator order nb and denominator order na, evaluated as
// CascadeResponse does: mode 1 magnitude and phase, mode 2 dB without the -80 dB floor
// (an exact zero still reports -400 dB), other modes real and imaginary parts.
void TransferResponse(const double* b, const double* a, int nb, int na, double* out,
                      double* grid, int N, int mode);

// The peaking design at 48000 Hz with the bandwidth given as 1/n of an octave.
// Returns {(2r - s0) / (2r + s0), cos(omega0), A}; invalid input gives {0, 1, 1}.
std::array<double, 3> DesignPeakingEqOctave(double gain, double f0, double n);

// pow(10, dB/20) * enable * scale, with enable taken as 0 when dB <= -100. A non-finite
// input or result gives 0.
double DbToLinear(double dB, int enable, double scale);

// |x| * 2^bits (|x| * (2^31 - 1) for bits = 31) truncated toward zero; bits above 31 or
// a NaN give -1; a negative x gives the negated value when allowNegative is non-zero and
// -1 otherwise. Magnitudes beyond the 32-bit range saturate at 2^31 - 1.
std::int32_t FloatToFixed(int allowNegative, int bits, double x);

// v with its four bytes in reverse order.
std::uint32_t SwapBytes32(std::uint32_t v);

}  // namespace FilterMath
