// Packs skin folders into one ZIP archive whose entries are compressed and encrypted with
// traditional PKWARE encryption. The password is read from a file so that it never shows
// on a command line or in build output.
//
//   skinpack --password-file FILE --out ARCHIVE ROOT...
//
// Every file under each ROOT is stored under its path relative to that ROOT, with '/'
// separators, in sorted order; build files (CMakeLists.txt) and hidden files are skipped.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "skinpack: %s\n", what.c_str());
  return 1;
}

bool Skipped(const fs::path& rel) {
  for (const auto& part : rel)
    if (!part.empty() && part.string()[0] == '.') return true;
  return rel.filename() == "CMakeLists.txt";
}

}  // namespace

int main(int argc, char** argv) {
  std::string password_file, out;
  std::vector<fs::path> roots;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--password-file" && i + 1 < argc) password_file = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else roots.emplace_back(a);
  }
  if (password_file.empty() || out.empty() || roots.empty())
    return Fail("usage: skinpack --password-file FILE --out ARCHIVE ROOT...");

  std::ifstream pf(password_file, std::ios::binary);
  std::string password((std::istreambuf_iterator<char>(pf)), std::istreambuf_iterator<char>());
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  if (password.empty()) return Fail("the password file is empty or unreadable");

  std::map<std::string, fs::path> files;  // archive path -> file
  for (const auto& root : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return Fail("not a folder: " + root.string());
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      fs::path rel = fs::relative(it->path(), root);
      if (Skipped(rel)) continue;
      std::string name = rel.generic_string();
      if (!files.emplace(name, it->path()).second) return Fail("two roots hold " + name);
    }
    if (ec) return Fail("cannot read " + root.string());
  }
  if (files.empty()) return Fail("nothing to pack");

  const std::string temp = out + ".part";
  int err = 0;
  zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return Fail("cannot create " + temp);
  for (const auto& [name, path] : files) {
    zip_source_t* src = zip_source_file(za, path.c_str(), 0, -1);
    if (!src) {
      zip_discard(za);
      return Fail("cannot read " + path.string());
    }
    zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      zip_source_free(src);
      zip_discard(za);
      return Fail("cannot add " + name);
    }
    const auto u = static_cast<zip_uint64_t>(idx);
    // The entry keeps its file's time: this libzip derives the traditional scheme's check
    // byte before a changed time would be applied, so setting one breaks decryption.
    if (zip_set_file_compression(za, u, ZIP_CM_DEFLATE, 9) < 0 ||
        zip_file_set_encryption(za, u, ZIP_EM_TRAD_PKWARE, password.c_str()) < 0) {
      zip_discard(za);
      return Fail("cannot set up " + name);
    }
  }
  if (zip_close(za) < 0) {
    std::string why = zip_strerror(za);
    zip_discard(za);
    return Fail("cannot write the archive: " + why);
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) return Fail("cannot move the archive into place");
  std::printf("skinpack: %zu files\n", files.size());
  return 0;
}
