// Small text helpers the value dialogs share: the leading integer of an edit's text,
// name prefixes, and the indices that control names carry.
#pragma once

#include <string_view>

namespace value_text {

// The leading decimal integer of `text` after leading blanks: an optional sign and digits
// ("-45dBu" gives -45); 0 when there is none. Held to the range of int.
int LeadingInt(std::u16string_view text);

bool StartsWith(std::u16string_view text, std::u16string_view prefix);

// Two decimal indices after `prefix` (compared with regard to case) joined by '_'
// ("box_edit_3_1" with "box_edit_" gives 3 and 1). False when the name has another form.
bool TwoIndices(std::u16string_view name, std::u16string_view prefix, int* first, int* second);

}  // namespace value_text
