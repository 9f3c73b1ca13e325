// Wide (UTF-16) strings and the conversions the program needs: UTF-8 for the terminal
// and Qt, and the ANSI code page (CP936/GBK) for scene names, narrow log lines and
// file names. Wide characters are char16_t: wchar_t is 32-bit on Linux.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

using WCHAR = char16_t;

namespace wstr {

std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// File names from the system are bytes, mostly UTF-8 but not always. PathToWide decodes
// the valid UTF-8 and keeps every other byte b as the lone unit U+DC00 + b; WideToPath
// gives those units back as the very bytes, so a path makes the round trip through wide
// strings byte for byte. For display, WideToUtf8 shows such a unit as U+FFFD.
std::u16string PathToWide(std::string_view native);
std::string WideToPath(std::u16string_view wide);

// CP936 conversions. Bytes that are not valid CP936 become U+FFFD; characters that
// CP936 cannot hold become '?'.
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);

// Length of the longest prefix of `ansi` (at most `max_bytes`) that ends on a character
// boundary, so a double-byte character is never cut in two.
size_t AnsiCutLength(std::string_view ansi, size_t max_bytes);

// Length of the longest prefix of `wide` (at most `max_units`) that does not end in the
// first half of a surrogate pair.
size_t WideCutLength(std::u16string_view wide, size_t max_units);

// Zero-terminated helpers for fixed-size unit arrays.
size_t Len(const char16_t* s);
size_t Len(const char16_t* s, size_t max_units);
// Copies src into dst[capacity], cutting it so that it always ends with a terminator.
// Returns the units written, terminator included (0 when capacity is 0).
size_t Copy(char16_t* dst, size_t capacity, std::u16string_view src);
int Compare(std::u16string_view a, std::u16string_view b);
// Case-insensitive comparison for ASCII letters (what the program compares: names, keys).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
std::u16string ToLowerAscii(std::u16string_view s);

// The leading decimal integer of a text, read the way the runtime's _wtoi reads it:
// leading white space, an optional sign, then digits up to the first other character;
// 0 when there are no digits. A value beyond the 32-bit range saturates at its limits.
int LeadingInt(std::u16string_view text);

// Copies a fixed array of units into a string, stopping at the first terminator.
template <size_t N>
std::u16string FromArray(const char16_t (&a)[N]) {
  return std::u16string(a, Len(a, N));
}

}  // namespace wstr
