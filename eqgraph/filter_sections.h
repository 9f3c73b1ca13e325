// Shared by the reference and the fast evaluation: the biquad arrays of one slot of a
// crossover section table.
#pragma once

namespace FilterMath {

// Fills a = {1, a1, a2} and b = {b0, b1, b2} for slot k (0..3) of `sections`, as a
// low-pass or a high-pass section. Returns false for an empty slot.
bool CrossoverSectionCoefficients(bool lowPass, const double sections[12], int k, double a[3],
                                  double b[3]);

}  // namespace FilterMath
