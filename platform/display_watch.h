// Display-configuration changes: Qt's screen added, screen removed and screen geometry
// signals become one WM_DISPLAYCHANGE posted to a window, the message the main window
// answers by restarting the program.
//
// Screens come and go while a program starts (the platform reports its screens, a
// desktop settles): the watcher ignores every signal until no signal has arrived for the
// quiet time after Start, so a burst during start-up posts nothing. After that the first
// signal posts the message once; the watcher then stays silent, since the program is on
// its way out.
#pragma once

#include <memory>

#include "platform/winmsg.h"

namespace platform {

class DisplayWatcher {
 public:
  DisplayWatcher();
  ~DisplayWatcher();
  DisplayWatcher(const DisplayWatcher&) = delete;
  DisplayWatcher& operator=(const DisplayWatcher&) = delete;

  // Starts watching for `target` (UI thread; a QGuiApplication must exist). The quiet
  // time is restarted by every signal that arrives before the watcher is armed.
  void Start(HWND target, int quietMs);
  void Stop();
  bool Armed() const;
  // Signals seen and messages posted since Start (for the log and for tests).
  int SignalsSeen() const;
  int MessagesPosted() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Starts the program file of this process (/proc/self/exe) as a new process without
// arguments, inheriting the environment and the working directory; no shell. Returns
// whether the process was started.
bool StartNewCopyOfSelf();

}  // namespace platform
