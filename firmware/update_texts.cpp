#include "firmware/update_texts.h"

#include <vector>

#include "app/shell/language_texts.h"
#include "platform/format.h"

namespace fw {

std::u16string LanguageText(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

std::u16string FormatIntText(const char16_t* key, std::initializer_list<int> values) {
  const std::u16string text = LanguageText(key);
  const std::string conversions = fmt16::Conversions(text);
  // With two values given, a text whose conversions are "dd" or "d" is formatted; "ddd" or "ds"
  // comes back raw.
  if (conversions.size() > values.size() || conversions.find_first_not_of('d') != std::string::npos) return text;
  std::vector<fmt16::Arg> args;
  for (int v : values) args.emplace_back(v);
  return fmt16::FormatWide(text, args);
}

}  // namespace fw
