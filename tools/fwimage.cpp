// Writes a firmware test image for the simulated processor (see fwimage_build.h).
//
//   fwimage OUTPUT FILE_SIZE TYPE MODEL [SEED]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/fwimage_build.h"

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: fwimage OUTPUT FILE_SIZE TYPE MODEL [SEED]\n");
    return 2;
  }
  const long size = std::strtol(argv[2], nullptr, 10);
  const long type = std::strtol(argv[3], nullptr, 10);
  const long model = std::strtol(argv[4], nullptr, 10);
  const long seed = argc == 6 ? std::strtol(argv[5], nullptr, 10) : 1;
  // 15 is the smallest size because 14 bytes go to type, model, head, last and checksum, leaving
  // one for the body. The limits on type and model make the casts to one byte below lossless.
  if (size < 15 || size > 1048576 || type < 0 || type > 255 || model < 0 || model > 255) {
    std::fprintf(stderr, "fwimage: size must be 15..1048576, type and model 0..255\n");
    return 2;
  }
  const fwimage::Bytes image = fwimage::TestImage(static_cast<std::size_t>(size), static_cast<std::uint8_t>(type),
                                                  static_cast<std::uint8_t>(model), static_cast<std::uint8_t>(seed));
  // The image goes to a file beside the target first, so a failed write doesn't leave a truncated
  // OUTPUT.
  const std::string temp = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "fwimage: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  // Closing comes first so that it also happens after a short write, and buffered data may fail
  // only here.
  if (std::fclose(out) != 0 || !ok || std::rename(temp.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "fwimage: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
