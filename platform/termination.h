// Ending the program by signal: SIGTERM and SIGINT (logout, `kill`, Ctrl+C in the
// terminal) close the given window the way its close button does, so the window's own
// close path runs (the device is told the PC leaves, the log is flushed and closed).
#pragma once

#include "platform/winmsg.h"

namespace platform {

// Installs handlers for SIGTERM and SIGINT that post WM_CLOSE (wParam 1) to `hwnd`.
// The signal handler only writes to a pipe; a watcher thread does the posting. When the
// window is already gone the signal's default action ends the process. A second call
// retargets the handlers to the new window. Returns false when the pipe, the thread or
// the handlers could not be set up (the signals then keep their previous handling).
bool InstallTerminationHandler(HWND hwnd);

// Restores the previous handlers and stops the watcher thread; safe to call when
// nothing is installed.
void RemoveTerminationHandler();

}  // namespace platform
