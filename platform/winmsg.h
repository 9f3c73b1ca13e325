// Window handles, message values and posting, as the system code expects them.
//
// HWND values are ids handed out by AllocateWindowHandle(); they are never reused and
// never dereferenced. Delivery is done by a dispatcher that the window toolkit installs;
// tests may install a recording one instead. Without a dispatcher every post fails.
#pragma once

#include <cstdint>

struct HWND__;
using HWND = HWND__*;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using BOOL = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Standard message numbers used by the program.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_DPICHANGED = 0x02E0;
constexpr UINT WM_USER = 0x0400;

// WM_SYSCOMMAND codes.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// Virtual key codes used by the program.
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_F4 = 0x73;

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16));
}

namespace winmsg {

// Frees a record carried by a message (in lParam, or for some messages in wParam).
using RecordFree = void (*)(WPARAM, LPARAM);

// Implemented by the window toolkit (or a test double).
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  // Queues the message for the thread that owns the window; false when the window does
  // not exist. `dropped` (may be null) is called with lParam if the message is queued but
  // the window is destroyed before it is delivered. `after` (may be null) is called with
  // lParam once the message has been handled.
  virtual bool Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, RecordFree dropped, RecordFree after) = 0;
  // Delivers the message on the window's thread and waits for the result; 0 for a gone window.
  virtual LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) = 0;
  virtual bool IsWindow(HWND hwnd) = 0;
};

// Installs the dispatcher (null removes it) and returns the previous one.
Dispatcher* SetDispatcher(Dispatcher* d);
Dispatcher* GetDispatcher();

// A new window handle, never handed out before in this process.
HWND AllocateWindowHandle();

// Posts a message whose lParam is a record: on success the receiver owns it; if the
// window is destroyed before delivery, `dropped` frees it. On failure the caller still
// owns the record.
bool PostRecord(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, RecordFree dropped);

// Posts a message whose lParam is released by `after` once handled (or when dropped).
bool PostOwned(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, RecordFree release);

// The runtime's `free` of the lParam record, as a RecordFree.
void FreeRecord(WPARAM wp, LPARAM lp);

}  // namespace winmsg

bool PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
inline bool PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return PostMessage(hwnd, msg, wp, lp); }
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
inline LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return SendMessage(hwnd, msg, wp, lp); }
bool IsWindow(HWND hwnd);
