// Field-by-field comparison of what a profile file carries, cheap enough to run on every
// fuzz input (printing two whole records per input would dominate the run).
#pragma once

#include <cstring>

#include "core/dsp_profile.h"

// All kBands bands are compared, whatever eqSize says. q and gain are compared bit for bit, so for
// floating-point values the same NaN is equal to itself and 0.0 differs from -0.0.
inline bool SameBands(const ChannelConfig& a, const ChannelConfig& b) {
  for (int k = 0; k < eqmodel::kBands; ++k) {
    const EqBand& x = a.eqArray[k];
    const EqBand& y = b.eqArray[k];
    if (x.freq != y.freq || std::memcmp(&x.q, &y.q, sizeof x.q) || std::memcmp(&x.gain, &y.gain, sizeof x.gain) ||
        x.enable != y.enable)
      return false;
  }
  return true;
}

inline bool SameFilter(const FilterParam& a, const FilterParam& b) {
  return a.fs == b.fs && a.type == b.type && a.slope == b.slope && a.bypass == b.bypass;
}

// A field that the files start to carry has to be added here, or the round-trip checks will miss
// its loss.
inline bool SameFileFields(const DspProfile& a, const DspProfile& b) {
  if (a.mainVolume != b.mainVolume || a.subVolume != b.subVolume || a.mainVolumeMute != b.mainVolumeMute) return false;
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const ChannelConfig& x = a.channels[c];
    const ChannelConfig& y = b.channels[c];
    if (x.eqSize != y.eqSize || std::memcmp(&x.gain, &y.gain, sizeof x.gain) || x.mute != y.mute ||
        std::memcmp(&x.delay, &y.delay, sizeof x.delay) || x.phase != y.phase || x.bypass != y.bypass ||
        x.crossover.bpType != y.crossover.bpType || !SameFilter(x.crossover.hp, y.crossover.hp) ||
        !SameFilter(x.crossover.lp, y.crossover.lp) || !SameBands(x, y))
      return false;
  }
  // These members are compared as whole arrays of raw bytes, so any padding and unused elements
  // count too. The sizes hold as long as the members are arrays; for a pointer sizeof would cover
  // only the pointer.
  return !std::memcmp(a.inputs, b.inputs, sizeof a.inputs) && !std::memcmp(a.outputs, b.outputs, sizeof a.outputs) &&
         !std::memcmp(a.linkOutputs, b.linkOutputs, sizeof a.linkOutputs) &&
         !std::memcmp(a.showChEqualizer, b.showChEqualizer, sizeof a.showChEqualizer) &&
         a.currChannel == b.currChannel && a.linkMode == b.linkMode && a.lockMode == b.lockMode &&
         a.inputThreshold == b.inputThreshold;
}
