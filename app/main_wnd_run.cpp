#include "app/main_wnd_run.h"

#include "app/main_wnd.h"
#include "platform/termination.h"
#include "toolkit/manager.h"

using namespace DuiLib;

bool RunMainWindow(const std::function<void(CMainWnd*)>& created) {
  auto* wnd = new CMainWnd();
  // Created at (0, 0) and 1230 x 650; the initialisation sizes it for the DPI of the
  // widest monitor.
  wnd->Create(nullptr, u"Zivra DSP Audio", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 1230, 650);
  wnd->CenterWindow();
  // A termination signal closes the window as its close button does, so the device is
  // told that the PC leaves and the log ends in order.
  platform::InstallTerminationHandler(wnd->GetHWND());
  if (created) created(wnd);
  CPaintManagerUI::MessageLoop();
  platform::RemoveTerminationHandler();
  const bool restart = wnd->RestartRequested();
  delete wnd;
  return restart;
}
