// The system cursors as the Windows calls give them: LoadCursor with an IDC_* id and
// SetCursor, which shows the cursor over the window that last had the pointer.
#pragma once

#include <cstdint>

#include "toolkit/uidefs.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Cursor ids (the Windows resource numbers), passed where a resource name would go.
#define IDC_ARROW (reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(32512)))
#define IDC_IBEAM (reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(32513)))
#define IDC_SIZEWE (reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(32644)))
#define IDC_SIZENS (reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(32645)))
#define IDC_SIZEALL (reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(32646)))
#define IDC_HAND (reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(32649)))

// Null for an id that is not one of the above.
HCURSOR LoadCursor(void* hInstance, const char16_t* id);
inline HCURSOR LoadCursorW(void* hInstance, const char16_t* id) { return LoadCursor(hInstance, id); }
// Returns the previous cursor (null before the first call).
HCURSOR SetCursor(HCURSOR cursor);

namespace DuiLib {
// The shape the last SetCursor showed, and the window it went to (tests).
UiCursor GetLastSetCursor();
HWND GetLastCursorWindow();
}  // namespace DuiLib
