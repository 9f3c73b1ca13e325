#include "platform/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wstr.h"

namespace ini {
namespace {

// A profile file as lines. Each line keeps the exact bytes it was read with, so a write
// changes only the line it sets (or inserts or removes) and leaves every other byte,
// comments in any encoding included, as it was.
enum class Encoding { kAnsi, kUtf8Bom, kUtf16 };

// Save writes `bytes` and ignores `text`, so a change has to set both: text alone would never
// reach the file, and bytes alone would leave later matching on the old name.
struct Line {
  std::u16string text;  // decoded, without its line end, for matching names
  std::string bytes;    // exactly as stored, line end included
};

// The defaults also describe a file that does not exist yet: WriteString starts from an untouched
// Document then, which gives ANSI, no mark and CR LF.
struct Document {
  std::string prefix;  // the byte-order mark, when there is one
  std::vector<Line> lines;
  Encoding encoding = Encoding::kAnsi;
  std::string eol = "\r\n";  // for lines that the file does not have yet
};

// Profile files are small; a larger one is not read (a huge file would stall start-up).
constexpr std::size_t kMaxFileBytes = 64 * 1024;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// The result is a view into the caller's characters, so it must not outlive them. A string of
// blanks gives an empty view.
std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string ToFsPath(const std::u16string& p) { return wstr::WideToPath(p); }

// Low byte first, so u'[' (0x5B) becomes 5B 00. A surrogate pair passes through as its two units,
// and no byte-order mark is added, since that lives in Document::prefix.
std::string EncodeUtf16(std::u16string_view t) {
  std::string out;
  for (char16_t c : t) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::string Encode(const Document& doc, std::u16string_view text) {
  switch (doc.encoding) {
    case Encoding::kUtf16: return EncodeUtf16(text);
    case Encoding::kUtf8Bom: return wstr::WideToUtf8(text);
    case Encoding::kAnsi: break;
  }
  return wstr::WideToAnsi(text);
}

// A new line of the document, ended the way the file ends its lines.
Line MakeLine(const Document& doc, std::u16string text) {
  Line l;
  // `eol` is held as narrow text, so a UTF-16 document needs it widened: "\r\n" becomes the four
  // bytes 0D 00 0A 00. `text` is encoded here before the next statement moves it away.
  l.bytes = Encode(doc, text) + (doc.encoding == Encoding::kUtf16 ? EncodeUtf16(wstr::Utf8ToWide(doc.eol)) : doc.eol);
  l.text = std::move(text);
  return l;
}

// Callers depend on the difference: a missing file is an empty start for a write and a success for
// a delete, while a refused one stops both, so Save never replaces content that could not be read.
enum class LoadResult { kLoaded, kMissing, kRefused };

// Reads the file: missing (or not a regular file), refused (unreadable or too large), or
// loaded.
LoadResult Load(const std::u16string& path, Document* doc) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer; with it the open returns and the
  // S_ISREG test below turns the FIFO away.
  const int fd = ::open(ToFsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? LoadResult::kMissing : LoadResult::kRefused;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return LoadResult::kMissing;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return LoadResult::kRefused;
  }
  std::string bytes;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return LoadResult::kRefused;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // Checked again while reading, because the file can grow after fstat or report a size smaller
    // than what it delivers. Exactly 65536 bytes still pass.
    if (bytes.size() > kMaxFileBytes) {
      ::close(fd);
      return LoadResult::kRefused;
    }
  }
  ::close(fd);

  // Bytes per character: two only after the mark FF FE, otherwise one. UTF-8 can be scanned
  // bytewise because the bytes of CR and LF never occur inside a multi-byte character.
  const size_t unit = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                              static_cast<unsigned char>(bytes[1]) == 0xFE
                          ? 2
                          : 1;
  // The three-byte comparison below clamps to the file's length, so an empty or very short file
  // simply does not match and stays ANSI.
  if (unit == 2) {
    doc->encoding = Encoding::kUtf16;
    doc->prefix = bytes.substr(0, 2);
  } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    doc->encoding = Encoding::kUtf8Bom;
    doc->prefix = bytes.substr(0, 3);
  }
  // Takes a byte offset, not a character index. For UTF-16 it also reads the byte at i + 1, which
  // is why the scan stops at `end`, a whole number of units after the prefix.
  auto at = [&](size_t i) -> char16_t {
    if (unit == 1) return static_cast<unsigned char>(bytes[i]);
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  };
  bool saw_crlf = false, saw_lf = false;
  size_t start = doc->prefix.size();
  // Rounds down to whole characters: a UTF-16 file of 9 bytes has 7 after its mark, 7 % 2 is 1, so
  // `end` is 8 and one byte is left over. With one-byte units `end` is the file size.
  const size_t end = bytes.size() - (bytes.size() - doc->prefix.size()) % unit;
  // For "a=1\r\nb=2" the first pass finds nl = 4, content_end = 3 and line_end = 5; the second
  // finds no line feed and takes "b=2" up to the end. A file that ends in a line feed gets no
  // extra empty line.
  while (start < end) {
    size_t nl = start;
    while (nl < end && at(nl) != u'\n') nl += unit;
    const bool has_nl = nl < end;
    size_t content_end = nl;
    // A CR is cut from the text even on a last line without a line feed, but only a full CR LF
    // counts towards the file's style. The first test keeps an empty line from looking at the
    // character before it.
    if (content_end > start && at(content_end - unit) == u'\r') {
      content_end -= unit;
      if (has_nl) saw_crlf = true;
    } else if (has_nl) {
      saw_lf = true;
    }
    const std::string content = bytes.substr(start, content_end - start);
    Line l;
    if (unit == 2) {
      for (size_t i = 0; i + 1 < content.size(); i += 2)
        l.text += static_cast<char16_t>(static_cast<unsigned char>(content[i]) |
                                        (static_cast<unsigned char>(content[i + 1]) << 8));
    } else {
      l.text = doc->encoding == Encoding::kUtf8Bom ? wstr::Utf8ToWide(content) : wstr::AnsiToWide(content);
    }
    const size_t line_end = has_nl ? nl + unit : end;
    // The slices meet without gaps, so prefix plus all `bytes` gives back the file exactly.
    l.bytes = bytes.substr(start, line_end - start);
    doc->lines.push_back(std::move(l));
    start = line_end;
  }
  if (end < bytes.size()) {
    // An odd last byte of a UTF-16 file stays where it was.
    if (doc->lines.empty()) doc->lines.push_back(Line{});
    doc->lines.back().bytes += bytes.substr(end);
  }
  // A file with both kinds of line end, or with none, keeps the CR LF default for new lines.
  if (saw_lf && !saw_crlf) doc->eol = "\n";
  return LoadResult::kLoaded;
}

// The file creation mask of this process, read without changing it.
mode_t CurrentUmask() {
  // umask(2) can only report the mask by setting a new one, which other threads creating files in
  // that moment would feel.
  std::ifstream status("/proc/self/status");
  std::string line;
  // The number starts after the six characters of "Umask:"; strtoul skips the tab and reads octal,
  // so "0022" gives 022. Without such a line the usual 022 is assumed.
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

// write may accept only part of the data, so the loop goes on from `done`. A result of zero counts
// as failure, which keeps the loop from spinning without progress.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Why a symbolic link may not be written through, or null when it may: the link, every
// further link it passes on its way and the file it ends at belong to this user, and the
// folder of each of those links belongs to this user (or to root) and no one else may
// write in it, so no one else can have planted or swapped any of them.
const char* UnsafeLink(const std::filesystem::path& link) {
  const uid_t me = ::getuid();
  std::filesystem::path at = link;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return "a symbolic link to nothing";
    if (!S_ISLNK(st.st_mode)) return st.st_uid == me ? nullptr : "a symbolic link to a file of another user";
    if (st.st_uid != me) return "a symbolic link of another user";
    std::filesystem::path dir = at.parent_path();
    if (dir.empty()) dir = ".";
    if (::stat(dir.c_str(), &st) != 0 || (st.st_uid != me && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
      return "a symbolic link in a folder others can write";
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return "a symbolic link to nothing";
    at = next.is_absolute() ? next : dir / next;
  }
  return "a symbolic link to nothing";
}

// Replaces the file with the document: a new file made with mkstemp beside the real
// target (a symbolic link is kept and its target rewritten), given the old file's mode,
// written and synced, then renamed over the target. Any failure leaves the old file.
bool Save(const std::u16string& path, const Document& doc) {
  std::string bytes = doc.prefix;
  for (const auto& l : doc.lines) bytes += l.bytes;

  std::filesystem::path target = ToFsPath(path);
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    if (const char* why = UnsafeLink(target)) {
      std::fprintf(stderr, "%s: not written: %s\n", target.c_str(), why);
      return false;
    }
    target = std::filesystem::canonical(target, ec);
    if (ec) return false;
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// A section header's name, or nothing for any other line.
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
  // The closing bracket is optional and text after it is ignored: "[ Main" and "[Main] x" both
  // give "Main". "[]" gives an empty name, which still counts as a header and ends the section
  // before it.
  std::u16string_view t = Trim(line);
  if (t.empty() || t.front() != u'[') return std::nullopt;
  t.remove_prefix(1);
  size_t close = t.find(u']');
  if (close != std::u16string_view::npos) t = t.substr(0, close);
  return Trim(t);
}

bool IsComment(std::u16string_view line) {
  std::u16string_view t = Trim(line);
  return !t.empty() && t.front() == u';';
}

// Splits "key = value"; false for lines that are not entries.
bool SplitEntry(std::u16string_view line, std::u16string_view* key, std::u16string_view* value) {
  // Headers are ruled out first, because "[a=b]" would otherwise pass as an entry.
  if (IsComment(line) || SectionName(line)) return false;
  // The first '=' divides, so "path=a=b" has the value "a=b". A ';' further along is part of the
  // value, and "=5" is no entry because its key is empty.
  size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return !key->empty();
}

// Line range [begin, end) of the first section named `section` (begin is the header).
bool FindSection(const Document& doc, std::u16string_view section, size_t* begin, size_t* end) {
  // The range runs to the next header or the end of the file, so comments and blank lines before
  // the next header belong to this section. A later section of the same name is not reached. The
  // outputs are set only on success.
  std::u16string_view want = Trim(section);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    auto name = SectionName(doc.lines[i].text);
    if (!name || !wstr::EqualsNoCase(*name, want)) continue;
    size_t j = i + 1;
    while (j < doc.lines.size() && !SectionName(doc.lines[j].text)) ++j;
    *begin = i;
    *end = j;
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::u16string> ReadString(const std::u16string& path, std::u16string_view section,
                                         std::u16string_view key) {
  Document doc;
  if (Load(path, &doc) != LoadResult::kLoaded) return std::nullopt;
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) return std::nullopt;
  std::u16string_view want = Trim(key);
  for (size_t i = b + 1; i < e; ++i) {
    std::u16string_view k, v;
    if (!SplitEntry(doc.lines[i].text, &k, &v) || !wstr::EqualsNoCase(k, want)) continue;
    // One matching outer pair is removed, so '"x"' in single quotes keeps its double ones. The
    // size test leaves a lone quote character as it is.
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\'')) v = v.substr(1, v.size() - 2);
    // Copied because `v` points into `doc`, which ends with this function.
    return std::u16string(v);
  }
  return std::nullopt;
}

bool WriteString(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value) {
  Document doc;
  if (Load(path, &doc) == LoadResult::kRefused) return false;  // a missing file is created
  std::u16string entry = std::u16string(Trim(key)) + u"=" + std::u16string(value);
  // A last line without a line end gets one before anything is added after it.
  auto endLastLine = [&] {
    if (doc.lines.empty()) return;
    Line& last = doc.lines.back();
    // The explicit length is needed: built from the literal alone, the string would stop at the
    // zero byte and lose the second half of the UTF-16 line feed.
    const std::string nl = doc.encoding == Encoding::kUtf16 ? std::string("\n\0", 2) : std::string("\n");
    if (last.bytes.size() < nl.size() || last.bytes.compare(last.bytes.size() - nl.size(), nl.size(), nl) != 0)
      last.bytes += doc.encoding == Encoding::kUtf16 ? EncodeUtf16(wstr::Utf8ToWide(doc.eol)) : doc.eol;
  };
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) {
    // Must come before the new header is added, since it looks at whatever line is last; otherwise
    // "b=2" without a line end would run into "[New]".
    endLastLine();
    doc.lines.push_back(MakeLine(doc, u"[" + std::u16string(Trim(section)) + u"]"));
    doc.lines.push_back(MakeLine(doc, std::move(entry)));
    return Save(path, doc);
  }
  std::u16string_view want = Trim(key);
  for (size_t i = b + 1; i < e; ++i) {
    std::u16string_view k, v;
    if (SplitEntry(doc.lines[i].text, &k, &v) && wstr::EqualsNoCase(k, want)) {
      // The line keeps its own line end (or none, as the file's last line).
      Line& l = doc.lines[i];
      const std::string nl = doc.encoding == Encoding::kUtf16 ? std::string("\n\0", 2) : std::string("\n");
      const std::string crnl = doc.encoding == Encoding::kUtf16 ? std::string("\r\0\n\0", 4) : std::string("\r\n");
      // CR LF is tested before LF because a CR LF line also ends in LF, and the wrong order would
      // drop its CR.
      std::string ending;
      if (l.bytes.size() >= crnl.size() && l.bytes.compare(l.bytes.size() - crnl.size(), crnl.size(), crnl) == 0)
        ending = crnl;
      else if (l.bytes.size() >= nl.size() && l.bytes.compare(l.bytes.size() - nl.size(), nl.size(), nl) == 0)
        ending = nl;
      l.bytes = Encode(doc, entry) + ending;
      l.text = std::move(entry);
      return Save(path, doc);
    }
  }
  // With the header at 2, a key at 3, blank lines at 4 and 5 and e = 6, `at` falls to 4, so the
  // entry joins the keys and the blank lines still separate the sections. The bound b + 1 keeps it
  // below the header.
  size_t at = e;
  while (at > b + 1 && Trim(doc.lines[at - 1].text).empty()) --at;  // before trailing blank lines
  if (at == doc.lines.size()) endLastLine();
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), MakeLine(doc, std::move(entry)));
  return Save(path, doc);
}

bool DeleteKey(const std::u16string& path, std::u16string_view section, std::u16string_view key) {
  Document doc;
  const LoadResult r = Load(path, &doc);
  // A missing file already lacks the key, so that is success; a refused one is a failure.
  if (r != LoadResult::kLoaded) return r == LoadResult::kMissing;
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) return true;
  std::u16string_view want = Trim(key);
  bool changed = false;
  // Goes backwards so that an erase shifts only lines already visited. With b = 2 and e = 5 the
  // body sees 4, then 3, and never the header.
  for (size_t i = e; i-- > b + 1;) {
    std::u16string_view k, v;
    if (SplitEntry(doc.lines[i].text, &k, &v) && wstr::EqualsNoCase(k, want)) {
      doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
    }
  }
  // Without a match the file is not rewritten at all.
  return !changed || Save(path, doc);
}

bool DeleteSection(const std::u16string& path, std::u16string_view section) {
  Document doc;
  const LoadResult r = Load(path, &doc);
  if (r != LoadResult::kLoaded) return r == LoadResult::kMissing;
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) return true;
  // Takes the header at b and everything up to, but not including, the next header, comments and
  // blank lines as well.
  doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(b),
                  doc.lines.begin() + static_cast<std::ptrdiff_t>(e));
  return Save(path, doc);
}

std::int32_t ParseProfileInt(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  int base = 10;
  // A prefix needs a character after the zero, so "0" alone is decimal. "-0x1F" gives -31: the
  // sign is taken first and applied at the end.
  if (i + 1 < s.size() && s[i] == u'0') {
    char16_t p = s[i + 1];
    if (p == u'x' || p == u'X') base = 16;
    else if (p == u'o' || p == u'O') base = 8;
    else if (p == u'b' || p == u'B') base = 2;
    if (base != 10) i += 2;
  }
  std::uint32_t v = 0;  // wraps like the 32-bit conversion it stands for
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    // Letters are turned into digits in every base and rejected here: "12ab" stops at 12, and
    // "0b12" stops at 1.
    if (d >= base) break;
    v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  }
  // Negating in unsigned arithmetic has no overflow, so "-2147483648" reaches the smallest 32-bit
  // value.
  if (negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

}  // namespace ini

std::uint32_t GetPrivateProfileIntW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                    std::int32_t nDefault, const char16_t* lpFileName) {
  if (!lpAppName || !lpKeyName || !lpFileName) return static_cast<std::uint32_t>(nDefault);
  auto v = ini::ReadString(lpFileName, lpAppName, lpKeyName);
  // "key=" and, since the quotes are already gone, "key=\"\"" both give the default. A negative
  // result comes back as its bit pattern: -1 is returned as 4294967295.
  if (!v || v->empty()) return static_cast<std::uint32_t>(nDefault);
  return static_cast<std::uint32_t>(ini::ParseProfileInt(*v));
}

std::uint32_t GetPrivateProfileStringW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                       const char16_t* lpDefault, char16_t* lpReturnedString,
                                       std::uint32_t nSize, const char16_t* lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::u16string value = lpDefault ? std::u16string(lpDefault) : std::u16string();
  if (lpAppName && lpKeyName && lpFileName) {
    // A key that is present but empty replaces the default with an empty string, unlike in the
    // integer call.
    if (auto v = ini::ReadString(lpFileName, lpAppName, lpKeyName)) value = *v;
  }
  size_t n = wstr::Copy(lpReturnedString, nSize, value);
  // The count from Copy includes the terminator; the test for zero keeps the subtraction from
  // wrapping to a huge number.
  return static_cast<std::uint32_t>(n == 0 ? 0 : n - 1);
}

std::int32_t WritePrivateProfileStringW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                        const char16_t* lpString, const char16_t* lpFileName) {
  if (!lpAppName || !lpFileName) return 0;
  // The key is tested before the string, so when both are null the whole section goes.
  if (!lpKeyName) return ini::DeleteSection(lpFileName, lpAppName) ? 1 : 0;
  if (!lpString) return ini::DeleteKey(lpFileName, lpAppName, lpKeyName) ? 1 : 0;
  return ini::WriteString(lpFileName, lpAppName, lpKeyName, lpString) ? 1 : 0;
}
