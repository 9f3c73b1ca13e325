#include "device/value_codec.h"

#include <algorithm>
#include <cmath>

namespace zdev {
namespace {

// v * scale truncated to whole units and clamped to [0, max_units]. Float noise is
// removed first, at a hundredth of a unit: -12.1 dB is held as 5.8999996 after the offset
// and is 59 tenths, while a value just below the grid (12.999 dB) still truncates down.
long TruncatedUnits(float v, double scale, long max_units) {
  const double scaled = static_cast<double>(v) * scale;
  if (!(scaled > 0)) return 0;  // negative values and NaN
  const double clean = std::round(scaled * 100.0) / 100.0;
  if (clean >= static_cast<double>(max_units)) return max_units;
  return static_cast<long>(std::trunc(clean));
}

}  // namespace

TwoBytes EncodeEqGain(float gain_db) {
  const long t = TruncatedUnits(gain_db + 18.0f, 10.0, 255 * 10 + 9);
  return {static_cast<std::uint8_t>(t / 10), static_cast<std::uint8_t>(t % 10)};
}

TwoBytes EncodeEqQ(float q) {
  const long t = TruncatedUnits(q, 10.0, 255 * 10 + 9);
  return {static_cast<std::uint8_t>(t / 10), static_cast<std::uint8_t>(t % 10)};
}

ThreeBytes EncodeDelay(float ms) {
  const long t = TruncatedUnits(ms, 1000.0, 255 * 1000 + 999);
  const long frac = t % 1000;
  return {static_cast<std::uint8_t>(t / 1000), static_cast<std::uint8_t>(frac >> 8),
          static_cast<std::uint8_t>(frac & 0xFF)};
}

TwoBytes EncodeTrim(float attenuation_db) {
  const long t = TruncatedUnits(attenuation_db, 100.0, 255 * 100 + 99);
  return {static_cast<std::uint8_t>(t / 100), static_cast<std::uint8_t>(t % 100)};
}

float DecodeEqQ(std::uint8_t whole, std::uint8_t hundredths) {
  return static_cast<float>(whole) + static_cast<float>(hundredths) / 100.0f;
}

float DecodeEqGain(std::uint8_t whole, std::uint8_t tenths) {
  return static_cast<float>(whole) + static_cast<float>(tenths) / 10.0f - 18.0f;
}

float DecodeDelay(std::uint8_t ms, std::uint8_t thousandths_hi, std::uint8_t thousandths_lo) {
  return static_cast<float>(ms) + static_cast<float>(thousandths_hi * 256 + thousandths_lo) / 1000.0f;
}

std::uint8_t FrameChecksum(std::uint8_t n, std::uint8_t mcmd, const std::uint8_t* bytes) {
  unsigned s = static_cast<unsigned>(n) + mcmd;
  for (int i = 0; i + 2 <= n; ++i) s += bytes[i];
  return static_cast<std::uint8_t>(0u - s);
}

}  // namespace zdev
