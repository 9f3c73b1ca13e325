// The main window's life: construction, initialisation in its fixed order, the window
// and private messages, device and display events, and destruction. The dispatch of the
// controls' notifications is in main_wnd_dispatch.cpp.
#include "app/main_wnd.h"

#include <cstdlib>
#include <string>

#include "app/main_wnd_dispatch.h"
#include "app/main_wnd_index.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/language_texts.h"
#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "app/popup_menus.h"
#include "app/shell/skin_setup.h"
#include "core/link_pairs.h"
#include "core/manager_hooks.h"
#include "device/protocol.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/link_sel_wnd.h"
#include "dialogs/loading_wnd.h"
#include "dialogs/scene_wnd.h"
#include "firmware/force_update_wnd.h"
#include "firmware/update_fw_wnd.h"
#include "platform/appmsg.h"
#include "platform/device_events.h"
#include "platform/format.h"
#include "platform/screens.h"
#include "platform/termination.h"
#include "platform/wstr.h"
#include "toolkit/builder.h"
#include "toolkit/edit.h"
#include "toolkit/menu.h"

using namespace DuiLib;

namespace {

const char16_t* const kConfirmOnly[3] = {u"${confirm}", nullptr, nullptr};

void ShowTip(HWND owner, const char16_t* text) { ShowMsgWndEx(owner, u"${tips}", text, kConfirmOnly, 1); }

std::string InstanceName() {
  const std::string& configured = CMainWnd::Settings().instanceName;
  if (!configured.empty()) return configured;
  return fmt16::FormatA("QUENDALINK_%s", "zivra dsp");
}

}  // namespace

// ---------------------------------------------------------------- the virtual window

CMainPage::CMainPage() {
  AddNotifyHandler(DUI_MSGTYPE_CLICK, {}, [](TNotifyUI&) { WriteLog(u"OnClick\n"); });
  AddNotifyHandler(DUI_MSGTYPE_SELECTCHANGED, {}, [](TNotifyUI&) { WriteLog(u"OnSelectChanged\n"); });
  AddNotifyHandler(DUI_MSGTYPE_ITEMCLICK, {}, [](TNotifyUI&) { WriteLog(u"OnItemClick\n"); });
}

// ---------------------------------------------------------------- construction

CMainWnd::Options& CMainWnd::Settings() {
  static Options options;
  return options;
}

CMainWnd::CMainWnd() {
  // The manager shows its message boxes (connection failures, the unplug notice, the
  // factory-reset question) through the program's message box.
  ManagerHooks& hooks = GetManagerHooks();
  hooks.msgBox = ShowMsgWnd;
  hooks.msgBoxEx = ShowMsgWndEx;
  // The forced update, its continuation on reconnect and the manual window's close.
  fw::InstallManagerHooks();
  InstallDialogHooks();  // connect and disconnect close the mixer and the room correction
  // The link button chooses its pairs in the output link selection dialog.
  SetLinkSelectLauncher(&ShowMsgLinkSelWnd);
  // The scene menu's load, save and delete entries open the scene dialog.
  InstallSceneDialog();
  AddVirtualWnd(u"mainpage", &mMainPage);
  mMainPage.SetPaintManager(&m_pm);
  CDPI::SetDPIAwareness(2);  // per-monitor awareness; Qt's own scaling is off here
}

CMainWnd::~CMainWnd() {
  if (mSignalsHooked) platform::RemoveTerminationHandler();
  mDisplayWatcher.Stop();
  // The registration lasts as long as the window object: the process ends right after
  // it, and a window that is gone must not stay a receiver.
  if (mDevNotify) {
    UnregisterDeviceNotification(mDevNotify);
    platform::StopDeviceEventSource();
  }
  mDevNotify = nullptr;
  if (mMenu) {
    CMenuWnd::DestroyMenu();
    delete mMenu;
    mMenu = nullptr;
  }
  CMenuWnd::DestroyMenu();
  // Nothing happens when the device is already closed.
  mEqualizerManager.cmdChannel.CloseHIDDevice(true);
  // Held until the device is closed, so that no other copy can take the device before.
  mInstanceMutex.Release();
  // The language tables must not ask a window that is gone.
  ConnectLanguageTexts(nullptr);
  RemoveVirtualWnd(u"mainpage");
  // The members follow: the equaliser manager stops and joins its command worker.
}

LPCTSTR CMainWnd::GetWindowClassName() const { return u"MainWnd"; }
UINT CMainWnd::GetClassStyle() const { return CS_DBLCLKS; }
LRESULT CMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}
// The start-up deletes the object after the message loop; it never deletes itself.
void CMainWnd::OnFinalMessage(HWND hWnd) {
  HidCmdChannel::ReleaseWindowSlot(mEqualizerManager.cmdChannel.mMainWnd, hWnd);
  WindowImplBase::OnFinalMessage(hWnd);
}
CDuiString CMainWnd::GetSkinFile() { return u"XML_MAIN"; }

CControlUI* CMainWnd::CreateControl(DuiStr pstrClass) { return mainwnd::CreateMainControl(pstrClass); }

// The dispatch of the controls' notifications (main_wnd_dispatch.cpp), then the base's
// handling, which consults the message map.
void CMainWnd::Notify(TNotifyUI& msg) {
  const mainwnd::DispatchTarget target{mEqualizerManager, m_pm, GetHWND(), mEditDpi, mOutputMenuChannel, mMenu};
  if (mainwnd::Dispatch(target, msg)) WindowImplBase::Notify(msg);
}

bool CMainWnd::QueryControlText(DuiStr, DuiStr, CDuiString&) { return false; }

// ---------------------------------------------------------------- initialisation

void CMainWnd::InitWindow() {
  // 1. The channel strips, built into their container with this window's callback.
  if (auto* box = dynamic_cast<CContainerUI*>(m_pm.FindControl(u"channel_settings"))) {
    CDialogBuilder builder;
    CControlUI* strips = builder.Create(u"xml/channel_settings.xml", {}, this, &m_pm, box);
    if (!strips) {
      // The window cannot work without them: the program closes before it connects.
      CPaintManagerUI::ReportLayoutFailure(u"xml/channel_settings.xml");
      return;
    }
    m_pm.InitControls(strips, box);
  }
  // 2. No maximise box and no sizing border.
  SetStyle(GetStyle() & ~(WS_MAXIMIZEBOX | WS_THICKFRAME));
  // 3. The language tables, chosen from "config.ini".
  ConnectLanguageTexts(this);
  LoadStartupLanguages();
  // 4. The skin-change observer never broadcasts: there is nothing to register with.
  // 5. The DPI edit read by "btnDpi".
  mEditDpi = dynamic_cast<CEditUI*>(m_pm.FindControl(u"edt_dpi"));
  // 6. The DPI of the widest monitor; the window goes to that monitor at the layout's
  //    size for it (the start-up centres it afterwards).
  const RECT widest = ApplyDpiLadder(&m_pm);
  PlaceOnWidestMonitor(this, &m_pm, widest);
  // A ladder step too large for the monitor's work area (a panel or dock takes part of
  // it) would put the window's edges off the screen: the next smaller step is taken.
  RECT widestWork = widest;
  for (const screens::Monitor& m : screens::List())
    if (m.rect == widest) widestWork = m.work;
  ApplyDpiWithin(this, &m_pm, mEditDpi, m_pm.GetDPIObj()->GetDPI(), widestWork);
  // 7. The manager finds and sets up its controls.
  mEqualizerManager.Init(&m_pm, GetHWND());
  // 8. One copy per user.
  const platform::InstanceLock::Result lock = mInstanceMutex.Create(InstanceName());
  if (lock == platform::InstanceLock::Result::kAlreadyExists) {
    ShowTip(GetHWND(), u"${mutex_tips}");
    PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  // The first copy, or no lock could be made at all. From here on a termination signal
  // (SIGTERM, SIGINT) closes the window as its close button does, so the device is told
  // that the PC leaves and the log ends in order, even while the first read-all runs.
  mSignalsHooked = platform::InstallTerminationHandler(GetHWND());
  mEqualizerManager.ConnectDevice(false);
  RegisterDeviceNotify(GUID_DEVINTERFACE_HID, GetHWND(), &mDevNotify);
  mDisplayWatcher.Start(GetHWND(), Settings().displayQuietMs);
}

bool CMainWnd::RegisterDeviceNotify(const GUID& classGuid, HWND hWnd, HDEVNOTIFY* out) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_reserved = 0;
  filter.dbcc_classguid = classGuid;
  *out = RegisterDeviceNotification(hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  // The notices come from the machine's hidraw nodes in the product and from the
  // simulated processor in the demo and the tests.
  const bool source = platform::StartDeviceEventSource(platform::HidId{zdev::kVendorId, zdev::kProductId});
  if (!*out || !source) {
    WriteLog(u"RegisterDeviceNotification");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- window messages

LRESULT CMainWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // The close has closed the device; a device still open (a firmware transfer leaves the
  // link to its engine) keeps the lock until the destructor has closed it.
  if (!mEqualizerManager.cmdChannel.IsConnected()) mInstanceMutex.Release();
  bHandled = TRUE;
  return 0;
}

LRESULT CMainWnd::OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;  // the skin's minimum and maximum sizes are not applied
  return 0;
}

LRESULT CMainWnd::OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  return WindowImplBase::OnKeyDown(uMsg, wParam, lParam, bHandled);
}

LRESULT CMainWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  WriteLog(u"on CMainWnd DUI_MSGTYPE_KILLFOCUS\n");
  bHandled = FALSE;
  return 0;
}

LRESULT CMainWnd::OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  return WindowImplBase::OnLButtonDown(uMsg, wParam, lParam, bHandled);
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = FALSE;
  // The device replies (WM_DSP_VALUE, WM_MCU_VALUE, WM_SCENE_VALUE, WM_KTV_VALUE, each
  // record freed once applied), the workers' ordered UI work, and the read-all's
  // WM_DEVICE_CONNECTED (OnDeviceConnected) and WM_DEVICE_DISCONNECT (DisconnectDevice)
  // go to the manager's one entry.
  if (mEqualizerManager.HandleDeviceMessage(uMsg, wParam, lParam)) return 0;
  switch (uMsg) {
    case WM_CLOSE:
      // Tells the device that the PC leaves and closes it; the default handling then
      // destroys the window.
      mEqualizerManager.DisconnectDevice();
      PostQuitMessage(0);
      return 0;
    case WM_SHOWWINDOW:
      m_pm.Invalidate();
      return 0;
    case WM_DISPLAYCHANGE:
      RestartOnDisplayChange();
      return 0;
    case WM_DEVICECHANGE:
      return OnDeviceChange(wParam, lParam, bHandled);
    case WM_MENU_CLICK: {
      // The output, option, scene and advance menus' items; the record is released there.
      popup_menus::MenuActions actions = popup_menus::StandardMenuActions(&mEqualizerManager, GetHWND());
      actions.firmwareUpgrade = [this] { ShowUpdateFwWnd(GetHWND(), &mEqualizerManager.cmdChannel, u""); };
      popup_menus::OnMenuClick(reinterpret_cast<MenuCmd*>(wParam), mOutputMenuChannel, actions);
      bHandled = TRUE;
      return 0;
    }
    case WM_SHOW_LOADING:
      ShowLoading();
      return 0;
    case WM_CLOSE_LOADING:
      CloseLoading();
      bHandled = TRUE;
      return 0;
    case WM_CONNECT_FAILED:
      ShowTip(GetHWND(), u"${device_connect_fail}");
      return 0;
    case WM_DEVICE_BOOT_MODE:
      ShowTip(GetHWND(), u"${device_status_unnormal}");
      ShowUpdateFwWnd(GetHWND(), &mEqualizerManager.cmdChannel, u"");
      return 0;
    case WM_FACTORY_RESET_DONE:
      CloseLoading();
      ShowTip(GetHWND(), u"${device_reboot}");
      return 0;
    case WM_FORCE_UPDATE:
      mEqualizerManager.ForceUpdateFirmware();
      return 0;
    default:
      return 0;
  }
}

LRESULT CMainWnd::OnDeviceChange(WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  const bool arrival = wParam == DBT_DEVICEARRIVAL;
  switch (wParam) {
    case DBT_DEVNODES_CHANGED:
      WriteLog(u"Message DBT_DEVNODES_CHANGED\n");
      bHandled = TRUE;
      return 0;
    case DBT_DEVICEARRIVAL:
      WriteLog(u"Message DBT_DEVICEARRIVAL\n");
      break;
    case DBT_DEVICEREMOVECOMPLETE:
      WriteLog(u"Message DBT_DEVICEREMOVECOMPLETE\n");
      break;
    default:
      WriteLog(u"Message %d\n", static_cast<int>(wParam));
      return 0;
  }
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return 0;
  bHandled = TRUE;
  const auto* iface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
  // The name is held to its buffer: it need not be terminated.
  std::u16string_view name(iface->dbcc_name, wstr::Len(iface->dbcc_name, 260));
  if (!mainwnd::IsProcessorInterface(name)) return 0;
  CloseOneMessageWindow();
  if (arrival)
    mEqualizerManager.DevicePlugin();
  else
    mEqualizerManager.DevicePlugOut();
  return 0;
}

void CMainWnd::CloseOneMessageWindow() {
  // FindWindow looks only at this process's windows and compares titles without regard
  // to case: the message boxes, the about box and the noise dialog all match.
  if (HWND box = ::FindWindow({}, u"MsgWnd")) ::PostMessage(box, WM_CLOSE, 0, 0);
}

void CMainWnd::RestartOnDisplayChange() {
  // One restart at most: a second change while this copy is closing starts nothing.
  if (mRestartRequested) return;
  mRestartRequested = true;
  PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  // The single-instance lock goes with the window, once the close has closed the device,
  // so that the new copy is not refused; the new copy itself is started by the start-up
  // once this window is deleted. Two copies must never hold the processor at once.
}

// ---------------------------------------------------------------- the loading box

void CMainWnd::ShowLoading() {
  // A box that is already open is replaced by the new one.
  CloseLoading();
  auto* box = new CLoadingWnd();
  mLoadingWnd = box;
  HWND handle = nullptr;
  // Returns when the box has closed; it deleted itself then. A box opened by a later
  // request inside this run has taken the slot, and is left to its own run.
  ShowLoadingWnd(GetHWND(), box, [this, box, &handle] { handle = mLoadingHwnd = box->GetHWND(); });
  if (mLoadingHwnd == handle) {
    mLoadingWnd = nullptr;
    mLoadingHwnd = nullptr;
  }
}

void CMainWnd::CloseLoading() {
  if (!mLoadingWnd) return;
  // The user may have closed the box while another window ran over it, so that its run
  // has not returned yet: a box whose window is gone has been deleted and is not touched.
  if (::IsWindow(mLoadingHwnd)) mLoadingWnd->Close(1);
  mLoadingWnd = nullptr;
  mLoadingHwnd = nullptr;
}
