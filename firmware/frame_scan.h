// Frame scanning over raw report bytes, for what the engine must see itself: the
// acknowledgement of a finish command and the password bytes its dumps hide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fw {

inline std::uint8_t FrameSum(const std::uint8_t* from, std::size_t count) {
  std::uint32_t s = 0;
  for (std::size_t i = 0; i < count; ++i) s += from[i];
  return static_cast<std::uint8_t>(s);
}

// Frame: AA 55 N mcmd sub op data(N-3) checksum; N, mcmd and everything up to the
// checksum add up to 0 modulo 256 with it.
template <typename Fn>
void ForEachFrame(const std::uint8_t* bytes, std::size_t size, Fn fn) {
  for (std::size_t i = 0; i + 1 < size; ++i) {
    if (bytes[i] != 0xAA || bytes[i + 1] != 0x55) continue;
    if (i + 2 >= size) return;
    const std::size_t n = bytes[i + 2];
    if (n < 3) continue;
    // N, mcmd, then n - 1 bytes (sub, op, data), then the checksum.
    const std::size_t end = i + 2 + 1 + 1 + (n - 1) + 1;
    if (end > size) continue;
    const std::uint8_t sum = FrameSum(bytes + i + 2, n + 1);
    if (static_cast<std::uint8_t>(sum + bytes[end - 1]) != 0) continue;
    fn(bytes[i + 3], bytes[i + 4], bytes[i + 5], bytes + i + 6, n - 3);
    i = end - 1;
  }
}

// The log dump of a report: "%02X " per byte, the characters (and checksum) of a password
// frame shown as "**".
std::u16string DumpReport(const std::uint8_t* bytes, std::size_t size);

}  // namespace fw
