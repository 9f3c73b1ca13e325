// One equaliser band as the parameter model keeps it and the curve control edits it.
// Plain data, no Qt and no toolkit, so the model and the controls share the record.
#pragma once

#include <cstdint>

struct EqBand {
  EqBand() = default;
  EqBand(float gain, float q, std::int32_t freq, bool enable)
      : gain(gain), q(q), freq(freq), enable(enable) {}

  float gain = 0.0f;      // dB
  float q = 5.8f;         // quality factor
  std::int32_t freq = 0;  // centre frequency in Hz
  bool enable = true;     // takes part in the response and in commands
};
