/*
 * Hosts an equaliser manager in a real window and routes what reaches it. Open creates the window,
 * whose InitWindow builds the strips and binds the manager; Close takes this apart again.
 * Notifications are recorded and then run through the main window's dispatch, while window
 * messages go to the manager first and the remaining program messages and device changes are dealt
 * with here. The second half answers message boxes through self-renewing handlers, which share one
 * locked state with the functions that set the answer and collect the texts.
 */
#include "tests/core/main_test_window.h"

#include <chrono>
#include <thread>

#include "app/main_wnd_dispatch.h"
#include "app/main_wnd_index.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/msg_wnd.h"
#include "core/manager_hooks.h"
#include "platform/appmsg.h"
#include "platform/wstr.h"
#include "toolkit/builder.h"
#include "toolkit/container.h"
#include "toolkit/edit.h"
#include "toolkit/manager.h"
#include "toolkit/menu.h"
#include "toolkit/testing/ui_driver.h"

using namespace DuiLib;

namespace coretest {

CControlUI* MainTestWindow::CreateControl(DuiStr tag) { return mainwnd::CreateMainControl(tag); }

void MainTestWindow::InitWindow() {
  m_pm.SetDPI(dpi_);
  // The strips have to be in place before beforeInit and Init run, since both work on the controls
  // found in m_pm.
  if (auto* box = dynamic_cast<CContainerUI*>(m_pm.FindControl(kChannelSettingsContainer))) {
    CDialogBuilder builder;
    builder.Create(kChannelSettingsLayout, {}, this, &m_pm, box);
  }
  editDpi_ = dynamic_cast<CEditUI*>(m_pm.FindControl(u"edt_dpi"));
  if (beforeInit) beforeInit(*this);
  manager.Init(&m_pm, GetHWND());
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  // The Win32 structure's size: three 4-byte fields, a 16-byte GUID and one 2-byte character make
  // 30, padded to 32.
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_DEVINTERFACE_HID;
  notify_ = RegisterDeviceNotification(GetHWND(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void MainTestWindow::Notify(TNotifyUI& msg) {
  // Recorded before the dispatch, so notifications raised while handling this one come after it. A
  // missing sender is stored as an empty name.
  notifications.emplace_back(std::u16string(msg.sType),
                             msg.pSender ? std::u16string(msg.pSender->GetName()) : std::u16string());
  const mainwnd::DispatchTarget target{manager, m_pm, GetHWND(), editDpi_, outputMenuChannel_, menu_};
  if (mainwnd::Dispatch(target, msg)) WindowImplBase::Notify(msg);
}

LRESULT MainTestWindow::HandleCustomMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) {
  const bool reply = msg == WM_DSP_VALUE || msg == WM_MCU_VALUE || msg == WM_SCENE_VALUE || msg == WM_KTV_VALUE;
  // Recorded before the manager is asked, so Count also sees the messages it takes.
  if (msg >= WM_USER + 200 && msg <= WM_USER + 260 && !reply) {
    std::lock_guard<std::mutex> lock(mu_);
    host_.push_back(msg);
  }
  if (manager.HandleDeviceMessage(msg, wp, lp)) {
    handled = TRUE;
    return 0;
  }
  if (msg == WM_DEVICECHANGE) {
    // The processor's arrival and removal, matched as the main window does.
    const auto* b = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lp);
    // Some device-change events carry no data and have lp at 0, hence the null test.
    if (b && b->dbcc_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
      const bool ours = mainwnd::IsProcessorInterface(b->dbcc_name);
      if (ours && wp == DBT_DEVICEARRIVAL) manager.DevicePlugin();
      if (ours && wp == DBT_DEVICEREMOVECOMPLETE) manager.DevicePlugOut();
    }
    handled = TRUE;
    return 0;
  }
  if (msg >= WM_USER + 200 && msg <= WM_USER + 260) {
    if (msg == WM_CONNECT_FAILED) ManagerMsgBoxEx(GetHWND(), u"${tips}", u"${device_connect_fail}");
    handled = TRUE;
    return 0;
  }
  handled = FALSE;
  return 0;
}

HWND MainTestWindow::Open(int dpi) {
  // Has to be stored before Create, because InitWindow reads it while the window is being created.
  dpi_ = dpi;
  HWND h = Create(nullptr, u"Zivra DSP Audio", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
  m_pm.UpdateLayout();
  return h;
}

void MainTestWindow::Close() {
  // Notices stop first, then the manager disconnects while its window still exists. The handle and
  // the menu are nulled, so a second call skips them.
  if (notify_) UnregisterDeviceNotification(notify_);
  notify_ = nullptr;
  if (GetHWND()) {
    manager.DisconnectDevice();
    ::DestroyWindow(GetHWND());
  }
  if (menu_) {
    CMenuWnd::DestroyMenu();
    delete menu_;
    menu_ = nullptr;
  }
  PumpIdle();
}

std::vector<UINT> MainTestWindow::HostMessages() {
  std::lock_guard<std::mutex> lock(mu_);
  return host_;
}

int MainTestWindow::Count(UINT msg) {
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (UINT m : host_) n += m == msg;
  return n;
}

void MainTestWindow::ClearHostMessages() {
  std::lock_guard<std::mutex> lock(mu_);
  host_.clear();
}

// Pumps five times with short sleeps, about 10 ms in all, to catch messages that other threads
// post in between. Slower work needs PumpUntil and a condition.
void PumpIdle() {
  for (int i = 0; i < 5; ++i) {
    driver::UiDriver::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

namespace {

struct BoxState {
  std::mutex mu;
  std::vector<std::u16string> texts;
  int answer = 1;
  int count = 0;
};

BoxState& Boxes() {
  static BoxState s;
  return s;
}

// A handler serves one box, so it arms its successor, and does so before the click in case the
// click leads to another box. The answer is copied and the lock released first, because that box's
// handler takes the same mutex.
void ArmBoxAnswer() {
  driver::UiDriver::OnNextModal([](CWindowWnd* w) {
    int answer = 1;
    {
      BoxState& s = Boxes();
      std::lock_guard<std::mutex> lock(s.mu);
      CControlUI* text = driver::UiDriver::Find(w, u"MessageText");
      s.texts.push_back(text ? std::u16string(text->GetText()) : std::u16string());
      ++s.count;
      answer = s.answer;
    }
    ArmBoxAnswer();
    CControlUI* button = driver::UiDriver::Find(w, answer == 1 ? u"confirm_btn" : u"cancel_btn");
    if (button) driver::UiDriver::Click(button);
  });
}

}  // namespace

void InstallMessageBoxHooks() {
  // Handlers renew themselves, so they are armed once per process; later calls just restore the
  // hooks, the confirm answer and an empty text list.
  static bool done = false;
  ManagerHooks& h = GetManagerHooks();
  h.msgBox = &ShowMsgWnd;
  h.msgBoxEx = &ShowMsgWndEx;
  // A box takes its answer when its loop starts and gets it a moment later, so boxes that
  // open together (the unplug notice from its own thread beside another) each need one
  // waiting: a few are kept armed, and each answered box arms the next.
  if (!done)
    for (int i = 0; i < 4; ++i) ArmBoxAnswer();
  done = true;
  AnswerBoxesWith(1);
  TakeBoxTexts();
}

void AnswerBoxesWith(int result) {
  std::lock_guard<std::mutex> lock(Boxes().mu);
  Boxes().answer = result;
}

std::vector<std::u16string> TakeBoxTexts() {
  std::lock_guard<std::mutex> lock(Boxes().mu);
  std::vector<std::u16string> out;
  // Swapping under the lock hands out each text once.
  out.swap(Boxes().texts);
  return out;
}

// A running total that is never reset, so tests compare it with an earlier value.
int BoxCount() {
  std::lock_guard<std::mutex> lock(Boxes().mu);
  return Boxes().count;
}

}  // namespace coretest
