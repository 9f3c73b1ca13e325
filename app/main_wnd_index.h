// How the main window's dispatch reads a sender: its name against a row, and its index
// from its user data, checked against the index family of the row.
#pragma once

#include <string_view>

#include "toolkit/control.h"

namespace mainwnd {

enum class Match {
  kPrefix,      // the name begins with the text (letter case counts)
  kName,        // the whole name equals the text
  kNameNoCase,  // equal without regard to letter case
};

enum class Family {
  kNone,     // a single control: no index
  kBand,     // 0..30
  kChannel,  // 0..5
  kSpeaker,  // speaker codes 1..24
};

bool Matches(Match match, std::u16string_view name, std::u16string_view text);
// Whether `i` is an index of the family (always true for kNone).
bool InFamily(Family family, int i);
// The sender's user data read as the runtime's _wtoi reads it (wstr::LeadingInt); 0 for
// no sender.
int UserIndex(const DuiLib::CControlUI* sender);
// "eq_freq_", "eq_q_" or "eq_gain_".
bool IsBandEdit(std::u16string_view name);

// Whether a device-interface name of an arrival or removal notice names the processor:
// it holds "HID" and the processor's vendor and product ids in hexadecimal (letter case
// counts), as in "\\?\HID#VID_0483&PID_5750#...".
bool IsProcessorInterface(std::u16string_view name);

}  // namespace mainwnd
