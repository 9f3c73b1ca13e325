// What the equaliser manager needs from the layers above it, installed by them at start-up.
//
// core/ sits below app/, dialogs/ and firmware/, so the manager reaches the message box and
// the windows of those layers through these hooks instead of linking them:
//   - app/ installs the message box (ShowMsgWnd / ShowMsgWndEx of app/shell/msg_wnd.h);
//   - dialogs/ installs the closing of the input mixer, the room-correction dialog and the
//     output link selection;
//   - firmware/ installs the closing of the manual update window and the forced update's
//     "go on after the device came back".
// A hook that is not installed does nothing (a message box then answers 0 and is logged).
// Install them on the UI thread before the manager connects; they are read from worker
// threads afterwards (the unplug notice) and must not change while the program runs.
#pragma once

#include <atomic>
#include <functional>

#include "platform/winmsg.h"

class HidCmdChannel;

struct ManagerHooks {
  // The message box with the layout's default buttons; returns 1 confirm, 0 cancel/close.
  int (*msgBox)(HWND owner, const char16_t* title, const char16_t* text) = nullptr;
  // The message box with `count` (1..3) captions; returns 1, 0 or 2 (third button).
  int (*msgBoxEx)(HWND owner, const char16_t* title, const char16_t* text, const char16_t* const captions[3],
                  int count) = nullptr;

  // Each closes its window when it is open (with result 1 unless stated), and does nothing
  // otherwise.
  std::function<void()> closeManualUpdateWnd;  // the manual firmware update window
  std::function<void()> closeMixerWnd;         // the input mixer
  std::function<void()> closeAutoCalWnd;       // the room-correction dialog
  std::function<void()> closeLinkSelWnd;       // the output link selection (closes with 0)

  // While the forced update runs: called when the device is connected again after one of
  // its steps. Returns false when no forced-update window exists (the manager then reads
  // the device as after any connection).
  std::function<bool()> continueForcedUpdate;

  // The forced update itself (the question, the built-in images, the dialog) for a device
  // reporting firmware major.minor; `running` is set while its dialog is open. Returns 1
  // when the whole sequence finished, else 0.
  std::function<int(HWND owner, HidCmdChannel* channel, int major, int minor, std::atomic<bool>* running)>
      forcedUpdate;
};

// The process's hooks.
ManagerHooks& GetManagerHooks();

// The message boxes through the hooks. ManagerMsgBoxEx with no captions given uses the
// single "${confirm}" button.
int ManagerMsgBox(HWND owner, const char16_t* title, const char16_t* text);
int ManagerMsgBoxEx(HWND owner, const char16_t* title, const char16_t* text,
                    const char16_t* const captions[3] = nullptr, int count = 1);
