// The per-channel records of the parameter model: equaliser bands, crossover filters and
// the output channel itself.
#pragma once

#include <cstdint>

#include "eqgraph/eq_band.h"  // EqBand, shared with the curve control
#include "platform/winmsg.h"

// One crossover filter. Every setter keeps bypass == (slope == 0).
struct FilterParam {
  void Set(std::int32_t fs, std::int32_t type, std::int32_t slope);

  std::int32_t fs = 0;     // corner frequency in Hz
  std::int32_t type = 1;   // 1 Butterworth, 2 Linkwitz-Riley, 3 Bessel
  std::int32_t slope = 0;  // filter order, 0 = off
  BOOL bypass = 0;         // 1 while the filter is off
};

// The filter pair of one channel.
class Crossover {
 public:
  // High-pass 20 Hz and low-pass 20000 Hz, Butterworth, both off.
  Crossover();
  Crossover(std::int32_t hpFs, std::int32_t hpType, std::int32_t hpSlope, std::int32_t lpFs,
            std::int32_t lpType, std::int32_t lpSlope);

  std::int32_t GetHpFs() const { return hp.fs; }
  std::int32_t GetHpType() const { return hp.type; }
  std::int32_t GetHpSlope() const { return hp.slope; }
  BOOL GetHpBypass() const { return hp.bypass; }
  std::int32_t GetLpFs() const { return lp.fs; }
  std::int32_t GetLpType() const { return lp.type; }
  std::int32_t GetLpSlope() const { return lp.slope; }
  BOOL GetLpBypass() const { return lp.bypass; }

  // 20..20000 Hz is stored as given; a high-pass outside it stores 20, a low-pass below
  // it 20 and above it 20000.
  void SetHpFs(std::int32_t v);
  void SetLpFs(std::int32_t v);
  // 1..3 is stored as given, anything else stores 1.
  void SetHpType(std::int32_t v);
  void SetLpType(std::int32_t v);
  // Stores max(v, 0) and sets that filter's bypass to (slope == 0).
  void SetHpSlope(std::int32_t v);
  void SetLpSlope(std::int32_t v);
  // Stored as given.
  void SetHpBypass(BOOL v) { hp.bypass = v; }
  void SetLpBypass(BOOL v) { lp.bypass = v; }

  // (hp slope != 0) + 2 * (lp slope != 0), computed only by the six-value constructor.
  std::int32_t bpType = 0;
  FilterParam hp;
  FilterParam lp;
};

// One output channel.
struct ChannelConfig {
  // Used only while a record is being built; DspProfile::Reset replaces all of it.
  ChannelConfig();
  ChannelConfig(EqBand* eqArray, std::int32_t eqSize, const Crossover& crossover, float gain,
                float delay, std::int32_t mute, std::int32_t phase);

  EqBand* eqArray = nullptr;  // the channel's row of its record's band table (not owned)
  std::int32_t eqSize = 0;    // bands in use
  float gain = 0.0f;          // level in dB
  std::int32_t mute = 0;      // 1 = muted
  float delay = 0.0f;         // ms
  std::int32_t phase = 0;     // 0 normal, 1 inverted
  bool bypass = true;         // the channel's equaliser is bypassed
  Crossover crossover;
};
