// Shared pieces of the firmware tests: a private folder for image files, and the test
// images of the documented layouts.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/log.h"
#include "platform/wstr.h"
#include "tests/support/log_lines.h"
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

// Switches the diagnostic log on into a private file for the capture's life; Finish()
// turns it off and gives the lines written meanwhile (as UTF-8).
class LogCapture {
 public:
  LogCapture() { InitConsoleWindow(wstr::Utf8ToWide(dir_.Path("save.log")).c_str()); }
  ~LogCapture() { Finish(); }
  std::string Finish() {
    if (!IsLogEnabled()) return text_;
    CloseLog();
    text_ = wstr::WideToUtf8(testsupport::LogText(dir_.Path("save.log")));
    return text_;
  }

 private:
  TempFolder dir_;
  std::string text_;
};

// Whether `lines` occur in `log` in this order, each as a whole line (a trailing "*"
// matches the rest of its line; a line may also follow a "\n\r"). The first one missing
// is named in `missing`.
inline bool LinesInOrder(const std::string& log, const std::vector<std::string>& lines, std::string* missing) {
  std::size_t at = 0;
  for (const std::string& l : lines) {
    const bool prefix = !l.empty() && l.back() == '*';
    const std::string want = prefix ? l.substr(0, l.size() - 1) : l + "\n";
    std::size_t found = std::string::npos;
    for (std::size_t p = log.find(want, at); p != std::string::npos; p = log.find(want, p + 1)) {
      if (p == 0 || log[p - 1] == '\n' || log[p - 1] == '\r') {
        found = p;
        break;
      }
    }
    if (found == std::string::npos) {
      *missing = l;
      return false;
    }
    at = found + want.size();
  }
  return true;
}

// The body and HEAD of a single-image file.
inline Bytes BodyOf(const Bytes& file) { return Bytes(file.begin() + 6, file.end() - 8); }
inline Bytes HeadOf(const Bytes& file) { return Bytes(file.begin() + 2, file.begin() + 6); }

}  // namespace fwtest
