/*
 * Turns a sender's name and user data into something the dispatch can compare and range-check, and
 * recognises the processor's device interface by its name. Nothing here changes a control.
 */
#include "app/main_wnd_index.h"

#include <cstdio>
#include <string>

#include "app/main_wnd_focus.h"
#include "device/protocol.h"
#include "platform/wstr.h"

namespace mainwnd {

// A name shorter than the prefix compares unequal, since substr stops at its end; an empty prefix
// matches every name.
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

// Index 0, which UserIndex also gives for a null sender, passes as a band or channel but not as a
// speaker code.
bool InFamily(Family family, int i) {
  switch (family) {
    case Family::kNone:
      return true;
    case Family::kBand:
      return i >= 0 && i < kBandCount;
    case Family::kChannel:
      return i >= 0 && i < kChannelCount;
    case Family::kSpeaker:
      return i >= 1 && i <= 24;
  }
  return false;
}

int UserIndex(const DuiLib::CControlUI* sender) { return sender ? wstr::LeadingInt(sender->GetUserData()) : 0; }

bool IsBandEdit(std::u16string_view name) {
  return Matches(Match::kPrefix, name, u"eq_freq_") || Matches(Match::kPrefix, name, u"eq_q_") ||
         Matches(Match::kPrefix, name, u"eq_gain_");
}

bool IsProcessorInterface(std::u16string_view name) {
  auto hex = [](unsigned id) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", id);
    return wstr::Utf8ToWide(text);
  };
  // Formatted once, on the first call, as upper-case digits padded to four: 0x483 becomes "0483".
  static const std::u16string vendor = hex(zdev::kVendorId), product = hex(zdev::kProductId);
  return name.find(u"HID") != std::u16string_view::npos && name.find(product) != std::u16string_view::npos &&
         name.find(vendor) != std::u16string_view::npos;
}

}  // namespace mainwnd
