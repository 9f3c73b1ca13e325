/*
 * Gives the crossover and channel records their starting values and keeps later crossover edits
 * within range. The setters limit frequency, type and slope one value at a time, and the slope
 * setters also refresh the bypass flag, while the constructors store what they are given
 * unchecked.
 */
#include "core/eq_types.h"

#include <algorithm>

#include "core/model_constants.h"

void FilterParam::Set(std::int32_t newFs, std::int32_t newType, std::int32_t newSlope) {
  fs = newFs;
  type = newType;
  slope = newSlope;
  bypass = slope == 0 ? 1 : 0;
}

Crossover::Crossover() : Crossover(20, 1, 0, 20000, 1, 0) {}

Crossover::Crossover(std::int32_t hpFs, std::int32_t hpType, std::int32_t hpSlope,
                     std::int32_t lpFs, std::int32_t lpType, std::int32_t lpSlope) {
  hp.Set(hpFs, hpType, hpSlope);
  lp.Set(lpFs, lpType, lpSlope);
  // A high-pass of order 4 with the low-pass off gives 1, the reverse 2, both on 3; later slope
  // edits leave it alone.
  bpType = (hpSlope != 0 ? 1 : 0) + 2 * (lpSlope != 0 ? 1 : 0);
}

void Crossover::SetHpFs(std::int32_t v) {
  hp.fs = (v >= eqmodel::kMinFreq && v <= eqmodel::kMaxFreq) ? v : eqmodel::kMinFreq;
}

void Crossover::SetLpFs(std::int32_t v) {
  // A low-pass above the range keeps the top of the range: storing the bottom would
  // silence the channel.
  if (v > eqmodel::kMaxFreq) {
    lp.fs = eqmodel::kMaxFreq;
  } else {
    lp.fs = v >= eqmodel::kMinFreq ? v : eqmodel::kMinFreq;
  }
}

void Crossover::SetHpType(std::int32_t v) { hp.type = (v >= 1 && v <= 3) ? v : 1; }

void Crossover::SetLpType(std::int32_t v) { lp.type = (v >= 1 && v <= 3) ? v : 1; }

void Crossover::SetHpSlope(std::int32_t v) {
  // Limited before the flag is derived, so a slope of -3 becomes 0 and counts as off.
  hp.slope = std::max(v, 0);
  hp.bypass = hp.slope == 0 ? 1 : 0;
}

void Crossover::SetLpSlope(std::int32_t v) {
  lp.slope = std::max(v, 0);
  lp.bypass = lp.slope == 0 ? 1 : 0;
}

ChannelConfig::ChannelConfig() : phase(1) {}

ChannelConfig::ChannelConfig(EqBand* eqArray, std::int32_t eqSize, const Crossover& crossover,
                             float gain, float delay, std::int32_t mute, std::int32_t phase)
    : eqArray(eqArray),
      eqSize(eqSize),
      gain(gain),
      mute(mute),
      delay(delay),
      phase(phase),
      bypass(true),
      crossover(crossover) {}
