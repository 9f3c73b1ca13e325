// The settings the simulated processor keeps: one live set and ten scenes, stored in the
// encodings the commands carry, so a get answers with exactly what a set stored.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

constexpr int kOutputs = 6;
constexpr int kMaxInputs = 16;
constexpr int kBands = 31;
constexpr int kSources = 7;
// Device code of source 0 (optical); the sources are 0x51..0x57 on the wire.
constexpr std::uint8_t kFirstSourceCode = 0x51;
constexpr int kScenes = 10;
constexpr int kKaraokeItems = 10;
constexpr int kSceneProfileBytes = 1024;

// The 31-band third-octave table the factory bands use.
extern const std::array<std::uint16_t, kBands> kBandTable;

// One equaliser band. Q is held as integer part and hundredths (the set command's tenths
// digit times ten), the gain as the command's gain + 18 dB in integer part and tenths.
struct Band {
  std::uint16_t freq = 1000;
  std::uint8_t q_int = 5;
  std::uint8_t q_hundredths = 80;
  std::uint8_t gain_int = 18;
  std::uint8_t gain_tenths = 0;

  double Q() const { return q_int + q_hundredths / 100.0; }
  double GainDb() const { return gain_int + gain_tenths / 10.0 - 18.0; }
  bool operator==(const Band&) const = default;
};

struct Filter {
  std::uint8_t type = 1;  // 1 Butterworth, 2 Linkwitz-Riley, 3 Bessel
  std::uint16_t freq = 20;
  std::uint8_t slope = 0;  // filter order, 0 = off
  bool operator==(const Filter&) const = default;
};

struct Channel {
  std::uint8_t speaker = 0;
  std::uint8_t mute = 0;
  std::uint8_t phase = 0;
  std::uint8_t peq_bypass = 1;
  std::uint8_t delay_ms = 0;
  std::uint16_t delay_thousandths = 0;
  // Attenuation in dB as the trim command carries it (a non-negative number).
  std::uint8_t trim_int = 0;
  std::uint8_t trim_hundredths = 0;
  Filter hp;
  Filter lp;
  std::array<Band, kBands> bands{};

  double DelayMs() const { return delay_ms + delay_thousandths / 1000.0; }
  bool operator==(const Channel&) const = default;
};

struct Link {
  std::uint8_t on = 0;
  std::uint8_t count = 0;
  std::array<std::array<std::uint8_t, 2>, kOutputs / 2> pairs{};
  bool operator==(const Link&) const = default;
};

struct InputChannel {
  std::int8_t trim = 0;
  std::uint8_t mute = 0;
  std::uint8_t phase = 0;
  std::array<Band, kBands> bands{};
  bool operator==(const InputChannel&) const = default;
};

struct Settings {
  std::uint8_t source = kFirstSourceCode;  // device code of the selected source
  std::int8_t main_volume_db = -5;  // stored in dB; the command carries 6 - dB
  std::int8_t sub_volume = 0;
  std::uint8_t mute = 0;
  std::int8_t input_threshold = -40;
  std::uint8_t lock = 0;
  std::uint8_t dsp_bypass = 0;
  std::array<Channel, kOutputs> ch{};
  Link link;
  Link trim_link;
  Link delay_link;
  std::array<std::array<std::uint16_t, kOutputs>, kSources> mix{};    // input mask per output
  std::array<std::array<std::uint16_t, kOutputs>, kSources> remap{};  // input mask per output
  std::array<std::array<std::array<std::int8_t, kOutputs>, kMaxInputs>, kSources> mix_trim{};
  std::array<InputChannel, kMaxInputs> in{};
  std::array<std::uint16_t, kKaraokeItems + 1> karaoke{};  // items 1..10
  bool operator==(const Settings&) const = default;
};

// The factory state of one settings set.
Settings FactorySettings();
// The factory bands of one channel (flat, Q 5.8, the 31-band table).
std::array<Band, kBands> FactoryBands();

}  // namespace sim
