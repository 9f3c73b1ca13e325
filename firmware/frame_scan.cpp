#include "firmware/frame_scan.h"

#include <vector>

namespace fw {

namespace {
constexpr std::uint8_t kMcmdMcu = 3;
constexpr std::uint8_t kPwdSub = 0x0D;
}  // namespace

std::u16string DumpReport(const std::uint8_t* bytes, std::size_t size) {
  std::vector<bool> secret(size, false);
  for (std::size_t i = 0; i + 8 < size; ++i) {
    if (bytes[i] != 0xAA || bytes[i + 1] != 0x55 || bytes[i + 3] != kMcmdMcu || bytes[i + 4] != kPwdSub) continue;
    // Password frame: sub 0D, op, length, characters ...; the characters and the checksum
    // (which would give their sum away) are hidden.
    const std::size_t n = bytes[i + 2];
    const std::size_t len = bytes[i + 6];
    for (std::size_t k = 0; k < len && i + 7 + k < size; ++k) secret[i + 7 + k] = true;
    if (n >= 3 && i + n + 3 < size) secret[i + n + 3] = true;
  }
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(size * 3);
  for (std::size_t i = 0; i < size; ++i) {
    if (secret[i]) {
      out += u"** ";
      continue;
    }
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
    out += u' ';
  }
  return out;
}

}  // namespace fw
