// Connecting to the processor, the handshake and the read-all, the disconnected state,
// plug events and the factory reset.
//
// The read-all runs on a worker thread while the main window shows its loading box. Its
// replies are decoded on that thread and posted to the window; the thread's own end (the
// curves, the connected state, the model and firmware gate) is posted after them as a UI
// task, so it runs on the UI thread once every reply has been applied.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "core/ui_task.h"
#include "platform/appmsg.h"
#include "toolkit/container.h"
#include "toolkit/manager.h"

namespace {

constexpr DWORD kRed = 0xFFE5484D;  // the skin's warning red, as the outputs' mutes
constexpr DWORD kWhite = 0xFFFFFFFF;
// The areas of the main window that edit the processor: dimmed while it is not connected.
constexpr const char16_t* kDeviceAreas[] = {u"curve_area", u"eq_tools", u"band_area", u"channel_settings"};
// Requests in a row without an answer after which the processor counts as gone.
constexpr int kMaxUnanswered = 3;

}  // namespace

bool EqualizerManager::UpgradeInProgress() const {
  // The update engine owns the link from entering the boot loader until the last block is
  // acknowledged. A device notice of the boot loader's restart can be handled only after
  // the engine has opened the processor again and is sending blocks; closing the link
  // then would break the transfer.
  const std::uint32_t s = cmdChannel.sys_upg_status.load();
  return s == UPG_ENTER || s == UPG_START || s == UPG_SEND_BIN_DATA || s == UPG_WAITING_BIN_DATA_ACK;
}

bool EqualizerManager::ReadAllCurrent(std::uint32_t generation) const {
  return !mStopping.load() && mConnectGeneration.load() == generation;
}

void EqualizerManager::DimDeviceAreas(bool dim) {
  if (!paintManager) return;
  for (const char16_t* name : kDeviceAreas)
    if (auto* area = dynamic_cast<DuiLib::CContainerUI*>(paintManager->FindControl(name))) area->SetDimmed(dim);
}

void EqualizerManager::SetConnectButtonDisconnected() {
  DimDeviceAreas(true);
  if (!mBtnConnect) return;
  mBtnConnect->SetText(u"${btn_disconnected}");
  mBtnConnect->SetSelected(false);
  mBtnConnect->SetTextColor(kRed);
}

void EqualizerManager::SetConnectButtonConnecting() {
  DimDeviceAreas(true);
  if (!mBtnConnect) return;
  mBtnConnect->SetText(u"${btn_connecting}");
  mBtnConnect->SetSelected(false);
  mBtnConnect->SetTextColor(kRed);
}

void EqualizerManager::SetConnectButtonConnected() {
  DimDeviceAreas(false);
  if (!mBtnConnect) return;
  mBtnConnect->SetText(u"${btn_connected}");
  mBtnConnect->SetSelected(true);
  mBtnConnect->SetTextColor(kWhite);
}

void EqualizerManager::ConnectDevice(bool showError) {
  if (UpgradeInProgress()) return;
  if (cmdChannel.IsConnected()) {
    DisconnectDevice();
    return;
  }
  cmdChannel.OpenHIDDevice();
  if (!cmdChannel.IsConnected()) {
    WriteLog(u"Can not conect usb devices, please connect devices again!\n");
    if (showError) ManagerMsgBoxEx(mainWnd, u"${tips}", u"${device_connect_fail}");
    SetConnectButtonDisconnected();
    return;
  }
  // The processor is back: whatever restart was planned has happened.
  cmdChannel.mRestartPlanned.store(false);
  mLossTold = false;
  const ManagerHooks& hooks = GetManagerHooks();
  if (hooks.closeManualUpdateWnd) hooks.closeManualUpdateWnd();
  if (hooks.closeMixerWnd) hooks.closeMixerWnd();
  WriteLog(u"Connect OK\uFF01\n");
  SetConnectButtonConnecting();
  if (forceUpdateRunning.load() && hooks.continueForcedUpdate) {
    SetConnectButtonConnected();
    if (hooks.continueForcedUpdate()) return;
    SetConnectButtonConnecting();
  }
  cmdChannel.DisableCmdQueue();
  PostMessage(mainWnd, WM_SHOW_LOADING, 0, 0);
  StartWorker(&EqualizerManager::ReadMcuValueThread);
}

void EqualizerManager::ReadMcuValueThread(EqualizerManager* self, std::uint32_t generation) {
  WriteLog(u"Read mcu value thread start!\n");
  const int result = self->PC_UI_Status_Init();
  const bool answered = result != -1;
  // Runs behind every reply the reads above posted.
  if (!PostUiTask(self->mainWnd, [self, generation, answered] { self->FinishReadAll(generation, answered); }))
    WriteLog(u"Read mcu value thread: the main window is gone\n");
  if (answered) {
    WriteLog(u"Read mcu value thread end!\n");
    HidCmdChannel::LogTimeStamp();
  }
}

void EqualizerManager::FinishReadAll(std::uint32_t generation, bool answered) {
  // A read-all of an earlier connection (the device went and came back meanwhile) ends
  // without touching the state of the current one.
  if (!ReadAllCurrent(generation)) {
    PostMessage(mainWnd, WM_CLOSE_LOADING, 0, 0);
    return;
  }
  if (!answered) {
    PostMessage(mainWnd, WM_CLOSE_LOADING, 0, 0);
    PostMessage(mainWnd, WM_CONNECT_FAILED, 0, 0);
    PostMessage(mainWnd, WM_DEVICE_DISCONNECT, 0, 0);
    currentProfile.model = -1;
    return;
  }
  for (int c = 0; c < eqmodel::kChannels; ++c)
    CalcChannelCurve(c, currentProfile.channels[c].bypass, eqmodel::kCurvePoints);
  UpdateEqualizer(-1);
  PostMessage(mainWnd, WM_DEVICE_CONNECTED, 0, 0);
  PostMessage(mainWnd, WM_CLOSE_LOADING, 0, 0);

  const bool appRunning = cmdChannel.mAppRunning.load() == 1;
  if (appRunning && currentProfile.model == eqmodel::kModelCode) {
    if (NeedsForcedUpdate()) PostMessage(mainWnd, WM_FORCE_UPDATE, 0, 0);
  } else if (appRunning) {
    PostMessage(mainWnd, WM_CLOSE_LOADING, 0, 0);
    DisconnectDevice();
    currentProfile.model = -1;
  }
}

bool EqualizerManager::NeedsForcedUpdate() const {
  const DspProfile& p = currentProfile;
  return p.model == eqmodel::kModelCode && (p.masterVersion < 15 || (p.masterVersion == 15 && p.slaveVersion < 1));
}

int EqualizerManager::PC_UI_Status_Init() { return PC_UI_Status_Init(false); }

int EqualizerManager::PC_UI_Status_Init(bool everyReply) {
  HidCmdChannel& ch = cmdChannel;
  HidCmdChannel::LogTimeStamp();
  WriteLog(u"PC_UI_Status_Init\n");
  const std::uint32_t generation = mConnectGeneration.load();
  ch.PC_Connect(1);
  if (!ch.Hand_Connect()) return -1;
  if (ch.mModel.load() != eqmodel::kModelCode || ch.mAppRunning.load() == 0) return 0;

  // Each request is sent at once and read on this thread. A processor that stops
  // answering ends the read-all after a few requests instead of waiting for every one;
  // when every reply counts, after the first.
  const int limit = everyReply ? 1 : kMaxUnanswered;
  int unanswered = 0;
  bool silent = false;
  auto ask = [&](auto&& request) {
    if (silent) return;
    if (!ReadAllCurrent(generation)) {
      silent = true;
      return;
    }
    if (request()) {
      unanswered = 0;
    } else if (++unanswered >= limit) {
      WriteLog(u"PC_UI_Status_Init: no answer to %d requests in a row\n", unanswered);
      silent = true;
    }
  };

  ask([&] { return ch.Get_Source(); });
  ask([&] { return ch.Get_Main_Volume(); });
  ask([&] { return ch.Get_Subwoofer_Volume(); });
  ask([&] { return ch.Get_Mute(); });
  ask([&] { return ch.Get_CH_Type(0, 0, 0, 5); });
  ask([&] { return ch.Get_CH_Link(0); });
  ask([&] { return ch.Get_CH_Lock(0); });
  ask([&] { return ch.Get_Filter(0, 0, 0, 3); });
  ask([&] { return ch.Get_Filter(0, 0, 4, 7); });
  ask([&] { return ch.Get_PEQ_Bypass(0, 0, 0, 5); });
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const int size = std::min(currentProfile.channels[c].eqSize, eqmodel::kBands);
    for (int first = 0; first < size; first += 8) {
      const int last = std::min(first + 7, size - 1);
      ask([&] {
        return ch.Get_EQ(0, 0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(first),
                         static_cast<std::uint8_t>(last));
      });
    }
  }
  ask([&] { return ch.Get_Delay(0, 0, 0, 5); });
  ask([&] { return ch.Get_Trim(0, 0, 0, 5); });
  ask([&] { return ch.Get_Mute_Ch(0, 0, 0, 5); });
  ask([&] { return ch.Get_Phase(0, 0, 0, 5); });
  for (int source = 0; source < eqmodel::kSources; ++source)
    ask([&] { return ch.Get_Mix_Ch(0, static_cast<std::uint8_t>(source), 0, 5); });
  ask([&] { return ch.Get_Input_Threshold(0, 0, true); });
  for (int scene = 1; scene <= eqmodel::kScenes; ++scene)
    ask([&] { return ch.Get_Scene_Name(static_cast<std::uint8_t>(scene)); });
  if (silent) return -1;

  WriteLog(u"PC_UI_Status_Init done\n");
  HidCmdChannel::LogTimeStamp();
  return 0;
}

void EqualizerManager::OnDeviceConnected() {
  if (UpgradeInProgress() || cmdChannel.mAppRunning.load() == 0) return;
  if (!cmdChannel.IsConnected() || currentProfile.model == -1) {
    DisconnectDevice();
    return;
  }
  SetConnectButtonConnected();
  ResumeCommandQueue();
  UpdateEqualizer(-1);
}

void EqualizerManager::ResumeCommandQueue() {
  cmdChannel.EnableCmdQueue();
  // Dropped while the queue was off: without it the processor would stay linked while
  // the window shows the outputs unlinked.
  if (mUnlinkPending.exchange(false)) cmdChannel.CH_Link_Ctrl(0, 0, 0, std::span<const std::uint8_t>(), false);
}

void EqualizerManager::EndUnansweredRead(std::uint32_t generation) {
  // A connection that has ended meanwhile (an unplug) has told the user already.
  if (!ReadAllCurrent(generation)) return;
  PostMessage(mainWnd, WM_CONNECT_FAILED, 0, 0);
  PostMessage(mainWnd, WM_DEVICE_DISCONNECT, 0, 0);
  currentProfile.model = -1;
}

void EqualizerManager::DisconnectDevice() {
  if (UpgradeInProgress()) return;
  const ManagerHooks& hooks = GetManagerHooks();
  if (hooks.closeMixerWnd) hooks.closeMixerWnd();
  if (hooks.closeAutoCalWnd) hooks.closeAutoCalWnd();
  if (hooks.closeLinkSelWnd) hooks.closeLinkSelWnd();
  // A scene operation waiting for the processor's answer will get none: its loading box
  // goes now (the scene thread then reports how the operation ended).
  PostMessage(cmdChannel.mSceneWnd.load(), WM_CLOSE_LOADING, 0, 0);
  // A read-all still running for this connection stops asking, and what it would have
  // sent afterwards is not sent to the next connection.
  mConnectGeneration.fetch_add(1);
  mUnlinkPending.store(false);
  cmdChannel.DisableCmdQueue();
  cmdChannel.CloseHIDDevice(true);
  SetConnectButtonDisconnected();
  currentProfile.model = -1;
}

void EqualizerManager::DevicePlugin() {
  WriteLog(u"DevicePlugin\n");
  if (UpgradeInProgress()) {
    WriteLog(u"sys_upg_status UPG_ENTER or UPG_START\n");
    return;
  }
  // Connecting toggles; an arrival while connected (another device node of the same
  // processor, a repeated notice) must not disconnect.
  if (cmdChannel.IsConnected()) {
    WriteLog(u"DevicePlugin: already connected\n");
    return;
  }
  ConnectDevice(false);
}

void EqualizerManager::DevicePlugOut() {
  WriteLog(u"DevicePlugOut\n");
  if (UpgradeInProgress()) {
    WriteLog(u"sys_upg_status UPG_ENTER or UPG_START\n");
    return;
  }
  DisconnectDevice();
  // The restart of a processor that has just taken its new firmware is no loss.
  if (cmdChannel.mRestartPlanned.load()) {
    WriteLog(u"DevicePlugOut: the restart after the update\n");
    return;
  }
  if (!forceUpdateRunning.load()) ShowUnplugNotice();
}

void EqualizerManager::ShowUnplugNotice() {
  if (mLossTold) return;
  mLossTold = true;
  // The notice waits on a thread of its own; it needs nothing of the manager.
  std::thread(&EqualizerManager::DisconnectMsgThread, mainWnd).detach();
}

void EqualizerManager::OnUpgradeLinkEnded(WPARAM how, LPARAM opened) {
  WriteLog(u"OnUpgradeLinkEnded %d\n", static_cast<int>(how));
  // A new transfer has begun, or the device was connected again meanwhile (its arrival
  // was handled first): that state is the current one.
  if (UpgradeInProgress()) return;
  if (static_cast<std::uint32_t>(opened) != cmdChannel.mOpenCount.load()) {
    WriteLog(u"OnUpgradeLinkEnded: the device has been opened again since\n");
    return;
  }
  if (how == UPG_LINK_LOST || how == UPG_LINK_RESTARTING) {
    if (cmdChannel.IsConnected()) return;
    DisconnectDevice();
    // A processor lost during the transfer is told as any unplug is, during the forced
    // update too: its window only says that the transfer failed.
    if (how == UPG_LINK_LOST) ShowUnplugNotice();
    return;
  }
  if (!cmdChannel.IsConnected()) return;
  if (how == UPG_LINK_KEPT_IN_LOADER) {
    // The processor is left in its boot loader: the state of a boot-mode connection, with
    // no commands sent to it until it is connected again.
    cmdChannel.DisableCmdQueue();
    SetConnectButtonConnecting();
    return;
  }
  // The application still runs (the transfer was refused before the processor restarted):
  // it is connected as before.
  if (currentProfile.model == -1) return;
  SetConnectButtonConnected();
  cmdChannel.EnableCmdQueue();
}

void EqualizerManager::DisconnectMsgThread(HWND owner) {
  WriteLog(u"DisconnectMsgThread start!\n");
  ManagerMsgBoxEx(owner, u"${tips}", u"${device_plugout}");
  WriteLog(u"DisconnectMsgThread end!\n");
}

void EqualizerManager::ResetMcuFactoryDefault() {
  WriteLog(u"%s\n", u"EqualizerManager::ResetMcuFactoryDefault");
  if (!cmdChannel.IsConnected()) {
    ManagerMsgBoxEx(mainWnd, u"${tips}", u"${device_connect_fail}");
    return;
  }
  if (ManagerMsgBox(mainWnd, u"${tips}", u"${factory_default_tips}") != 1) return;
  PostMessage(mainWnd, WM_SHOW_LOADING, 0, 0);
  StartWorker(&EqualizerManager::FactoryDefaultThread);
}

void EqualizerManager::FactoryDefaultThread(EqualizerManager* self, std::uint32_t) {
  WriteLog(u"Factory default thread start!\n");
  const bool connected = self->cmdChannel.IsConnected();
  const bool answered = connected && self->cmdChannel.MCU_Factory_Default() != 0;
  if (answered) {
    PostMessage(self->mainWnd, WM_FACTORY_RESET_DONE, 0, 0);
  } else {
    // No success without the processor's answer: the loading box closes and the user is
    // told the connection failed.
    WriteLog(u"Factory default thread: no answer\n");
    PostMessage(self->mainWnd, WM_CLOSE_LOADING, 0, 0);
    PostMessage(self->mainWnd, WM_CONNECT_FAILED, 0, 0);
  }
  WriteLog(u"Factory default thread end!\n");
}
