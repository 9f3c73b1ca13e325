/*
 * Parses and builds the checksummed frames, with ParseRequest and BuildFrame sharing one layout
 * and one checksum routine.
 */
#include "sim/frame.h"

namespace sim {

std::uint8_t Checksum(const std::uint8_t* from_n, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += from_n[i];
  // For 03 01 02 66 the sum is 0x6C and the result 0x94. A sum of 0 modulo 256 gives 0x100, which
  // the cast turns into 0.
  return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

std::optional<Request> ParseRequest(const std::uint8_t* report, std::size_t len) {
  if (len < 7 || report[0] != 0xAA || report[1] != 0x55) return std::nullopt;
  const std::size_t n = report[2];
  // N covers main command, sub-command, operation and payload; the frame is N + 4 bytes.
  if (n < 3 || n + 4 > len) return std::nullopt;
  // The sum starts at N itself, hence n + 1 bytes, and the checksum sits right after them.
  if (Checksum(report + 2, n + 1) != report[3 + n]) return std::nullopt;
  Request r;
  r.mcmd = report[3];
  r.sub = report[4];
  r.op = report[5];
  r.data.assign(report + 6, report + 3 + n);
  return r;
}

Bytes BuildFrame(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data) {
  Bytes f;
  f.reserve(data.size() + 7);
  f.push_back(0xAA);
  f.push_back(0x55);
  // N is a single byte, so it can describe at most 252 data bytes.
  f.push_back(static_cast<std::uint8_t>(data.size() + 3));
  f.push_back(mcmd);
  f.push_back(sub);
  f.push_back(op);
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(Checksum(f.data() + 2, f.size() - 2));
  return f;
}

Bytes BuildOutputReport(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data) {
  Bytes r(kReportSize + 1, 0);
  const Bytes f = BuildFrame(mcmd, sub, op, data);
  // Data of up to 57 bytes fits whole; the rest of the report stays zero.
  for (std::size_t i = 0; i < f.size() && i + 1 < r.size(); ++i) r[i + 1] = f[i];
  return r;
}

}  // namespace sim
