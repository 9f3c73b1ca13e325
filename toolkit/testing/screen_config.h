// A screen layout for Qt's offscreen platform, written to a private folder that is removed
// with this object, so test processes leave nothing behind in the temporary folder.
// Header only: suites that do not link the toolkit use it too.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace DuiLib::driver {

class ScreenConfig {
 public:
  // Writes `json` (an object with a "screens" list) to a new folder under TMP, TMPDIR or
  // /tmp. Path() is empty when that failed.
  explicit ScreenConfig(const std::string& json) {
    std::string root = "/tmp";
    for (const char* name : {"TMP", "TMPDIR"})
      if (const char* v = std::getenv(name); v && *v) {
        root = v;
        break;
      }
    std::string tmpl = root + "/zivra-screens-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return;
    folder_ = tmpl;
    const std::string file = folder_ + "/screens.json";
    std::ofstream out(file);
    out << json;
    out.close();
    if (out) path_ = file;
  }
  ~ScreenConfig() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScreenConfig(const ScreenConfig&) = delete;
  ScreenConfig& operator=(const ScreenConfig&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_; }
  // Points QT_QPA_PLATFORM at the layout; call before the application is created.
  void Use() const { ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path_).c_str(), 1); }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace DuiLib::driver
