// Language texts that the update windows use as formats. A text from the skin's tables
// is used as a format only when its conversions are all "%d" and no more than the values
// given; any other text is shown as it stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace fw {

// Colours of the update windows' status line (ARGB): progress and outcomes in the accent,
// failures in the warning red.
constexpr std::uint32_t kStatusColor = 0xFF19B3C7;
constexpr std::uint32_t kFailureColor = 0xFFE5484D;

std::u16string LanguageText(const char16_t* key);
std::u16string FormatIntText(const char16_t* key, std::initializer_list<int> values);

}  // namespace fw
