// The DPI ladder every window runs first in its initialisation.
#pragma once

#include "platform/geometry.h"

namespace DuiLib {
class CPaintManagerUI;
class CWindowWnd;
}

// Picks the DPI from the widest monitor (see DpiLadderValue), logs "screen size %d x %d"
// and hands the DPI to the paint manager when the ladder gives one. Returns the widest
// monitor's rectangle.
RECT ApplyDpiLadder(DuiLib::CPaintManagerUI* pm);

// The main window's size and place after the ladder: at the widest monitor's top-left
// corner, sized to the layout's initial size times the scale (integer division).
void PlaceOnWidestMonitor(DuiLib::CWindowWnd* window, DuiLib::CPaintManagerUI* pm, const RECT& widest);
