// The main window's notification dispatch (main_wnd_dispatch.cpp): every notification of
// its controls becomes one operation of the equaliser manager, chosen by the notification
// type and the sender's name, with the control's index taken from its user data.
// CMainWnd::Notify runs it; a window that hosts the manager on the main window's layouts
// for a test or a benchmark runs the same function, so that what they drive is what the
// program does.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/winmsg.h"

class EqualizerManager;
namespace DuiLib {
class CControlUI;
class CEditUI;
class CMenuWnd;
class CPaintManagerUI;
struct TNotifyUI;
}  // namespace DuiLib

namespace mainwnd {

// What the dispatch works on: the window's equaliser manager and paint manager, the
// window itself (it is minimised and owns the pop-up menus), and the window's members
// that the clicks read ("edt_dpi") and write (the output menu's channel, the menu slot).
struct DispatchTarget {
  EqualizerManager& manager;
  DuiLib::CPaintManagerUI& pm;
  HWND hwnd;
  DuiLib::CEditUI* editDpi;  // may be null
  std::int32_t& outputMenuChannel;
  DuiLib::CMenuWnd*& menu;
};

// Runs the operation of one notification of the window's controls. False when the
// window's base handling must not see the notification (the click of "minbtn"); true for
// every other one, matched or not.
bool Dispatch(const DispatchTarget& target, DuiLib::TNotifyUI& msg);

// The custom controls of the main window's layouts ("Curve", "SButton", "CircleProgress",
// "CurveAc"); null for any other tag. Every window built from those layouts creates its
// custom controls here.
DuiLib::CControlUI* CreateMainControl(std::u16string_view tag);

}  // namespace mainwnd
