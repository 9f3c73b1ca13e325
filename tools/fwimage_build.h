// Builds firmware image files of the documented layouts for tests and the demo: a single
// image (type, model, HEAD, body, last, big-endian checksum of everything before it) and
// a merged file (heads, count, big-endian sizes, images). The HEAD and the body carry a
// marker so that nobody takes them for device firmware; only the simulated processor,
// which stores whatever it is sent, takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fwimage {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kTestHead[4] = {'Z', 'S', 'I', 'M'};
inline constexpr char kBodyMarker[] = "ZIVRA SIMULATOR TEST IMAGE - NOT DEVICE FIRMWARE - ";

inline void PutU32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// A body of `n` bytes: the marker text, then a counter pattern that varies with `seed`.
inline Bytes TestBody(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  const std::size_t marker = sizeof kBodyMarker - 1;
  for (std::size_t i = 0; i < n; ++i)
    b[i] = i < marker ? static_cast<std::uint8_t>(kBodyMarker[i])
                      : static_cast<std::uint8_t>(seed + i * 31 + (i >> 8));
  return b;
}

// A whole single-image file around `body`.
inline Bytes SingleImage(std::uint8_t type, std::uint8_t model, const std::uint8_t head[4], const Bytes& body,
                         const std::uint8_t last[4] = nullptr) {
  Bytes out;
  out.reserve(body.size() + 14);
  out.push_back(type);
  out.push_back(model);
  out.insert(out.end(), head, head + 4);
  out.insert(out.end(), body.begin(), body.end());
  static const std::uint8_t kLast[4] = {0, 0, 0, 0};
  const std::uint8_t* l = last ? last : kLast;
  out.insert(out.end(), l, l + 4);
  std::uint32_t sum = 0;
  for (std::uint8_t b : out) sum += b;
  PutU32(out, sum);
  return out;
}

// A test image file of `fileSize` bytes in all (at least 15).
inline Bytes TestImage(std::size_t fileSize, std::uint8_t type, std::uint8_t model, std::uint8_t seed) {
  return SingleImage(type, model, kTestHead, TestBody(fileSize < 15 ? 1 : fileSize - 14, seed));
}

inline Bytes MergedFile(const std::vector<Bytes>& images, std::uint8_t head0 = 0x73, std::uint8_t head1 = 0x73) {
  Bytes out{head0, head1, static_cast<std::uint8_t>(images.size())};
  for (const Bytes& i : images) PutU32(out, static_cast<std::uint32_t>(i.size()));
  for (const Bytes& i : images) out.insert(out.end(), i.begin(), i.end());
  return out;
}

}  // namespace fwimage
