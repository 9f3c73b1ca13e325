// Basic types of the window toolkit: geometry, strings, event and notification records,
// state and flag bits, and the small interfaces that windows and controls implement.
// Nothing here includes Qt, so system code can use the toolkit without it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/winmsg.h"


namespace DuiLib {

using CDuiString = std::u16string;
using LPCTSTR = const char16_t*;
using HINSTANCE = void*;
using DuiStr = std::u16string_view;

// Geometry helpers (Windows semantics).
inline bool PtInRect(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
inline bool IsRectEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }
// Intersection; returns false (and an empty result) when they do not meet.
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);
void UnionRect(RECT* out, const RECT& a, const RECT& b);
inline void OffsetRect(RECT* rc, int dx, int dy) {
  rc->left += dx; rc->right += dx; rc->top += dy; rc->bottom += dy;
}
inline RECT MakeRect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// Event codes delivered to CControlUI::DoEvent, in the classic order the system code
// relies on (mouse move 9, button down 13, button up 14, kill focus 23, set focus 24).
enum EVENTTYPE_UI {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN = 2,
  UIEVENT_KEYDOWN = 3,
  UIEVENT_KEYUP = 4,
  UIEVENT_CHAR = 5,
  UIEVENT_SYSKEY = 6,
  UIEVENT__KEYEND = 7,
  UIEVENT__MOUSEBEGIN = 8,
  UIEVENT_MOUSEMOVE = 9,
  UIEVENT_MOUSELEAVE = 10,
  UIEVENT_MOUSEENTER = 11,
  UIEVENT_MOUSEHOVER = 12,
  UIEVENT_BUTTONDOWN = 13,
  UIEVENT_BUTTONUP = 14,
  UIEVENT_RBUTTONDOWN = 15,
  UIEVENT_RBUTTONUP = 16,
  UIEVENT_MBUTTONDOWN = 17,
  UIEVENT_MBUTTONUP = 18,
  UIEVENT_DBLCLICK = 19,
  UIEVENT_CONTEXTMENU = 20,
  UIEVENT_SCROLLWHEEL = 21,
  UIEVENT__MOUSEEND = 22,
  UIEVENT_KILLFOCUS = 23,
  UIEVENT_SETFOCUS = 24,
  UIEVENT_WINDOWSIZE = 25,
  UIEVENT_SETCURSOR = 26,
  UIEVENT_TIMER = 27,
  UIEVENT__LAST = 28,
};

// Scroll-wheel codes carried in the low word of a wheel event's wParam.
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;

// Control state bits.
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_READONLY = 0x20;
constexpr UINT UISTATE_CAPTURED = 0x40;

// Control flags (GetControlFlags).
constexpr UINT UIFLAG_TABSTOP = 0x01;
constexpr UINT UIFLAG_SETCURSOR = 0x02;
constexpr UINT UIFLAG_WANTRETURN = 0x04;

// FindControl flags.
constexpr UINT UIFIND_ALL = 0x00;
constexpr UINT UIFIND_VISIBLE = 0x01;
constexpr UINT UIFIND_ENABLED = 0x02;
constexpr UINT UIFIND_HITTEST = 0x04;
constexpr UINT UIFIND_UPDATETEST = 0x08;
constexpr UINT UIFIND_TOP_FIRST = 0x10;
constexpr UINT UIFIND_ME_FIRST = 0x80;

// Text style flags (the Windows DrawText values).
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Pen styles for CRenderEngine::DrawLine.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;

// Cursors (SetCursor).
enum class UiCursor { Arrow, Hand, SizeWE, SizeNS, SizeAll, IBeam };

// Notification types.
inline constexpr char16_t DUI_MSGTYPE_CLICK[] = u"click";
inline constexpr char16_t DUI_MSGTYPE_SELECTCHANGED[] = u"selectchanged";
inline constexpr char16_t DUI_MSGTYPE_ITEMSELECT[] = u"itemselect";
inline constexpr char16_t DUI_MSGTYPE_ITEMACTIVATE[] = u"itemactivate";
inline constexpr char16_t DUI_MSGTYPE_ITEMCLICK[] = u"itemclick";
inline constexpr char16_t DUI_MSGTYPE_VALUECHANGED[] = u"valuechanged";
inline constexpr char16_t DUI_MSGTYPE_MOVEVALUECHANGED[] = u"movevaluechanged";
inline constexpr char16_t DUI_MSGTYPE_VALUECHANGED_UP[] = u"valuechangedup";
inline constexpr char16_t DUI_MSGTYPE_VALUECHANGED_DOWN[] = u"valuechangeddown";
inline constexpr char16_t DUI_MSGTYPE_VALUECHANGED_LEFT[] = u"valuechangedleft";
inline constexpr char16_t DUI_MSGTYPE_VALUECHANGED_RIGHT[] = u"valuechangedright";
inline constexpr char16_t DUI_MSGTYPE_RETURN[] = u"return";
inline constexpr char16_t DUI_MSGTYPE_SETFOCUS[] = u"setfocus";
inline constexpr char16_t DUI_MSGTYPE_KILLFOCUS[] = u"killfocus";
inline constexpr char16_t DUI_MSGTYPE_TEXTCHANGED[] = u"textchanged";
inline constexpr char16_t DUI_MSGTYPE_WINDOWINIT[] = u"windowinit";
inline constexpr char16_t DUI_MSGTYPE_DROPDOWN[] = u"dropdown";
inline constexpr char16_t DUI_MSGTYPE_TIMER[] = u"timer";
inline constexpr char16_t DUI_MSGTYPE_MENU[] = u"menu";

// Bit of a WM_KEYDOWN lParam that the toolkit sets while Shift is held.
constexpr LPARAM kKeyShiftFlag = LPARAM(1) << 28;

// Messages the toolkit uses on its own windows.
constexpr UINT WM_DUI_DPICHANGED = WM_USER + 2;     // posted after SetDPI
constexpr UINT WM_DUI_ASYNCNOTIFY = 0x8001;         // flushes queued notifications

class CControlUI;
class CPaintManagerUI;

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  char16_t chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Receives a window's notifications.
class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every window message before the controls do; set `handled` to stop it.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Creates controls for layout tags the builder does not know.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(DuiStr pstrClass) = 0;
};

// Answers language keys that the program's text tables lack.
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  // Returns true and fills `out` when it knows the key.
  virtual bool QueryControlText(DuiStr key, DuiStr type, CDuiString& out) = 0;
};

// Attribute value parsing shared by controls and the builder.
namespace attr {
bool IsTrue(DuiStr v);                       // "true" in any case
int ToInt(DuiStr v);                         // leading spaces and sign, digits; 0 otherwise
DWORD ToColor(DuiStr v);                     // hexadecimal AARRGGBB, one leading '#' skipped
RECT ToRect(DuiStr v);                       // "l,t,r,b"
SIZE ToSize(DuiStr v);                       // "cx,cy"
}  // namespace attr

}  // namespace DuiLib
