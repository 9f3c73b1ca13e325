// Shared pieces of the firmware tests: a private folder for image files, and the test
// images of the documented layouts.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/wstr.h"
#include "tools/fwimage_build.h"

namespace fwtest {

using fwimage::Bytes;

// A folder of its own for one test, removed with its files afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string t = (std::getenv("TMPDIR") && std::getenv("TMPDIR")[0] == '/' ? std::getenv("TMPDIR") : "/tmp");
    t += "/zivra-fwtest-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) dir_ = buf.data();
  }
  ~TempFolder() {
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::u16string Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return wstr::Utf8ToWide(Path(name));
  }

 private:
  std::string dir_;
};

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The body and HEAD of a single-image file.
inline Bytes BodyOf(const Bytes& file) { return Bytes(file.begin() + 6, file.end() - 8); }
inline Bytes HeadOf(const Bytes& file) { return Bytes(file.begin() + 2, file.begin() + 6); }

}  // namespace fwtest
