#include "firmware/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "app/shell/log.h"
#include "platform/wstr.h"

namespace fw {

namespace {

// Each byte is widened before its shift, because a plain byte promotes to int and 0x80 or more
// shifted by 24 would reach the sign bit. The bytes 00 00 10 0F give 0x100F, which is 4111.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Both sides are lowered, so the needles may be written in either case. An empty needle matches
// everything.
bool ContainsNoCase(std::u16string_view hay, std::u16string_view needle) {
  if (needle.size() > hay.size()) return false;
  const std::u16string h = wstr::ToLowerAscii(hay);
  const std::u16string n = wstr::ToLowerAscii(needle);
  return h.find(n) != std::u16string::npos;
}

// A whole file read into a malloc'd buffer. 0, or 1 when it cannot be opened (or is not a
// regular file), or 2 when it is larger than `maxSize` or shorter than an image. The
// single-image readers log the opened file; the merged reader logs its buffer failures.
struct FileBytes {
  // Owned by this object and freed by its destructor on every return path of the readers. Pass it
  // by reference: a copy would free the same buffer twice.
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  ~FileBytes() { std::free(data); }
};

int ReadWholeFile(std::u16string_view path, std::size_t maxSize, bool merged, FileBytes& out) {
  const std::string native = wstr::WideToPath(path);
  if (native.empty() || native.find('\0') != std::string::npos) return UPG_FILE_OPEN_FAIL;
  // Non-blocking so that a FIFO or device node named like an image cannot hold the reader.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return UPG_FILE_OPEN_FAIL;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return UPG_FILE_OPEN_FAIL;
  }
  if (!merged) WriteLogA("Open file %s success!\n", wstr::WideToAnsi(path));
  const auto size = static_cast<std::size_t>(st.st_size);
  if (st.st_size < 0 || size > maxSize || size < kMinImageFile) {
    ::close(fd);
    return UPG_FILE_INVALIE;
  }
  out.data = static_cast<std::uint8_t*>(std::malloc(size));
  if (!out.data) {
    if (merged) WriteLog(u"malloc mergedFW buffer error!\n");
    ::close(fd);
    return UPG_FILE_INVALIE;
  }
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out.data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got != size) {
    if (merged) WriteLog(u"read FW error!\n");
    return UPG_FILE_INVALIE;
  }
  out.size = size;
  return UPG_OK;
}

}  // namespace

// Clearing the pointer makes a second call harmless, which the readers rely on when they release
// both before parsing and on refusal. `head` keeps its old bytes.
void ImageBody::Release() {
  std::free(data);
  data = nullptr;
  size = 0;
}

// The names are matched as substrings, so prefixes and suffixes are allowed and the first match
// wins. For example, "dir/X_MCU_UPG_FW.bin" does not contain "MCU_UPG.BIN" but does contain
// "UPG_FW.bin", so it is kMerged. A path ending in a separator leaves an empty name and gives
// kUnknown.
ImageKind KindFromFileName(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  const std::u16string_view name = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
  WriteLog(u"UpgradeStart filename\n");
  if (ContainsNoCase(name, u"BL_UPG.BIN")) return ImageKind::kBootloader;
  if (ContainsNoCase(name, u"FLASH_UPG.BIN")) return ImageKind::kFlash;
  if (ContainsNoCase(name, u"MCU_UPG.BIN")) return ImageKind::kMcu;
  if (ContainsNoCase(name, u"UPG_FW.bin")) return ImageKind::kMerged;
  return ImageKind::kUnknown;
}

// A plain sum of byte values, not of words. It cannot overflow for accepted files: 2097152 bytes
// of 0xFF add up to 534773760, well below 2^32.
std::uint32_t ImageChecksum(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

namespace {

// The lines each reader writes, in this order: the HEAD bytes, the body size and the
// `last` bytes (the merged reader only; null where a reader has none), then the computed
// and the stored checksum.
struct ImageLines {
  // Takes four values, as kHeadLine does. `body`, `computed` and `stored` take one value each and
  // `last` takes four, so a new format must keep that count.
  const char16_t* head;
  const char16_t* body;
  const char16_t* last;
  // This and `stored` are logged without a null test, so every table must set both.
  const char16_t* computed;
  const char16_t* stored;
};
constexpr char16_t kHeadLine[] = u"HEAD[0]=0x%x, HEAD[1]=0x%x, HEAD[2]=0x%x, HEAD[3]=0x%x\n";
constexpr ImageLines kMcuFileLines{nullptr, nullptr, nullptr, u"cal MCU encrypt_checksum=0x%x!\n",
                                   u"encrypt_checksum=0x%x!\n"};
constexpr ImageLines kFlashFileLines{nullptr, nullptr, nullptr, u"cal FLASH checksum=0x%x!\n",
                                     u"encrypt_checksum=0x%x!\n"};
constexpr ImageLines kMergedMcuLines{kHeadLine, u"read MCUFW size = 0x%x\n", nullptr,
                                     u"MCU cal encrypt_checksum=0x%x!\n", u"MCU encrypt_checksum=0x%x!\n"};
constexpr ImageLines kMergedDspLines{kHeadLine, u"read DSPFW size = 0x%x\n",
                                     u"last[0]=0x%x, last[1]=0x%x, last[2]=0x%x, last[3]=0x%x\n",
                                     u"cal DSP encrypt_checksum=0x%x!\n", u"dsp encrypt_checksum=0x%x!\n"};

// `maxSize` bounds the image: a file of its own, or what the merged file holds.
int ParseImage(const std::uint8_t* bytes, std::size_t size, std::size_t maxSize, int requiredType,
               const ImageCheck& check, ImageBody& out, std::uint8_t* typeOut, std::uint8_t* modelOut,
               const ImageLines& lines);

}  // namespace

// Type 0 does two things here: it selects the flash log lines and makes ParseImage skip the type
// comparison.
int ParseSingleImage(const std::uint8_t* bytes, std::size_t size, int requiredType, const ImageCheck& check,
                     ImageBody& out, std::uint8_t* typeOut, std::uint8_t* modelOut) {
  return ParseImage(bytes, size, kMaxImageFile, requiredType, check, out, typeOut, modelOut,
                    requiredType == 0 ? kFlashFileLines : kMcuFileLines);
}

namespace {

// The layout is type at 0, model at 1, HEAD at 2 to 5, the body from 6, then four `last` bytes and
// the checksum. In the smallest image, 15 bytes, the body is the single byte at 6, `last` starts
// at 7 and the checksum at 11.
int ParseImage(const std::uint8_t* bytes, std::size_t size, std::size_t maxSize, int requiredType,
               const ImageCheck& check, ImageBody& out, std::uint8_t* typeOut, std::uint8_t* modelOut,
               const ImageLines& lines) {
  out.Release();
  // This check must come before the offsets below: with less than 14 bytes `size - kImageOverhead`
  // would wrap, and the minimum of 15 also rules out an empty body.
  if (!bytes || size < kMinImageFile || size > maxSize) return UPG_FILE_INVALIE;
  const std::uint8_t type = bytes[0];
  const std::uint8_t model = bytes[1];
  if (typeOut) *typeOut = type;
  if (modelOut) *modelOut = model;
  if (lines.head) WriteLog(lines.head, bytes[2], bytes[3], bytes[4], bytes[5]);
  if (lines.body) WriteLog(lines.body, static_cast<std::uint32_t>(size - kImageOverhead));
  if (lines.last) {
    const std::uint8_t* last = bytes + size - 8;
    WriteLog(lines.last, last[0], last[1], last[2], last[3]);
  }
  // The sum covers everything except the four stored bytes, so type, model, HEAD and `last` are
  // protected along with the body.
  const std::uint32_t sum = ImageChecksum(bytes, size - 4);
  const std::uint32_t stored = BigEndian32(bytes + size - 4);
  WriteLog(lines.computed, sum);
  WriteLog(lines.stored, stored);
  // Both checksums are logged before the verdict, so the log shows them for a refused image too.
  // `force` lifts the model comparison only; type and checksum still have to match.
  const bool typeOk = requiredType == 0 || type == requiredType;
  const bool modelOk = check.force || model == check.expectedModel;
  if (!typeOk || !modelOk || sum != stored) return UPG_FILE_INVALIE;
  const auto bodySize = static_cast<std::uint32_t>(size - kImageOverhead);
  out.data = static_cast<std::uint8_t*>(std::malloc(bodySize));
  if (!out.data) return UPG_FILE_INVALIE;
  // `out` is filled only after every check has passed. The `last` bytes are covered by the
  // checksum but are not kept.
  std::memcpy(out.head, bytes + 2, 4);
  std::memcpy(out.data, bytes + 6, bodySize);
  out.size = bodySize;
  return UPG_OK;
}

}  // namespace

// Reads the count and the size table, proves that all listed images fit, then parses the first as
// the MCU image and the second as the DSP image. Further images, up to five in all, are
// bounds-checked but not parsed.
int ParseMergedImage(const std::uint8_t* bytes, std::size_t size, const ImageCheck& check, UpgImages& images) {
  images.ReleaseAll();
  // Drops both bodies, so a DSP failure also discards an MCU image that had already passed.
  auto refuse = [&images]() {
    images.ReleaseAll();
    return static_cast<int>(UPG_FILE_INVALIE);
  };
  if (!bytes || size < 3 || size > kMaxMergedFile) return refuse();
  WriteLog(u"head is 0x%x, 0x%x\n", bytes[0], bytes[1]);
  if (bytes[0] != 0x73 && bytes[1] != 0x73) {
    WriteLog(u"upg FW not match!\n");
    return refuse();
  }
  const int totalFW = bytes[2];
  WriteLog(u"totalFW=%d\n", totalFW);
  // The upper limit also keeps the loops inside `sizes`, which has kMaxMergedImages entries.
  if (totalFW < kMinMergedImages || totalFW > kMaxMergedImages) return refuse();
  // Three leading bytes and one four-byte size per image. With two images the sizes are at 3 and 7
  // and the first image starts at 11.
  const std::size_t table = 3 + 4 * static_cast<std::size_t>(totalFW);
  if (table > size) return refuse();
  std::uint32_t sizes[kMaxMergedImages] = {};
  for (int i = 0; i < totalFW; ++i) {
    sizes[i] = BigEndian32(bytes + 3 + 4 * i);
    WriteLog(u"FWSize[%d]=0x%x\n", i, sizes[i]);
  }
  // Every listed image must be an image and fit, one after the other, inside the file.
  std::size_t end = table;
  for (int i = 0; i < totalFW; ++i) {
    // `end` never exceeds `size`, so the subtraction cannot wrap. Comparing with the remaining
    // room also avoids adding an unchecked size to `end`.
    if (sizes[i] < kMinImageFile || sizes[i] > size - end) return refuse();
    end += sizes[i];
  }
  const std::uint8_t* mcu = bytes + table;
  WriteLog(u"MCU imgfilesize=0x%x\n", sizes[0] - static_cast<std::uint32_t>(kImageOverhead));
  if (ParseImage(mcu, sizes[0], kMaxMergedFile, 1, check, images.mcu, &images.type, &images.model,
                 kMergedMcuLines) != UPG_OK) {
    WriteLog(u"MCU checksum error!\n");
    return refuse();
  }
  const std::uint8_t* dsp = mcu + sizes[0];
  WriteLog(u"dspsize=0x%x\n", sizes[1] - static_cast<std::uint32_t>(kImageOverhead));
  // Type and model are written again here, so after a success they describe the DSP image.
  if (ParseImage(dsp, sizes[1], kMaxMergedFile, 2, check, images.dsp, &images.type, &images.model,
                 kMergedDspLines) != UPG_OK) {
    WriteLog(u"DSP checksum error!\n");
    return refuse();
  }
  images.target = UPG_TARGET_FLASH;
  return UPG_OK;
}

// Serves both program and boot loader images, which share type 1; the caller's `target` tells them
// apart. Only the MCU body is replaced, and a DSP body already held stays.
int McuImageParse(std::u16string_view path, std::uint8_t target, const ImageCheck& check, UpgImages& images) {
  images.mcu.Release();
  FileBytes file;
  const int r = ReadWholeFile(path, kMaxImageFile, false, file);
  if (r != UPG_OK) return r;
  if (ParseSingleImage(file.data, file.size, 1, check, images.mcu, &images.type, &images.model) != UPG_OK)
    return UPG_FILE_INVALIE;
  images.target = target;
  return UPG_OK;
}

// The DSP counterpart of McuImageParse: it replaces only the DSP body and accepts any type byte.
int FlashImageParse(std::u16string_view path, const ImageCheck& check, UpgImages& images) {
  images.dsp.Release();
  FileBytes file;
  const int r = ReadWholeFile(path, kMaxImageFile, false, file);
  if (r != UPG_OK) return r;
  WriteLog(u"%ls file size is %ld\n", std::u16string(path), static_cast<long>(file.size));
  if (ParseSingleImage(file.data, file.size, 0, check, images.dsp, &images.type, &images.model) != UPG_OK) {
    WriteLog(u"UPG_FILE_INVALIE!\n");
    return UPG_FILE_INVALIE;
  }
  images.target = UPG_TARGET_FLASH;
  return UPG_OK;
}

int ParsingMergedFWFile(std::u16string_view path, const ImageCheck& check, UpgImages& images) {
  images.ReleaseAll();
  FileBytes file;
  // Every refusal of a merged file, the unopenable file included, is 2.
  if (ReadWholeFile(path, kMaxMergedFile, true, file) != UPG_OK) return UPG_FILE_INVALIE;
  return ParseMergedImage(file.data, file.size, check, images);
}

}  // namespace fw
