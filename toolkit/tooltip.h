// Tooltips: when the pointer rests on a control that has a tooltip, its text (resolved
// like every shown text) appears beside the pointer; an empty tooltip hides it. Qt's
// tooltip events of every toolkit window are answered here.
#pragma once

#include "toolkit/uidefs.h"

namespace DuiLib {
class CPaintManagerUI;
class CControlUI;

// The control whose tooltip shows at pt (window coordinates), or null.
CControlUI* ToolTipControlAt(CPaintManagerUI* pm, POINT pt);
// The text the tooltip shows now (empty when none is shown).
CDuiString CurrentToolTipText();

}  // namespace DuiLib
