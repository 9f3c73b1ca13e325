#include "platform/ini.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/wstr.h"

namespace ini {
namespace {

struct Document {
  std::vector<std::u16string> lines;
  bool utf16 = false;
  std::u16string eol = u"\r\n";
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string ToFsPath(const std::u16string& p) { return wstr::WideToUtf8(p); }

// Reads the file; false when it does not exist or cannot be read.
bool Load(const std::u16string& path, Document* doc) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ToFsPath(path), ec)) return false;
  std::ifstream in(ToFsPath(path), std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    doc->utf16 = true;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
  } else {
    text = wstr::AnsiToWide(bytes);
  }
  bool saw_crlf = false, saw_lf = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find(u'\n', start);
    size_t end = nl == std::u16string::npos ? text.size() : nl;
    size_t content_end = end;
    if (content_end > start && text[content_end - 1] == u'\r') {
      --content_end;
      if (nl != std::u16string::npos) saw_crlf = true;
    } else if (nl != std::u16string::npos) {
      saw_lf = true;
    }
    doc->lines.emplace_back(text.substr(start, content_end - start));
    if (nl == std::u16string::npos) break;
    start = nl + 1;
  }
  if (saw_lf && !saw_crlf) doc->eol = u"\n";
  return true;
}

bool Save(const std::u16string& path, const Document& doc) {
  std::u16string text;
  for (const auto& l : doc.lines) {
    text += l;
    text += doc.eol;
  }
  std::string bytes;
  if (doc.utf16) {
    bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else {
    bytes = wstr::WideToAnsi(text);
  }
  const std::string target = ToFsPath(path);
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// A section header's name, or nothing for any other line.
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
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
  if (IsComment(line) || SectionName(line)) return false;
  size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return !key->empty();
}

// Line range [begin, end) of the first section named `section` (begin is the header).
bool FindSection(const Document& doc, std::u16string_view section, size_t* begin, size_t* end) {
  std::u16string_view want = Trim(section);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    auto name = SectionName(doc.lines[i]);
    if (!name || !wstr::EqualsNoCase(*name, want)) continue;
    size_t j = i + 1;
    while (j < doc.lines.size() && !SectionName(doc.lines[j])) ++j;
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
  if (!Load(path, &doc)) return std::nullopt;
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) return std::nullopt;
  std::u16string_view want = Trim(key);
  for (size_t i = b + 1; i < e; ++i) {
    std::u16string_view k, v;
    if (!SplitEntry(doc.lines[i], &k, &v) || !wstr::EqualsNoCase(k, want)) continue;
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\'')) v = v.substr(1, v.size() - 2);
    return std::u16string(v);
  }
  return std::nullopt;
}

bool WriteString(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value) {
  Document doc;
  Load(path, &doc);  // a missing file is created
  const std::u16string entry = std::u16string(Trim(key)) + u"=" + std::u16string(value);
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) {
    doc.lines.push_back(u"[" + std::u16string(Trim(section)) + u"]");
    doc.lines.push_back(entry);
    return Save(path, doc);
  }
  std::u16string_view want = Trim(key);
  for (size_t i = b + 1; i < e; ++i) {
    std::u16string_view k, v;
    if (SplitEntry(doc.lines[i], &k, &v) && wstr::EqualsNoCase(k, want)) {
      doc.lines[i] = entry;
      return Save(path, doc);
    }
  }
  size_t at = e;
  while (at > b + 1 && Trim(doc.lines[at - 1]).empty()) --at;  // before trailing blank lines
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return Save(path, doc);
}

bool DeleteKey(const std::u16string& path, std::u16string_view section, std::u16string_view key) {
  Document doc;
  if (!Load(path, &doc)) return true;
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) return true;
  std::u16string_view want = Trim(key);
  bool changed = false;
  for (size_t i = e; i-- > b + 1;) {
    std::u16string_view k, v;
    if (SplitEntry(doc.lines[i], &k, &v) && wstr::EqualsNoCase(k, want)) {
      doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
    }
  }
  return !changed || Save(path, doc);
}

bool DeleteSection(const std::u16string& path, std::u16string_view section) {
  Document doc;
  if (!Load(path, &doc)) return true;
  size_t b, e;
  if (!FindSection(doc, section, &b, &e)) return true;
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
    if (d >= base) break;
    v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  }
  if (negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

}  // namespace ini

std::uint32_t GetPrivateProfileIntW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                    std::int32_t nDefault, const char16_t* lpFileName) {
  if (!lpAppName || !lpKeyName || !lpFileName) return static_cast<std::uint32_t>(nDefault);
  auto v = ini::ReadString(lpFileName, lpAppName, lpKeyName);
  if (!v || v->empty()) return static_cast<std::uint32_t>(nDefault);
  return static_cast<std::uint32_t>(ini::ParseProfileInt(*v));
}

std::uint32_t GetPrivateProfileStringW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                       const char16_t* lpDefault, char16_t* lpReturnedString,
                                       std::uint32_t nSize, const char16_t* lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::u16string value = lpDefault ? std::u16string(lpDefault) : std::u16string();
  if (lpAppName && lpKeyName && lpFileName) {
    if (auto v = ini::ReadString(lpFileName, lpAppName, lpKeyName)) value = *v;
  }
  size_t n = wstr::Copy(lpReturnedString, nSize, value);
  return static_cast<std::uint32_t>(n == 0 ? 0 : n - 1);
}

std::int32_t WritePrivateProfileStringW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                        const char16_t* lpString, const char16_t* lpFileName) {
  if (!lpAppName || !lpFileName) return 0;
  if (!lpKeyName) return ini::DeleteSection(lpFileName, lpAppName) ? 1 : 0;
  if (!lpString) return ini::DeleteKey(lpFileName, lpAppName, lpKeyName) ? 1 : 0;
  return ini::WriteString(lpFileName, lpAppName, lpKeyName, lpString) ? 1 : 0;
}
