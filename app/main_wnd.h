// The program's main window: the skinned layout "XML_MAIN" with the channel strips built
// into it, the owner of the equaliser manager (and through it of the command channel),
// the receiver of the device's replies and of the worker threads' reports, of device
// arrival and removal, and of display-configuration changes. Its notification dispatch
// turns every control's action into one operation of the manager (main_wnd_dispatch.cpp).
//
// One copy runs per user: a second copy shows "${mutex_tips}" and closes without opening
// the device.
#pragma once

#include <cstdint>
#include <string>

#include "core/equalizer_manager.h"
#include "platform/devnotify.h"
#include "platform/display_watch.h"
#include "platform/instance_lock.h"
#include "toolkit/window.h"

namespace DuiLib {
class CEditUI;
class CMenuWnd;
}  // namespace DuiLib

class CLoadingWnd;

// The virtual window "mainpage": registered with the toolkit, its handlers only log.
class CMainPage : public DuiLib::CNotifyPump {
 public:
  CMainPage();
  void SetPaintManager(DuiLib::CPaintManagerUI* pm) { m_pm = pm; }

 private:
  DuiLib::CPaintManagerUI* m_pm = nullptr;
};

class CMainWnd : public DuiLib::WindowImplBase {
 public:
  // Settings of the Linux stand-ins, fixed before the window is created (tests shorten
  // or redirect them).
  struct Options {
    // Screen signals are ignored until none has come for this long after the window's
    // initialisation (a burst while the desktop settles restarts nothing).
    int displayQuietMs = 1500;
    // Name of the single-instance lock; empty: "QUENDALINK_%s" with "zivra dsp".
    std::string instanceName;
  };
  static Options& Settings();

  CMainWnd();
  ~CMainWnd() override;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  UINT GetClassStyle() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(DuiLib::DuiStr pstrClass) override;
  bool QueryControlText(DuiLib::DuiStr key, DuiLib::DuiStr type, DuiLib::CDuiString& out) override;

  // Registers the window for device-interface notices of the class; false (logged) when
  // that fails, and the program runs without plug events.
  bool RegisterDeviceNotify(const GUID& classGuid, HWND hWnd, HDEVNOTIFY* out);

  EqualizerManager& Manager() { return mEqualizerManager; }
  // A display change asked for a new copy; the start-up starts it once this window has
  // been deleted, that is after the device was closed.
  bool RestartRequested() const { return mRestartRequested; }
  bool InstanceLockHeld() const { return mInstanceMutex.Held(); }
  int OutputMenuChannel() const { return mOutputMenuChannel; }
  const platform::DisplayWatcher& DisplayWatch() const { return mDisplayWatcher; }

 private:
  LRESULT OnDeviceChange(WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  void CloseOneMessageWindow();
  void RestartOnDisplayChange();
  void ShowLoading();
  void CloseLoading();

  DuiLib::CEditUI* mEditDpi = nullptr;  // "edt_dpi", borrowed
  EqualizerManager mEqualizerManager;
  std::int32_t mOutputMenuChannel = 0;
  DuiLib::CMenuWnd* mMenu = nullptr;  // owned
  HDEVNOTIFY mDevNotify = nullptr;
  CMainPage mMainPage;
  CLoadingWnd* mLoadingWnd = nullptr;  // not owned; only while its modal run lasts
  HWND mLoadingHwnd = nullptr;         // its window; gone when the user closed the box
  platform::InstanceLock mInstanceMutex;

  platform::DisplayWatcher mDisplayWatcher;
  bool mRestartRequested = false;
  bool mSignalsHooked = false;  // SIGTERM and SIGINT close this window
};
