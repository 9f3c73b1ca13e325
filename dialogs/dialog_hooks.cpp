/*
 * Points three of the manager's hooks at the dialogs' own close functions; installing again
 * replaces the earlier ones.
 */
#include "dialogs/dialog_hooks.h"

#include "core/manager_hooks.h"
#include "dialogs/auto_cal_wnd.h"
#include "dialogs/link_sel_wnd.h"
#include "dialogs/mixer_wnd.h"

void InstallDialogHooks() {
  ManagerHooks& hooks = GetManagerHooks();
  hooks.closeMixerWnd = [] { CloseMixerWnd(1); };
  hooks.closeAutoCalWnd = [] { CloseAutoCalWnd(1); };
  hooks.closeLinkSelWnd = [] { CloseLinkSelWnd(); };
}
