// The report frame as the processor sees it: AA 55, N, main command, sub-command,
// operation, payload, checksum (N = payload length + 3; the checksum makes N, the main
// command and everything up to it add up to 0 modulo 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

constexpr std::uint8_t kOpSet = 0xBB;
constexpr std::uint8_t kOpGet = 0x66;
constexpr std::uint8_t kOpReply = 0xDD;
constexpr std::uint8_t kOpAck = 0xEE;
constexpr std::uint8_t kAckReady = 0x0A;
constexpr std::uint8_t kNotReady = 0x60;

constexpr int kReportSize = 64;  // an input or output report without its report id
// Data bytes after sub-command and operation that one report can carry: the frame is
// AA 55 N mcmd sub op data checksum, seven bytes around the data, in 64.
constexpr int kMaxReplyData = kReportSize - 7;

using Bytes = std::vector<std::uint8_t>;

struct Request {
  std::uint8_t mcmd = 0;
  std::uint8_t sub = 0;
  std::uint8_t op = 0;
  Bytes data;
};

// Reads the request frame at the start of an output report (report id removed).
// Nothing for a report that does not start with a valid frame.
std::optional<Request> ParseRequest(const std::uint8_t* report, std::size_t len);

// Builds a whole frame: AA 55 N mcmd sub op data checksum.
Bytes BuildFrame(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data);

// Builds the 65-byte output report a host writes for the frame (report id 0 first).
Bytes BuildOutputReport(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data);

std::uint8_t Checksum(const std::uint8_t* from_n, std::size_t count);

}  // namespace sim
