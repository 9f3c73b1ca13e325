// Work handed from worker threads to the UI thread, in order.
//
// A worker posts a task to a window with PostUiTask; the window's message handler runs it
// when it meets WM_RUN_ON_UI. Window messages are delivered first in, first out, so a
// task posted after a worker's device reads runs after every reply those reads posted to
// the same window: what the task reads from the model is what the replies applied.
//
// Wiring in a window (the main window, a dialog, a test window):
//
//   LRESULT HandleCustomMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override {
//     if (msg == WM_RUN_ON_UI) { RunUiTask(wp, lp); handled = TRUE; return 0; }
//     ...
//   }
//
// (EqualizerManager::HandleDeviceMessage does this as well, for windows that hand it their
// messages.) The task record is released by the toolkit after the handler returns, or
// when the window is destroyed before the message is delivered; a task is never run
// twice and never leaks.
#pragma once

#include <functional>

#include "platform/appmsg.h"
#include "platform/winmsg.h"

// Private number, outside the program's reply and report messages (WM_USER+210..252),
// the menu click (WM_USER+3) and the toolkit's own (WM_USER+2, 0x8001).
constexpr UINT WM_RUN_ON_UI = WM_USER + 300;

// Queues fn for the thread that owns hwnd, behind everything already posted to it.
// False when the window does not exist (fn is then dropped without running).
bool PostUiTask(HWND hwnd, std::function<void()> fn);

// Runs the task of a WM_RUN_ON_UI message. The record itself is released by the toolkit.
void RunUiTask(WPARAM wp, LPARAM lp);

// Posts fn and waits until it has run on the window's thread, or was dropped because the
// window went away. True when it ran; false (fn not run) when the window does not
// exist. Called on the UI thread it runs fn at once instead.
bool RunOnUiAndWait(HWND hwnd, std::function<void()> fn);
