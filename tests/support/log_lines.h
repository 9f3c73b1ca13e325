// Reading the program's log file in tests.
#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// UTF-16LE bytes as text (an odd last byte is left out).
inline std::u16string FromUtf16le(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return text;
}

// The whole text of a log file (UTF-16LE); empty when there is none.
inline std::u16string LogText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return FromUtf16le(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// The lines of a log file (LF line ends); a last line without its LF is left out, as it
// is still being written.
inline std::vector<std::u16string> LogLines(const std::string& path) {
  const std::u16string text = LogText(path);
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t p; (p = text.find(u'\n', start)) != std::u16string::npos; start = p + 1)
    lines.push_back(text.substr(start, p - start));
  return lines;
}

}  // namespace testsupport
