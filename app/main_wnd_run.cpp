#include "app/main_wnd_run.h"

#include "app/main_wnd.h"
#include "toolkit/manager.h"

using namespace DuiLib;

bool RunMainWindow(const std::function<void(CMainWnd*)>& created) {
  auto* wnd = new CMainWnd();
  // Created at (0, 0) and 1230 x 650; the initialisation sizes it for the DPI of the
  // widest monitor.
  wnd->Create(nullptr, u"Zivra DSP Audio", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 1230, 650);
  wnd->CenterWindow();
  // The window's initialisation installed the termination-signal handler on it (before
  // it connects); it goes with the window.
  if (created) created(wnd);
  CPaintManagerUI::MessageLoop();
  const bool restart = wnd->RestartRequested();
  delete wnd;
  return restart;
}
