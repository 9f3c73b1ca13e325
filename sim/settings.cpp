#include "sim/settings.h"

namespace sim {

const std::array<std::uint16_t, kBands> kBandTable = {
    20,  25,  31,  40,   50,   63,   80,   100,  125,  160,  200,   250,   315,   400,   500,  630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

std::array<Band, kBands> FactoryBands() {
  std::array<Band, kBands> bands{};
  // The stored gain is offset by 18, so 18 and 0 mean 0 dB.
  for (int b = 0; b < kBands; ++b) bands[b] = Band{kBandTable[b], 5, 80, 18, 0};
  return bands;
}

Settings FactorySettings() {
  Settings s;
  // Front left/right, rear left/right, subwoofer left/right.
  static constexpr std::uint8_t kSpeakers[kOutputs] = {6, 12, 15, 18, 22, 23};
  for (int c = 0; c < kOutputs; ++c) {
    Channel& ch = s.ch[c];
    ch.speaker = kSpeakers[c];
    ch.bands = FactoryBands();
    if (c < 4) {
      ch.hp = Filter{3, 20, 0};
      ch.lp = Filter{3, 20000, 0};
    } else {
      ch.hp = Filter{1, 30, 4};
      ch.lp = Filter{1, 50, 2};
    }
  }
  static constexpr std::uint16_t kMixA[kOutputs] = {1, 2, 1, 2, 3, 3};
  static constexpr std::uint16_t kMixB[kOutputs] = {1, 2, 4, 8, 3, 3};
  for (int src = 0; src < kSources; ++src)
    for (int o = 0; o < kOutputs; ++o) s.mix[src][o] = (src == 4 || src == 5) ? kMixB[o] : kMixA[o];
  for (auto& in : s.in) in.bands = FactoryBands();
  // Every input at full level in every output it may be mixed into.
  for (auto& source : s.mix_trim)
    for (auto& input : source) input.fill(100);
  // Karaoke microphone and music volume (items 1 and 2) at 60 dB, the rest at 0.
  s.karaoke[1] = 60;
  s.karaoke[2] = 60;
  return s;
}

}  // namespace sim
