// Native windows: CWindowWnd (one top-level Qt widget per window, addressed by an HWND
// id), WindowImplBase (layout from the skin, message map, notification pump), the
// message loop, modal loops and the registry of this process's windows.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <vector>

#include "toolkit/manager.h"
#include "toolkit/uidefs.h"

namespace DuiLib {

// Window styles (the Windows values).
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD UI_WNDSTYLE_FRAME = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
constexpr DWORD UI_WNDSTYLE_DIALOG = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD CS_DBLCLKS = 0x0008;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
constexpr UINT IDOK = 1;
constexpr UINT IDCANCEL = 2;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

class HostWidget;  // the Qt side of a window (internal)

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd.load(); }
  operator HWND() const { return m_hWnd.load(); }
  static CWindowWnd* FromHandle(HWND hWnd);

  // Creates the native window (on the UI thread; a call from another thread is carried
  // out there and waited for). WM_CREATE is handled before this returns.
  HWND Create(HWND hwndParent, DuiStr pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  HWND Create(HWND hwndParent, DuiStr pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc) {
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  }
  HWND CreateDuiWindow(HWND hwndParent, DuiStr pstrWindowName, DWORD dwStyle = 0, DWORD dwExStyle = 0) {
    return Create(hwndParent, pstrWindowName, dwStyle, dwExStyle);
  }
  void DestroyWindow();

  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  // Runs a nested loop until the window is destroyed; the owner is disabled meanwhile.
  // Returns the n of the Close(n) (or WM_CLOSE wParam) that ended it.
  UINT ShowModal();
  // Posts WM_CLOSE with wParam nRet; callable from any thread.
  void Close(UINT nRet = IDOK);
  // Centres over the owner, or on the screen's available area, kept inside it.
  void CenterWindow();
  void SetIcon(UINT) {}

  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sets the client size (layout units are not applied: pixels).
  void ResizeClient(int cx = -1, int cy = -1);

  CDuiString GetWindowText() const { return m_sTitle; }
  void SetWindowText(DuiStr text);
  RECT GetWindowRect() const;  // screen coordinates
  RECT GetClientRect() const;  // (0, 0, width, height)
  void SetWindowPos(int x, int y, int cx, int cy);  // cx or cy <= 0 keeps the size
  void MoveWindow(int x, int y);
  POINT ClientToScreen(POINT pt) const;
  bool IsWindowVisible() const;
  bool IsWindowEnabled() const { return m_bEnabled; }
  void EnableWindow(bool bEnable);
  bool IsMaximized() const;
  bool IsMinimized() const;
  DWORD GetStyle() const { return m_dwStyle; }
  void SetStyle(DWORD dwStyle);
  DWORD GetExStyle() const { return m_dwExStyle; }
  HWND GetOwner() const { return m_hWndOwner; }
  bool IsModal() const { return m_bModal; }
  // WM_TIMER timers of this window.
  bool SetTimer(std::uintptr_t id, UINT uElapse);
  bool KillTimer(std::uintptr_t id);
  HostWidget* GetHost() const { return m_pHost; }

  virtual LPCTSTR GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return 0; }
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Called after the window was destroyed (the object may delete itself here).
  virtual void OnFinalMessage(HWND hWnd);
  // The default handling: WM_CLOSE destroys, WM_SYSCOMMAND carries out the command.
  LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);

  // Internal: used by the host widget and the dispatcher.
  LRESULT DeliverMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

 protected:
  // Read from any thread (Close, PostMessage); written on the UI thread.
  std::atomic<HWND> m_hWnd{nullptr};
  HWND m_hWndOwner = nullptr;
  HostWidget* m_pHost = nullptr;
  CDuiString m_sTitle;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  bool m_bEnabled = true;
  bool m_bModal = false;
  bool m_bDestroying = false;
  bool m_bPendingFinal = false;
  int m_nDepth = 0;
  UINT m_nCloseResult = 0;
  std::map<std::uintptr_t, int> m_timers;  // id → Qt timer id

 private:
  friend class HostWidget;
  void CreateOnUiThread(HWND hwndParent, DuiStr pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy);
  UINT ShowModalOnUiThread();
  void RunFinal();
};

// Routes notifications by type and sender name to handlers; virtual windows (named
// pumps) receive the notifications whose sVirtualWnd names them.
class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;
  bool AddVirtualWnd(DuiStr strName, CNotifyPump* pObject);
  bool RemoveVirtualWnd(DuiStr strName);
  // Returns true when a handler took it.
  bool NotifyPump(TNotifyUI& msg);
  // An empty name matches every sender.
  void AddNotifyHandler(DuiStr type, DuiStr senderName, std::function<void(TNotifyUI&)> fn);

 private:
  struct Entry {
    CDuiString type, name;
    std::function<void(TNotifyUI&)> fn;
  };
  std::vector<Entry> m_entries;
  std::map<CDuiString, CNotifyPump*> m_virtualWnds;
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  virtual void InitWindow() {}
  void OnFinalMessage(HWND hWnd) override;
  void Notify(TNotifyUI& msg) override;
  // The "click" entry of the message map: closebtn closes (WM_CLOSE 1... via Close),
  // minbtn / maxbtn / restorebtn send the matching WM_SYSCOMMAND.
  virtual void OnClick(TNotifyUI& msg);

  virtual CDuiString GetSkinFolder() { return {}; }
  virtual CDuiString GetSkinFile() = 0;
  LPCTSTR GetWindowClassName() const override = 0;
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  CControlUI* CreateControl(DuiStr pstrClass) override { (void)pstrClass; return nullptr; }
  bool QueryControlText(DuiStr, DuiStr, CDuiString&) override { return false; }
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // Return and Escape are classified here and close nothing.
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);

  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  CPaintManagerUI* GetPaintManager() { return &m_pm; }

 protected:
  // A press in the caption area away from interactive controls drags the window.
  bool TryCaptionDrag(LPARAM lParam);
  CPaintManagerUI m_pm;
};

// Screens in physical pixels (Qt's own high-DPI scaling is off): the primary screen
// first, then the others in Qt's order.
std::vector<RECT> GetMonitorRects();
RECT GetVirtualScreenRect();
// The available area (without panels) of the screen that holds the window, or of the
// primary screen for a null or unknown window.
RECT GetWorkArea(HWND hWnd);

// Thread helpers.
bool IsUiThread();
// Runs fn on the UI thread and waits (runs it at once on the UI thread).
void RunOnUiThread(const std::function<void()>& fn);

}  // namespace DuiLib

// Win32-style free functions over the toolkit's windows.
void PostQuitMessage(int nExitCode);
bool SetTimer(HWND hWnd, std::uintptr_t id, UINT uElapse, void* unused = nullptr);
bool KillTimer(HWND hWnd, std::uintptr_t id);
bool DestroyWindow(HWND hWnd);
// Finds a top-level window of this process by class name and/or title (either may be
// empty to match any; titles are compared without regard to case).
HWND FindWindow(DuiLib::DuiStr className, DuiLib::DuiStr title);
