// The DPI ladder every window runs first in its initialisation.
#pragma once

#include "platform/geometry.h"

namespace DuiLib {
class CControlUI;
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

// The DPI a window of the layout's initial size `init` takes when `wished` is asked for
// on a monitor whose work area is `area`: `wished` when the window fits there at its
// scale, else the largest DPI of the ladder below it that fits, else the ladder's
// smallest (77).
int DpiThatFits(int wished, SIZE init, const RECT& area);

// Moves the window, keeping its size, so that it lies inside `area`; a window larger
// than the area keeps its top-left corner inside it.
void KeepInside(DuiLib::CWindowWnd* window, const RECT& area);

// Scales the window for `dpi`, or for the largest DPI of the ladder below it at which the
// window fits in `area` (its monitor's work area), at the layout's initial size for that
// scale; keeps the window inside the area and shows the DPI in use in `dpiEdit` (if any).
void ApplyDpiWithin(DuiLib::CWindowWnd* window, DuiLib::CPaintManagerUI* pm, DuiLib::CControlUI* dpiEdit, int dpi,
                    const RECT& area);
