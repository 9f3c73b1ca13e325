#include "app/main_wnd_run.h"

#include "app/main_wnd.h"
#include "toolkit/manager.h"

using namespace DuiLib;

bool RunMainWindow(const std::function<void(CMainWnd*)>& created) {
  auto* wnd = new CMainWnd();
  // A layout that cannot be loaded, the main window's own or any window's later on, ends
  // the program through the main window's close: the device is told that the PC leaves
  // and closed, the message loop ends and the window is deleted here as always.
  CPaintManagerUI::SetLayoutFailureHandler([wnd] {
    if (const HWND h = wnd->GetHWND()) ::PostMessage(h, WM_CLOSE, 0, 0);
  });
  // Created at (0, 0) and 1230 x 650; the initialisation sizes it for the DPI of the
  // widest monitor.
  wnd->Create(nullptr, u"Zivra DSP Audio", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 1230, 650);
  // Without its layout there is no window and nothing to run.
  if (wnd->GetHWND()) {
    wnd->CenterWindow();
    // The window's initialisation installed the termination-signal handler on it (before
    // it connects); it goes with the window.
    if (created) created(wnd);
    CPaintManagerUI::MessageLoop();
  }
  CPaintManagerUI::SetLayoutFailureHandler(nullptr);
  const bool restart = wnd->RestartRequested() && !CPaintManagerUI::LayoutFailed();
  delete wnd;
  return restart;
}
