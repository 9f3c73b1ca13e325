// The middle of the start-up: the main window from its creation to its deletion, and the
// new copy that a display change asks for.
#pragma once

#include <functional>

class CMainWnd;

// Creates the main window "Zivra DSP Audio" (its initialisation runs inside), centres it
// on its monitor, hands SIGTERM and SIGINT to its close path, runs the message loop until
// WM_QUIT and deletes the window (which closes the device and joins the command worker).
// A layout that cannot be loaded meanwhile (the error box has said which) closes the
// window the same way; CPaintManagerUI::LayoutFailed() then tells the caller.
// `created`, when given, sees the window once it exists (tests drive it from there).
// Returns whether a display change asked for a new copy of the program: the caller starts
// it at the very end, so the new copy never meets the device, the single-instance lock
// or the log file still held here.
bool RunMainWindow(const std::function<void(CMainWnd*)>& created = {});
