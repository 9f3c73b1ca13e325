// The frame every dialog of the program shares: launched over its owner, scaled by the
// DPI ladder in its initialisation, closed with a result by its buttons, freed when its
// window goes away.
#pragma once

#include <functional>

#include "toolkit/window.h"

namespace dialog_frame {

// The result of a button by name: "confirm_btn" 1, "cancel_btn" 0, "third_btn" 2, any
// other name -1 (no action). Names are compared without regard to case.
int ResultForButton(DuiLib::DuiStr name);

// Creates the dialog's window over `parent` (a tool pop-up, position and size from the
// layout), centres it, lets `prepare` set its controls and runs it modally. The dialog
// deletes itself when its window is destroyed, so nothing touches it after this returns.
// Callable from any thread: the whole launch runs on the UI thread while the caller waits.
int Run(DuiLib::WindowImplBase* dialog, HWND parent, DuiLib::DuiStr windowName,
        const std::function<void()>& prepare = {});

}  // namespace dialog_frame
