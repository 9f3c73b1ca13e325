// Speaker positions of the outputs: the codes, their fixed tables (menu item, band bits,
// mirror partner, default crossover), the process-wide code-to-item map and the text
// keys of the output menu's items.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/eq_types.h"

// 0 = no speaker, 1..24 the positions of the output menu.
using SpeakerCode = std::int32_t;

inline constexpr SpeakerCode kSpeakerNone = 0;
inline constexpr SpeakerCode kSpeakerMaxCode = 24;
inline constexpr SpeakerCode kSpeakerSubwooferLeft = 22;
inline constexpr SpeakerCode kSpeakerSubwooferRight = 23;

// Frequency-range bits of a code: high 4, mid 2, low 1 (mid-high 6, mid-low 3, full 7).
// 0 for a code outside 0..24.
std::int32_t SpeakerBandBits(SpeakerCode code);

// Fills the speaker-code map with its 25 pairs (code 0 to "output_item_empty", codes 1..24
// to their menu items). Called by the equaliser manager's constructor.
void InitSpeakerCodeMap();
// Empties the map again (the manager's destructor).
void ClearSpeakerCodeMap();

// The code's menu item name, or null when the code is not in the map.
const char16_t* SpeakerCodeToMenuItem(SpeakerCode code);
// The full text key of the code's item (what a channel's output button shows), or null.
const char16_t* SpeakerCodeToText(SpeakerCode code);
// The code whose item name is `item`, walking the map in code order; -1 for any other
// name, the submenu titles included.
SpeakerCode MenuItemToSpeakerCode(std::u16string_view item);

// Text keys of an item of the output menu: the full key ("" for a submenu title) and the
// short key, or null when no row of the item table has that name.
const char16_t* GetMenuItemFullText(std::u16string_view item);
const char16_t* GetMenuItemShortText(std::u16string_view item);

// The partner code on the other side: 1-6 <-> 7-12, 13-15 <-> 16-18, 22 <-> 23; 0 for
// every other code.
SpeakerCode GetMirrorSpeakerCode(SpeakerCode code);

// The default crossover of a position; a code outside 0..24 is treated as 0.
Crossover GetSpeakerCrossover(SpeakerCode code);
