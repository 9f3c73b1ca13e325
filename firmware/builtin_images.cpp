#include "firmware/builtin_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/shell/log.h"
#include "platform/resources.h"
#include "platform/wstr.h"

namespace fw {

namespace {

constexpr char kFolderTemplate[] = "zivra-fw-XXXXXX";

// Writes one resource into a new file; 0 or the step's code counted from `base`.
int WriteResource(const char16_t* name, const std::string& path, int base) {
  HRSRC res = FindResourceW(nullptr, name, u"BIN");
  if (!res) return base + 0;
  HGLOBAL mem = LoadResource(nullptr, res);
  if (!mem) return base + 1;
  const std::uint32_t size = SizeofResource(nullptr, res);
  if (size == 0) return base + 2;
  const void* data = LockResource(mem);
  if (!data) return base + 3;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return base + 4;
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    // A write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from the bytes already done; another error or a zero count ends it.
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (done != size || !closed) return base + 5;
  return 0;
}

}  // namespace

std::string TempRoot() {
  const char* env = std::getenv("TMPDIR");
  if (env && env[0] == '/') {
    // Trailing slashes are dropped, so "/var/tmp//" gives "/var/tmp"; the size test keeps a lone
    // "/".
    std::string root(env);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
  }
  return "/tmp";
}

int WriteBuiltInImages(PreparedImages& out) {
  out = PreparedImages{};
  const std::string root = TempRoot();
  WriteLogA("tmp dir is %s\n", root.c_str());
  std::string folder = root + "/" + kFolderTemplate;
  // The longest path must fit a path field with its terminator.
  if (wstr::Utf8ToWide(folder).size() + sizeof("/FLASH_UPG.bin") > kPathUnits) return 5;
  std::vector<char> buf(folder.begin(), folder.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return 5;
  folder.assign(buf.data());
  const std::string mcu = folder + "/MCU_UPG.bin";
  const std::string flash = folder + "/FLASH_UPG.bin";

  int code = WriteResource(u"IDR_MCU_BIN", mcu, 1);
  // The flash image is tried only after the MCU image succeeded. An empty flash resource gives 7 +
  // 2 = 9.
  if (code == 0) code = WriteResource(u"IDR_FLASH_BIN", flash, 7);
  if (code != 0) {
    ::unlink(mcu.c_str());
    ::unlink(flash.c_str());
    ::rmdir(folder.c_str());
    return code;
  }
  out.folder = wstr::Utf8ToWide(folder);
  out.mcuPath = wstr::Utf8ToWide(mcu);
  out.flashPath = wstr::Utf8ToWide(flash);
  return 0;
}

}  // namespace fw
