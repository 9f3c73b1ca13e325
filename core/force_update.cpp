// The equaliser manager's part of the forced firmware update: the firmware layer runs the
// question, the built-in images and the dialog; afterwards every value is read again.
#include "app/shell/log.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "platform/appmsg.h"

void EqualizerManager::ForceUpdateFirmware() {
  const ManagerHooks& hooks = GetManagerHooks();
  if (!hooks.forcedUpdate) {
    WriteLog(u"ForceUpdateFirmware: no forced update in this program\n");
    return;
  }
  const int result = hooks.forcedUpdate(mainWnd, &cmdChannel, static_cast<int>(currentProfile.masterVersion),
                                        static_cast<int>(currentProfile.slaveVersion), &forceUpdateRunning);
  if (result != 1) return;
  cmdChannel.DisableCmdQueue();
  PostMessage(mainWnd, WM_SHOW_LOADING, 0, 0);
  StartWorker(&EqualizerManager::ReadMcuValueThread);
}
