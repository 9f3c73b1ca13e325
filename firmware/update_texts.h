// Language texts that the update windows use as formats. A text from the skin's tables
// is used as a format only when its conversions are all "%d" and no more than the values
// given; any other text is shown as it stands.
#pragma once

#include <initializer_list>
#include <string>

namespace fw {

std::u16string LanguageText(const char16_t* key);
std::u16string FormatIntText(const char16_t* key, std::initializer_list<int> values);

}  // namespace fw
