// Arbitrary bytes through the firmware image readers: the first byte picks the reader
// (a single image of type 1, of type 2, of any type, or a merged file) and its model
// check, the rest is the file. Whatever a reader accepts must lie inside the input, and
// the report scanners of the upgrade engine see the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/image_files.h"
#include "firmware/frame_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t* file = data + 1;
  const std::size_t n = size - 1;
  fw::ImageCheck check;
  check.expectedModel = 19;
  check.force = (mode & 0x10) != 0;
  switch (mode & 0x03) {
    case 0:
    case 1:
    case 2: {
      static const int kTypes[] = {1, 2, 0};
      fw::ImageBody body;
      if (fw::ParseSingleImage(file, n, kTypes[mode & 0x03], check, body) == fw::UPG_OK) {
        if (body.size + 14 != n || std::memcmp(body.data, file + 6, body.size) != 0) __builtin_trap();
      } else if (body.data) {
        __builtin_trap();  // a refusal keeps nothing
      }
      body.Release();
      break;
    }
    default: {
      fw::UpgImages images;
      if (fw::ParseMergedImage(file, n, check, images) == fw::UPG_OK) {
        if (!images.mcu.data || !images.dsp.data || images.mcu.size + images.dsp.size + 28 > n) __builtin_trap();
      } else if (images.mcu.data || images.dsp.data) {
        __builtin_trap();
      }
      break;
    }
  }
  std::size_t frames = 0;
  fw::ForEachFrame(file, n, [&](std::uint8_t, std::uint8_t, std::uint8_t, const std::uint8_t*, std::size_t len) {
    if (len > n) __builtin_trap();
    ++frames;
  });
  if (fw::DumpReport(file, n < 64 ? n : 64).size() != 3 * (n < 64 ? n : 64)) __builtin_trap();
  return 0;
}
