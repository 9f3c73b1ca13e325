// Small text helpers the value dialogs share: name prefixes and the indices that control
// names carry. The leading integer of an edit's text is wstr::LeadingInt.
#pragma once

#include <string_view>

namespace value_text {

bool StartsWith(std::u16string_view text, std::u16string_view prefix);

// Two decimal indices after `prefix` (compared with regard to case) joined by '_'
// ("box_edit_3_1" with "box_edit_" gives 3 and 1). False when the name has another form.
bool TwoIndices(std::u16string_view name, std::u16string_view prefix, int* first, int* second);

}  // namespace value_text
