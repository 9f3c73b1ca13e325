// Firmware image files: how a file's name selects its kind, the single-image layout
// (type, model, HEAD, body, last, checksum) and the merged layout (heads, image count,
// sizes, then an MCU image and a DSP flash image), and the image state a verified file
// leaves for the transfer. Only the outer layout is read; HEAD and body go to the device
// unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// The upgrade target.
enum UpgTarget : std::uint8_t {
  UPG_TARGET_NONE = 0,
  UPG_TARGET_FLASH = 1,  // DSP flash image (main command 2)
  UPG_TARGET_MCU = 2,    // MCU program image (3/01 .. 3/04)
  UPG_TARGET_BL = 3,     // MCU boot loader image (3/A0 .. 3/A3)
};
inline bool IsBootloaderTarget(std::uint8_t t) { return t == UPG_TARGET_BL; }
inline bool IsMcuTarget(std::uint8_t t) { return t == UPG_TARGET_MCU || t == UPG_TARGET_BL; }

// Results of the readers and of the upgrade start.
enum UpgResult : int {
  UPG_OK = 0,
  UPG_FILE_OPEN_FAIL = 1,
  UPG_FILE_INVALIE = 2,
  UPG_USB_DISCONNECTED = 3,
  UPG_NO_ACK = 4,
};

constexpr std::size_t kMaxImageFile = 1048576;   // single-image file
constexpr std::size_t kMaxMergedFile = 2097152;  // merged file
// Type, model, HEAD (4), at least one body byte, last (4), checksum (4).
constexpr std::size_t kMinImageFile = 15;
constexpr std::size_t kImageOverhead = 14;
constexpr int kMaxMergedImages = 5;
constexpr int kMinMergedImages = 2;

// Which reader a file name picks.
enum class ImageKind { kUnknown, kBootloader, kFlash, kMcu, kMerged };

// The file name after the last '\\' or '/' searched, without regard to case, for
// "BL_UPG.BIN", "FLASH_UPG.BIN", "MCU_UPG.BIN" and "UPG_FW.bin", in that order.
ImageKind KindFromFileName(std::u16string_view path);

// One image body as it is sent: malloc'd, released with Release().
struct ImageBody {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  std::uint8_t head[4] = {};
  void Release();
};

// The image state a reader fills; the transfer reads it.
struct UpgImages {
  ImageBody mcu;  // MCUFW, imgfilesize, MCU HEAD
  ImageBody dsp;  // DSPFW, dspsize, DSP HEAD
  std::uint8_t type = 0;   // of the image read last
  std::uint8_t model = 0;  // of the image read last
  std::uint8_t target = UPG_TARGET_NONE;

  UpgImages() = default;
  UpgImages(const UpgImages&) = delete;
  UpgImages& operator=(const UpgImages&) = delete;
  ~UpgImages() { ReleaseAll(); }
  void ReleaseAll() {
    mcu.Release();
    dsp.Release();
  }
};

// What a reader checks besides the layout.
struct ImageCheck {
  std::uint8_t expectedModel = 19;
  bool force = false;  // skip the model comparison
};

// The big-endian sum of every byte before the stored checksum, as the file carries it.
std::uint32_t ImageChecksum(const std::uint8_t* bytes, std::size_t count);

// Readers over bytes already in memory (the file readers and the fuzzer use them).
// `requiredType` is 1 for an MCU or boot loader image, 2 for the DSP flash image of a
// merged file and 0 for a DSP flash image file (its type is not tested). On success the
// body is copied into `out` (replacing what it held); on refusal `out` is left empty.
int ParseSingleImage(const std::uint8_t* bytes, std::size_t size, int requiredType, const ImageCheck& check,
                     ImageBody& out, std::uint8_t* typeOut = nullptr, std::uint8_t* modelOut = nullptr);
// A merged file: both images must pass; on success `images` holds both bodies and the
// target is the DSP flash. On refusal both bodies are released.
int ParseMergedImage(const std::uint8_t* bytes, std::size_t size, const ImageCheck& check, UpgImages& images);

// File readers. They refuse a file that is too large, too short or not a regular file
// before allocating anything for its body.
int McuImageParse(std::u16string_view path, std::uint8_t target, const ImageCheck& check, UpgImages& images);
int FlashImageParse(std::u16string_view path, const ImageCheck& check, UpgImages& images);
int ParsingMergedFWFile(std::u16string_view path, const ImageCheck& check, UpgImages& images);

}  // namespace fw
