/*
 * Reads integers out of edit texts and control names under two different policies. Edit text is
 * taken leniently: whatever follows the number is ignored and a value out of range is held at the
 * limit. Indices in names are taken strictly: a missing or too large number fails the whole read.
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
    // Testing after each digit keeps v within int before the next multiplication, so the long long
    // cannot overflow.
    if (v > INT_MAX) return false;
    ++i;
  }
  if (i == *pos) return false;
  *pos = i;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int LeadingInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  while (i < text.size() && IsDigit(text[i])) {
    // Digits stop counting once v has passed INT_MAX + 1, so a text of any length cannot overflow
    // v. The extra 1 is room for INT_MIN: "-2147483648" is read exactly, and "-2147483649" is held
    // at INT_MIN below.
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (text[i] - u'0');
    ++i;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Both results are written together at the end, so a failure leaves *first and *second unchanged.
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
