// The program's entry and exit, in their fixed order: the log switch, the toolkit and
// its skin archive with the resource registry, the main window with its message loop,
// then the end in reverse (main window with the equaliser manager and the device, the
// toolkit, the log).
#include "app/shell/log.h"
#include "app/main_wnd_run.h"
#include "app/shell/skin_setup.h"
#include "platform/display_watch.h"
#include "toolkit/manager.h"

using namespace DuiLib;

// The command line and the show state are not used; the exit code is 0, or 1 when a
// layout of the skin could not be loaded (the program has then shown the error box and
// closed in order).
int main() {
  // 1. "savelog.ini" in the working directory switches the log ("save.log") on.
  InitLogFromWorkingDirectory();
  // 2-3. COM and OLE initialisation has no counterpart here: nothing the program uses
  //      needs it, so nothing can fail at this point.
  // 4. The toolkit's module instance: the program itself.
  CPaintManagerUI::SetInstance(nullptr);
  // 5. The skin: resource type, folder, the encrypted archive and its registry. A missing
  //    skin is not reported here; the main window's layout then fails to build.
  InitResource();
  // 6-9. The main window, its message loop and its deletion (the equaliser manager
  //      closes the device and joins its command worker).
  const bool restart = RunMainWindow();
  // 10. The toolkit frees its shared resources and the archive.
  CPaintManagerUI::Term();
  // 11. OLE and COM have nothing to undo. The log closes last.
  CloseLog();
  // A display change asked for a new copy: it starts only now, with the device closed,
  // the single-instance lock released and the log file closed.
  if (restart) platform::StartNewCopyOfSelf();
  return CPaintManagerUI::LayoutFailed() ? 1 : 0;
}
