// Constant tables of the crossover designs: Linkwitz-Riley dampings and the pole data of
// the delay-normalised Bessel polynomials (ten-decimal constants, as the device uses).
#pragma once

namespace FilterMath {

inline constexpr double kPi = 3.141592653589793;

// Angular-frequency clamp of the crossover designs, as fractions of the sample rate:
// 0.0025 Hz and 22000 Hz at 48000 Hz.
inline constexpr double kOmegaMinFactor = 5.208333333333333e-8;
inline constexpr double kOmegaMaxFactor = 0.4583333333333333;

// Damping of section k of a Linkwitz-Riley filter of order 2n, indexed [n][k]: the
// Butterworth filter of order n squared; the two equal real poles of an odd n merge into
// one second-order section of damping 2.
inline constexpr double kLinkwitzRileyDamping[5][4] = {
    {0.0, 0.0, 0.0, 0.0},
    {2.0, 0.0, 0.0, 0.0},
    {1.4142135624, 1.4142135624, 0.0, 0.0},
    {2.0, 1.0, 1.0, 0.0},
    {1.847759065, 0.7653668647, 1.847759065, 0.7653668647},
};

// Bessel filters by order n (index 0 unused): order normalisation, frequency factor and
// damping of each second-order section, and the factor of the real pole of odd orders.
inline constexpr double kBesselNorm[9] = {
    1.0,          1.0,          0.5773502692, 0.4030076571, 0.3086066999,
    0.2496411504, 0.2093977333, 0.1802208568, 0.1581178777,
};

inline constexpr double kBesselFreq[9][4] = {
    {0.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, 0.0, 0.0},
    {1.7320508076, 0.0, 0.0, 0.0},
    {2.5415414011, 0.0, 0.0, 0.0},
    {3.0232649388, 3.3893657927, 0.0, 0.0},
    {3.7778936609, 4.2610228013, 0.0, 0.0},
    {4.3360270513, 4.5664891522, 5.1491771521, 0.0},
    {5.0662061498, 5.3792700335, 6.0495276805, 0.0},
    {5.6548408694, 5.8253532155, 6.2104149036, 6.9593116508},
};

inline constexpr double kBesselDamping[9][4] = {
    {0.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, 0.0, 0.0},
    {1.7320508076, 0.0, 0.0, 0.0},
    {1.4470803599, 0.0, 0.0, 0.0},
    {1.9159489237, 1.2414059301, 0.0, 0.0},
    {1.7745107195, 1.0911344114, 0.0, 0.0},
    {1.9595631418, 1.6361402521, 0.9772172032, 0.0},
    {1.8784433114, 1.5132682086, 0.8878963849, 0.0},
    {1.9763194659, 1.7869614419, 1.4067624418, 0.8158806765},
};

inline constexpr double kBesselRealPole[9] = {
    1.0, 1.0, 1.0, 2.3221853546, 1.0, 3.6467385953, 1.0, 4.9717868586, 1.0,
};

}  // namespace FilterMath
