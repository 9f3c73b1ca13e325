// A window on the main window's two layouts that hosts an equaliser manager the way the
// main window does: the channel strips built into "channel_settings", the custom controls
// from the main window's factory, the manager bound with Init, its messages handed to
// HandleDeviceMessage, and every notification run through the main window's own dispatch.
// Unlike the main window it opens at the DPI the test asks for and neither connects nor
// takes the single-instance lock by itself. Messages the manager leaves to its host are
// recorded; the connect-failed message shows the message box as the main window does.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/equalizer_manager.h"
#include "platform/devnotify.h"
#include "tests/support/pump.h"
#include "toolkit/window.h"

namespace DuiLib {
class CEditUI;
class CMenuWnd;
}  // namespace DuiLib

namespace coretest {

class MainTestWindow : public DuiLib::WindowImplBase {
 public:
  MainTestWindow() = default;

  DuiLib::LPCTSTR GetWindowClassName() const override { return u"EqTestWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_MAIN"; }
  DuiLib::CControlUI* CreateControl(DuiLib::DuiStr tag) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override;

  // Opens the window (1230 x 650 at the paint manager's scale) and lays it out.
  HWND Open(int dpi = 96);
  void Close();

  DuiLib::CPaintManagerUI& PM() { return m_pm; }
  EqualizerManager manager;
  // Runs after the layouts are built and before the manager binds (to take a control
  // away, or to set the model up).
  std::function<void(MainTestWindow&)> beforeInit;

  // The program's worker and notice messages the window received (device replies
  // excepted), in arrival order, whether the manager took them or not.
  std::vector<UINT> HostMessages();
  int Count(UINT msg);
  void ClearHostMessages();

  // Notifications the manager's view operations raised back (type, sender name).
  std::vector<std::pair<std::u16string, std::u16string>> notifications;

 private:
  // What the main window's dispatch reads and writes besides the manager.
  DuiLib::CEditUI* editDpi_ = nullptr;  // "edt_dpi"
  std::int32_t outputMenuChannel_ = 0;
  DuiLib::CMenuWnd* menu_ = nullptr;
  std::mutex mu_;
  std::vector<UINT> host_;
  int dpi_ = 96;
  HDEVNOTIFY notify_ = nullptr;
};

using testsupport::PumpUntil;
// Runs them until nothing is left for a short while.
void PumpIdle();

// The message boxes of app/ installed as the manager's hooks, and every message box of
// the process answered: its text is recorded (language text resolved) and the given
// button clicked (1 confirm, 0 cancel).
void InstallMessageBoxHooks();
void AnswerBoxesWith(int result);
std::vector<std::u16string> TakeBoxTexts();
int BoxCount();

}  // namespace coretest
