// Encodings of parameter values in command payloads and their decodings in replies.
// Values are truncated to the unit they are sent in, after float noise has been removed
// at a hundredth of that unit (so -12.1 dB, held as 5.8999... after the offset, is sent
// as 5.9, and Q 0.55 as 0.5); values outside what the bytes can carry are clamped.
#pragma once

#include <cstdint>

namespace zdev {

struct TwoBytes {
  std::uint8_t hi, lo;
};
struct ThreeBytes {
  std::uint8_t b0, b1, b2;
};

// Equaliser gain in dB: sent as gain + 18 in tenths, whole part then tenths digit.
TwoBytes EncodeEqGain(float gain_db);
// Equaliser Q: whole part then tenths digit.
TwoBytes EncodeEqQ(float q);
// Delay in ms: whole milliseconds, then the thousandths as a big-endian 16-bit number.
ThreeBytes EncodeDelay(float ms);
// Channel trim (a non-negative attenuation in dB): whole dB, then hundredths.
TwoBytes EncodeTrim(float attenuation_db);

// Reply side.
float DecodeEqQ(std::uint8_t whole, std::uint8_t hundredths);
float DecodeEqGain(std::uint8_t whole, std::uint8_t tenths);
float DecodeDelay(std::uint8_t ms, std::uint8_t thousandths_hi, std::uint8_t thousandths_lo);

// Frame checksum: the negated sum, modulo 256, of N, the main command and the N - 1
// bytes from the sub-command on (none when N < 2).
std::uint8_t FrameChecksum(std::uint8_t n, std::uint8_t mcmd, const std::uint8_t* bytes);

}  // namespace zdev
