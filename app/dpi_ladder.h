// The DPI ladder every window runs first in its initialisation.
#pragma once

#include "platform/geometry.h"

namespace DuiLib {
class CPaintManagerUI;
}

// Picks the DPI from the widest monitor (see DpiLadderValue), logs "screen size %d x %d"
// and hands the DPI to the paint manager when the ladder gives one. Returns the widest
// monitor's rectangle.
RECT ApplyDpiLadder(DuiLib::CPaintManagerUI* pm);
