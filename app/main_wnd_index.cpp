/*
 * Answers two questions about a sender for a dispatch row: does its name match, and does the
 * number in its user data lie within the row's index family.
 */
#include "app/main_wnd_index.h"

#include <climits>

#include "app/main_wnd_focus.h"
#include "platform/wstr.h"

namespace mainwnd {

bool Matches(Match match, std::u16string_view name, std::u16string_view text) {
  switch (match) {
    case Match::kPrefix:
      return name.substr(0, text.size()) == text;
    case Match::kName:
      return name == text;
    case Match::kNameNoCase:
      return wstr::EqualsNoCase(name, text);
  }
  return false;
}

bool InFamily(Family family, int i) {
  switch (family) {
    case Family::kNone:
      return true;
    case Family::kBand:
      return i >= 0 && i < kBandCount;
    case Family::kChannel:
      return i >= 0 && i < kChannelCount;
    case Family::kSpeaker:
      // Starts at 1, so the 0 that WToI gives for text without digits is no speaker, though it is
      // a valid band and channel.
      return i >= 1 && i <= 24;
  }
  return false;
}

int WToI(std::u16string_view text) {
  std::size_t p = 0;
  auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  while (p < text.size() && space(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == u'+' || text[p] == u'-')) negative = text[p++] == u'-';
  long long v = 0;
  for (; p < text.size() && text[p] >= u'0' && text[p] <= u'9'; ++p) {
    v = v * 10 + (text[p] - u'0');
    // Clamping after each digit keeps a long number from overflowing v. The limit is one above
    // INT_MAX so that "-2147483648" still reaches INT_MIN, while "2147483648" ends as INT_MAX.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int UserIndex(const DuiLib::CControlUI* sender) { return sender ? WToI(sender->GetUserData()) : 0; }

bool IsBandEdit(std::u16string_view name) {
  return Matches(Match::kPrefix, name, u"eq_freq_") || Matches(Match::kPrefix, name, u"eq_q_") ||
         Matches(Match::kPrefix, name, u"eq_gain_");
}

}  // namespace mainwnd
