// Private-profile (INI) files with the semantics of the Windows profile calls:
// section and key names compared without regard to ASCII case, blanks around names and
// values ignored, the first matching section and key win, a value in matching quotes is
// read without them, a missing file or section is created by a write. Files are read as
// the ANSI code page (or UTF-16LE when they start with its byte-order mark, which a write
// then keeps); new files are written in ANSI with CR LF line ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

// The value of `key` in `section`, or nothing when the file, section or key is missing.
std::optional<std::u16string> ReadString(const std::u16string& path, std::u16string_view section,
                                         std::u16string_view key);

// Sets `key` in `section` to `value` (replacing the first occurrence in place, else
// appending the key to the section, else appending the section). Every other byte of the
// file stays as it was. The file is replaced through a temporary file made with mkstemp
// beside the real target (a symbolic link stays, the mode is kept), so a failed write
// leaves the old file and returns false. A symbolic link is written through only when it,
// any further link it passes and its target belong to this user and each link's folder is
// this user's (or root's) and not writable by others; otherwise the write is refused with
// a line on standard error. Files
// beyond 64 KiB are neither read nor written.
bool WriteString(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value);
// Removes every occurrence of `key` from the first matching section.
bool DeleteKey(const std::u16string& path, std::u16string_view section, std::u16string_view key);
// Removes the first matching section with its keys.
bool DeleteSection(const std::u16string& path, std::u16string_view section);

// Integer conversion of a profile value: leading blanks, an optional sign, then decimal
// digits, or "0x"/"0o"/"0b" followed by digits of that base; stops at the first other
// character; a value without digits gives 0.
std::int32_t ParseProfileInt(std::u16string_view value);

}  // namespace ini

// The Windows-shaped calls. A missing or empty value gives `nDefault`; any other value
// gives its integer conversion (so "abc" gives 0).
std::uint32_t GetPrivateProfileIntW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                    std::int32_t nDefault, const char16_t* lpFileName);
// Copies the value (or lpDefault when missing) into lpReturnedString[nSize], cut so that it
// ends in a terminator; returns the units copied without the terminator.
std::uint32_t GetPrivateProfileStringW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                       const char16_t* lpDefault, char16_t* lpReturnedString,
                                       std::uint32_t nSize, const char16_t* lpFileName);
// A null lpString deletes the key, a null lpKeyName deletes the section. Returns nonzero
// on success.
std::int32_t WritePrivateProfileStringW(const char16_t* lpAppName, const char16_t* lpKeyName,
                                        const char16_t* lpString, const char16_t* lpFileName);
