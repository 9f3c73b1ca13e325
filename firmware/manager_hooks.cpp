/*
 * Fills the shared hook table with the firmware dialogs' entry points, so the manager can start or
 * continue a forced update and close the manual dialog with result 1.
 */
#include "core/manager_hooks.h"
#include "firmware/force_update_wnd.h"
#include "firmware/update_fw_wnd.h"

namespace fw {

void InstallManagerHooks() {
  ManagerHooks& hooks = GetManagerHooks();
  hooks.forcedUpdate = [](HWND owner, HidCmdChannel* channel, int major, int minor, std::atomic<bool>* running) {
    return ForceUpdateFirmware(owner, channel, major, minor, running);
  };
  hooks.continueForcedUpdate = [] { return ContinueForceUpdate(); };
  hooks.closeManualUpdateWnd = [] { CloseUpdateFwWnd(1); };
}

}  // namespace fw
