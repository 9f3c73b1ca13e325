/*
 * Tests name prefixes and reads the two numbers in a control name. TwoIndices checks the prefix,
 * then lets ReadIndex move one shared position over each number.
 */
#include "dialogs/value_text.h"

#include <climits>

namespace value_text {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads digits from text[*pos]; false when there are none or the value leaves int.
bool ReadIndex(std::u16string_view text, std::size_t* pos, int* out) {
  std::size_t i = *pos;
  long long v = 0;
  while (i < text.size() && IsDigit(text[i])) {
    v = v * 10 + (text[i] - u'0');
    // Checked after every digit, so v stays far below the limit of long long however many digits
    // follow.
    if (v > INT_MAX) return false;
    ++i;
  }
  if (i == *pos) return false;
  *pos = i;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Both results are written only after the whole parse succeeds; on false the caller's values are
// unchanged.
bool TwoIndices(std::u16string_view name, std::u16string_view prefix, int* first, int* second) {
  if (!StartsWith(name, prefix)) return false;
  std::size_t pos = prefix.size();
  int a = 0, b = 0;
  if (!ReadIndex(name, &pos, &a)) return false;
  if (pos >= name.size() || name[pos] != u'_') return false;
  ++pos;
  if (!ReadIndex(name, &pos, &b)) return false;
  *first = a;
  *second = b;
  return true;
}

}  // namespace value_text
