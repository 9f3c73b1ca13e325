/*
 * Answers questions about speaker positions from two constant tables, one indexed by speaker code
 * and one searched by menu item name. A third structure, the map from code to item name, is filled
 * and cleared at run time and guarded by g_mapLock; the lookups between codes and names depend on
 * it and find nothing while it is empty. Band bits, mirrors and default crossovers come straight
 * from the table and work without the map. The profile's checks at the end combine these lookups
 * with its outputs to decide which positions may be held together or linked.
 */
#include "core/speaker_positions.h"

#include <map>
#include <mutex>

#include "core/dsp_profile.h"

namespace {

// The row's index is its speaker code, so the order of kSpeakers must not change and mirror values
// refer to row numbers. Mirrors are kept in pairs: row 1 names 7 and row 7 names 1. The subwoofer
// rows use bandBits to settle which may coexist: 22 and 23 have 4 and 2, which do not overlap,
// while 24 has 7 and clashes with both.
struct SpeakerRow {
  const char16_t* item;
  std::int32_t bandBits;
  SpeakerCode mirror;
  std::int32_t hpFs, hpOrder, lpFs, lpOrder, type;  // default crossover
};

// Type 3 is Bessel, type 1 Butterworth; an order of 0 means that filter is off.
constexpr SpeakerRow kSpeakers[kSpeakerMaxCode + 1] = {
    {u"output_item_empty", 0, 0, 20, 0, 20000, 0, 3},
    {u"output_menu_front_left_high_freq", 4, 7, 3400, 2, 20000, 0, 3},
    {u"output_menu_front_left_mid_freq", 2, 8, 600, 2, 1900, 2, 3},
    {u"output_menu_front_left_low_freq", 1, 9, 70, 3, 320, 2, 3},
    {u"output_menu_front_left_mid_high_freq", 6, 10, 600, 2, 20000, 0, 3},
    {u"output_menu_front_left_mid_low_freq", 3, 11, 70, 2, 1900, 2, 3},
    {u"output_menu_front_left_all_freq", 7, 12, 20, 0, 20000, 0, 3},
    {u"output_menu_front_right_high_freq", 4, 1, 3400, 2, 20000, 0, 3},
    {u"output_menu_front_right_mid_freq", 2, 2, 600, 2, 1900, 2, 3},
    {u"output_menu_front_right_low_freq", 1, 3, 70, 3, 320, 2, 3},
    {u"output_menu_front_right_mid_high_freq", 6, 4, 600, 2, 20000, 0, 3},
    {u"output_menu_front_right_mid_low_freq", 3, 5, 70, 2, 1900, 2, 3},
    {u"output_menu_front_right_all_freq", 7, 6, 20, 0, 20000, 0, 3},
    {u"output_menu_rear_left_high_freq", 4, 16, 3400, 2, 20000, 0, 3},
    {u"output_menu_rear_left_low_freq", 1, 17, 70, 3, 320, 2, 3},
    {u"output_menu_rear_left_all_freq", 7, 18, 20, 0, 20000, 0, 3},
    {u"output_menu_rear_right_high_freq", 4, 13, 3400, 2, 20000, 0, 3},
    {u"output_menu_rear_right_low_freq", 1, 14, 70, 3, 320, 2, 3},
    {u"output_menu_rear_right_all_freq", 7, 15, 20, 0, 20000, 0, 3},
    {u"output_menu_center_high_freq", 4, 0, 3400, 2, 20000, 0, 3},
    {u"output_menu_center_low_freq", 1, 0, 70, 3, 320, 2, 3},
    {u"output_menu_center_all_freq", 7, 0, 20, 0, 20000, 0, 3},
    {u"output_menu_subwoof_left", 4, 23, 30, 4, 50, 2, 1},
    {u"output_menu_subwoof_right", 2, 22, 30, 4, 50, 2, 1},
    {u"output_menu_subwoof_low", 7, 0, 30, 4, 50, 2, 1},
};

// Rows are found by name, so unlike kSpeakers their order carries no code. Each item named in
// kSpeakers needs a row here, or its output button has no text.
struct ItemRow {
  const char16_t* item;
  const char16_t* shortKey;
  const char16_t* fullKey;
};

// The items of the output menu, ending with a row of empty strings. An empty full key
// marks a submenu title.
constexpr ItemRow kItems[] = {
    {u"output_menu_front", u"${front}", u""},
    {u"output_menu_front_left", u"${left}", u""},
    {u"output_menu_front_left_high_freq", u"${tweeter}", u"${front_left_tweeter}"},
    {u"output_menu_front_left_mid_freq", u"${midrange}", u"${front_left_midrange}"},
    {u"output_menu_front_left_low_freq", u"${woofer}", u"${front_left_woofer}"},
    {u"output_menu_front_left_mid_high_freq", u"${midrange_tweeter}", u"${front_left_mid_twee}"},
    {u"output_menu_front_left_mid_low_freq", u"${midrange_woofer}", u"${front_left_mid_woof}"},
    {u"output_menu_front_left_all_freq", u"${full}", u"${front_left_full}"},
    {u"output_menu_front_right", u"${right}", u""},
    {u"output_menu_front_right_high_freq", u"${tweeter}", u"${front_right_tweeter}"},
    {u"output_menu_front_right_mid_freq", u"${midrange}", u"${front_right_midrange}"},
    {u"output_menu_front_right_low_freq", u"${woofer}", u"${front_right_woofer}"},
    {u"output_menu_front_right_mid_high_freq", u"${midrange_tweeter}", u"${front_right_mid_twee}"},
    {u"output_menu_front_right_mid_low_freq", u"${midrange_woofer}", u"${front_right_mid_woof}"},
    {u"output_menu_front_right_all_freq", u"${full}", u"${front_right_full}"},
    {u"output_menu_rear", u"${rear}", u""},
    {u"output_menu_rear_left", u"${left}", u""},
    {u"output_menu_rear_left_high_freq", u"${tweeter}", u"${rear_left_tweeter}"},
    {u"output_menu_rear_left_low_freq", u"${woofer}", u"${rear_left_woofer}"},
    {u"output_menu_rear_left_all_freq", u"${full}", u"${rear_left_full}"},
    {u"output_menu_rear_right", u"${right}", u""},
    {u"output_menu_rear_right_high_freq", u"${tweeter}", u"${rear_right_tweeter}"},
    {u"output_menu_rear_right_low_freq", u"${woofer}", u"${rear_right_woofer}"},
    {u"output_menu_rear_right_all_freq", u"${full}", u"${rear_right_full}"},
    {u"output_menu_center", u"${center}", u""},
    {u"output_menu_center_high_freq", u"${tweeter}", u"${center_tweeter}"},
    {u"output_menu_center_low_freq", u"${midrange}", u"${center_woofer}"},
    {u"output_menu_center_all_freq", u"${full}", u"${center_full}"},
    {u"output_menu_subwoof", u"${subwoofer}", u""},
    {u"output_menu_subwoof_left", u"${left_subwoofer}", u"${left_subwoofer_freq}"},
    {u"output_menu_subwoof_right", u"${right_subwoofer}", u"${right_subwoofer_freq}"},
    {u"output_menu_subwoof_low", u"${woofer}", u"${subwoofer_freq}"},
    {u"output_item_empty", u"${empty}", u"${empty}"},
    {u"", u"", u""},
};

// Guards each index into kSpeakers, which has rows for 0 to 24 only.
bool ValidCode(SpeakerCode code) { return code >= 0 && code <= kSpeakerMaxCode; }

// The map is filled and cleared by the manager on the UI thread and read from workers
// too, so every access holds the lock.
std::mutex g_mapLock;
std::map<SpeakerCode, const char16_t*>& Map() {
  static std::map<SpeakerCode, const char16_t*> map;
  return map;
}

// Compares the characters of the names, not the pointers. The closing row is the loop's only bound
// and must stay last.
const ItemRow* FindItem(std::u16string_view item) {
  for (const ItemRow* row = kItems; row->item[0] != u'\0'; ++row) {
    if (item == row->item) return row;
  }
  return nullptr;
}

// First and last code of the position group of `code`; codes up to 6 (0 included) fall
// in the first group.
void PositionGroup(SpeakerCode code, SpeakerCode* first, SpeakerCode* last) {
  // Codes above 24 fall in the last group. That does no harm to the clash test, because codes
  // outside the table have no band bits.
  if (code <= 6) {
    *first = 1;
    *last = 6;
  } else if (code <= 12) {
    *first = 7;
    *last = 12;
  } else if (code <= 15) {
    *first = 13;
    *last = 15;
  } else if (code <= 18) {
    *first = 16;
    *last = 18;
  } else if (code <= 21) {
    *first = 19;
    *last = 21;
  } else {
    *first = 22;
    *last = 24;
  }
}

}  // namespace

std::int32_t SpeakerBandBits(SpeakerCode code) {
  return ValidCode(code) ? kSpeakers[code].bandBits : 0;
}

void InitSpeakerCodeMap() {
  std::lock_guard<std::mutex> lock(g_mapLock);
  // emplace leaves an entry that is already there, so filling the map twice changes nothing.
  for (SpeakerCode code = 0; code <= kSpeakerMaxCode; ++code) {
    Map().emplace(code, kSpeakers[code].item);
  }
}

void ClearSpeakerCodeMap() {
  std::lock_guard<std::mutex> lock(g_mapLock);
  Map().clear();
}

// The returned pointer refers to a constant of kSpeakers, so it stays valid after the lock is
// released and even after the map is cleared.
const char16_t* SpeakerCodeToMenuItem(SpeakerCode code) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  const auto it = Map().find(code);
  return it == Map().end() ? nullptr : it->second;
}

// The lock is held only inside the first lookup; the item table is constant and needs none.
const char16_t* SpeakerCodeToText(SpeakerCode code) {
  const char16_t* item = SpeakerCodeToMenuItem(code);
  return item == nullptr ? nullptr : GetMenuItemFullText(item);
}

// The -1 for an unknown name can be passed on to the table lookups, which check the range: it has
// no band bits and no mirror.
SpeakerCode MenuItemToSpeakerCode(std::u16string_view item) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  for (const auto& [code, name] : Map()) {
    if (item == name) return code;
  }
  return -1;
}

const char16_t* GetMenuItemFullText(std::u16string_view item) {
  const ItemRow* row = FindItem(item);
  return row == nullptr ? nullptr : row->fullKey;
}

const char16_t* GetMenuItemShortText(std::u16string_view item) {
  const ItemRow* row = FindItem(item);
  return row == nullptr ? nullptr : row->shortKey;
}

SpeakerCode GetMirrorSpeakerCode(SpeakerCode code) {
  return ValidCode(code) ? kSpeakers[code].mirror : 0;
}

// One type serves both the high-pass and the low-pass filter. Code 3, for example, gives 70 with
// order 3 and 320 with order 2, both of type 3.
Crossover GetSpeakerCrossover(SpeakerCode code) {
  const SpeakerRow& row = kSpeakers[ValidCode(code) ? code : 0];
  return Crossover(row.hpFs, row.type, row.hpOrder, row.lpFs, row.type, row.lpOrder);
}

// Code 0 is matched like any other, so asking for it tells whether some output has no speaker.
bool DspProfile::IsSpeakerCodeUsed(SpeakerCode code) const {
  for (SpeakerCode held : outputs) {
    if (held == code) return true;
  }
  return false;
}

// Refuses a code when another channel holds one in the same position group with a shared band bit.
// Code 4 has bits 6: against code 2 with bits 2 the overlap is 2, so it is refused, but code 3
// with bits 1 leaves 0 and is allowed. Channel ch is skipped because its present code is about to
// be replaced. Code 0 has no bits and is allowed on any number of channels.
bool DspProfile::IsSpeakerCodeAllowed(SpeakerCode code, int ch) const {
  const std::int32_t bits = SpeakerBandBits(code);
  SpeakerCode first = 0;
  SpeakerCode last = 0;
  PositionGroup(code, &first, &last);
  for (int j = 0; j < eqmodel::kChannels; ++j) {
    if (j == ch) continue;
    const SpeakerCode held = outputs[j];
    if (held >= first && held <= last && (SpeakerBandBits(held) & bits) != 0) return false;
  }
  return true;
}

// One mirrored pair is enough. Codes without a mirror are passed over first; otherwise their 0
// would match any output that has no speaker.
bool DspProfile::IsLinkable() const {
  for (int i = 0; i < eqmodel::kChannels; ++i) {
    const SpeakerCode mirror = GetMirrorSpeakerCode(outputs[i]);
    if (mirror == 0) continue;
    for (int j = 0; j < eqmodel::kChannels; ++j) {
      if (j != i && outputs[j] == mirror) return true;
    }
  }
  return false;
}
