// The paint manager: owns one window's control tree and does its layout, painting, hit
// testing, mouse and keyboard routing, focus, notifications, timers, fonts, default
// styles and DPI. Its static part holds the process-wide resource settings.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/render.h"
#include "toolkit/uidefs.h"

class QWidget;
class QFont;
class QRegion;

namespace DuiLib {

// DPI of one paint manager: scale in percent = dpi * 100 / 96, rounded.
class CDPI {
 public:
  int GetDPI() const { return m_nDPI; }
  int GetScale() const { return m_nScale; }
  void SetScale(UINT dpi);
  int Scale(int iValue) const;
  int ScaleBack(int iValue) const;
  RECT Scale(RECT rc) const;
  SIZE Scale(SIZE sz) const;
  POINT Scale(POINT pt) const;
  // Per-monitor awareness request; a no-op on this platform (Qt's own scaling is off).
  static bool SetDPIAwareness(int value);
  static int GetDPIAwareness();

 private:
  int m_nDPI = 96;
  int m_nScale = 100;
};

struct TFontInfo {
  int id = -1;
  CDuiString sFontName;
  int iSize = 12;  // pixels at 100 %
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
};

class CWindowWnd;

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Binds the manager to a window (done by CWindowWnd / WindowImplBase).
  void Init(HWND hWnd, CWindowWnd* pWindow, QWidget* host, DuiStr name = {});
  HWND GetPaintWindow() const { return m_hWndPaint; }
  CWindowWnd* GetWindow() const { return m_pWindow; }
  QWidget* GetHostWidget() const { return m_pHost; }
  CDuiString GetName() const { return m_sName; }

  // ---- process-wide settings ----
  static void SetInstance(HINSTANCE hInst);
  static HINSTANCE GetInstance();
  // The program file's folder with a trailing separator.
  static CDuiString GetInstancePath();
  static CDuiString GetCurrentPath();
  static HINSTANCE GetResourceDll();
  static void SetResourceDll(HINSTANCE h);
  static void SetResourceType(int type);
  static int GetResourceType();
  static void SetResourcePath(DuiStr path);
  static CDuiString GetResourcePath();
  // Opens the skin archive from memory (kept until Term); false when it cannot be read.
  static bool SetResourceZip(const void* data, unsigned int size, DuiStr password = {});
  static bool SetResourceZip(DuiStr fileName, DuiStr password = {});
  static bool IsResourceZipOpen();
  // Runs the thread's message loop until WM_QUIT; returns its exit code.
  static int MessageLoop();
  // A layout that cannot be loaded (a window's skin file, or one a window builds into
  // itself): ReportLayoutFailure writes "Failed to load the layout: NAME" to standard
  // error, shows it in an error box (not on the offscreen and minimal platforms) and
  // hands it to the handler. Without a handler the process ends there with exit code 1;
  // with one, the window whose layout failed is not created (Create returns null, its
  // object stays its owner's) and the handler ends the program in order.
  static void SetLayoutFailureHandler(std::function<void()> handler);
  static void ReportLayoutFailure(DuiStr layout);
  // Whether a layout failed since the process started.
  static bool LayoutFailed();
  // Frees the archive, the image cache and the shared state.
  static void Term();

  // ---- control tree ----
  // Attaches the root (the manager takes ownership) and lays it out at the next paint.
  bool AttachDialog(CControlUI* pControl);
  CControlUI* GetRoot() const { return m_pRoot; }
  // Introduces a subtree built later (e.g. built into a container) to the name map.
  bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
  // Enters one control (not its children) into the name map; used by SetManager.
  void RegisterControl(CControlUI* pControl);
  bool IsControlAlive(CControlUI* pControl) const { return m_controls.count(pControl) != 0; }
  void ReapObjects(CControlUI* pControl);
  CControlUI* FindControl(DuiStr name) const;
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* pParent, DuiStr name) const;
  CControlUI* FindSubControlByClass(CControlUI* pParent, DuiStr cls, int iIndex = 0);
  std::vector<CControlUI*> FindSubControlsByClass(CControlUI* pParent, DuiStr cls);
  // Name map maintenance for SetName.
  void RenameControl(CControlUI* pControl, DuiStr oldName, DuiStr newName);

  // ---- layout and painting ----
  SIZE GetClientSize() const;
  SIZE GetInitSize() const { return m_szInitWindowSize; }  // layout units
  void SetInitSize(int cx, int cy);
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(RECT rc) { m_rcSizeBox = rc; }
  RECT GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(RECT rc) { m_rcCaption = rc; }
  SIZE GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy) { m_szRoundCorner = {cx, cy}; }
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy) { m_szMinWindow = {cx, cy}; }
  SIZE GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy) { m_szMaxWindow = {cx, cy}; }
  bool IsLayered() const { return m_bLayered; }
  void SetLayered(bool b) { m_bLayered = b; }
  void NeedUpdate() { m_bUpdateNeeded = true; }
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void Invalidate();
  void Invalidate(const RECT& rc);
  // Lays out the tree now if needed.
  void UpdateLayout();
  // Paints the region into the painter (layout first if needed).
  void Paint(QPainter* painter, const RECT& rcPaint);
  // Paints the parts of a dirty region on a black ground: each of its rectangles on its
  // own (clipped to it) when they cover much less than their bounding box, else the box.
  void PaintRegion(QPainter* painter, const QRegion& region);
  int GetPaintCount() const { return m_nPaintCount; }

  // ---- DPI ----
  CDPI* GetDPIObj() { return &m_dpi; }
  const CDPI* GetDPIObj() const { return &m_dpi; }
  // Sets the scale from a DPI value, rescales the window about its top-left (unless
  // maximised), re-lays out and posts WM_USER+2 to the window.
  void SetDPI(int iDPI);
  int GetDPI() const { return m_dpi.GetDPI(); }
  int ScaleValue(int v) const { return m_dpi.Scale(v); }

  // ---- fonts and styles ----
  void AddFont(const TFontInfo& info, bool bDefault);
  const TFontInfo* GetFontInfo(int id) const;  // null → default
  QFont GetQFont(int id) const;
  void SetDefaultFontColor(DWORD c) { m_dwDefaultFontColor = c; }
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultDisabledColor(DWORD c) { m_dwDefaultDisabledColor = c; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void AddDefaultAttributeList(DuiStr controlClass, DuiStr attrList);
  CDuiString GetDefaultAttributeList(DuiStr controlClass) const;
  void SetWindowAttribute(DuiStr name, DuiStr value);

  // ---- focus, capture, states ----
  CControlUI* GetFocus() const { return m_pFocus; }
  // Moves the focus: the loser gets kill focus ("killfocus") before the winner gets set
  // focus ("setfocus"), both synchronously.
  void SetFocus(CControlUI* pControl);
  void SetFocusNeeded(CControlUI* pControl);
  bool SetNextTabControl(bool bForward = true);
  // Whether the focused control shows its focus mark: not after the pointer gave it the
  // focus, until the keyboard is used again (Tab, or any key).
  bool IsFocusMarkShown() const { return !m_bPointerFocus; }
  CControlUI* GetHot() const { return m_pEventHover; }
  CControlUI* GetPushed() const { return m_pEventClick; }
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }
  POINT GetMousePos() const { return m_ptLastMousePos; }
  void SetCursor(UiCursor c);

  // ---- notifications ----
  bool AddNotifier(INotifyUI* pControl);
  bool RemoveNotifier(INotifyUI* pControl);
  // Synchronous unless bAsync: every notifier sees the record before this returns.
  void SendNotify(TNotifyUI& Msg, bool bAsync = false);
  void SendNotify(CControlUI* pControl, DuiStr pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool bAsync = false);
  bool AddMessageFilter(IMessageFilterUI* pFilter);
  bool RemoveMessageFilter(IMessageFilterUI* pFilter);
  // Option groups.
  bool AddOptionGroup(DuiStr group, CControlUI* pControl);
  std::vector<CControlUI*>* GetOptionGroup(DuiStr group);
  void RemoveOptionGroup(DuiStr group, CControlUI* pControl);

  // ---- control timers (UIEVENT_TIMER with wParam = id) ----
  bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
  bool KillTimer(CControlUI* pControl, UINT nTimerID);
  void KillTimer(CControlUI* pControl);
  void RemoveAllTimers();

  // ---- messages from the window ----
  // Input and window messages in window coordinates; returns true when consumed.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  void OnTimerFired(int qtTimerId);
  // The window is going away: timers stop and the host widget is forgotten.
  void DetachHost();
  // Drops the focus without notifications (the window is being destroyed).
  void ClearFocusSilently();
  void FlushAsyncNotify();

  // Records that the toolkit allocates for a receiver (menu clicks): the receiver
  // releases them with FreeRecord, never with free().
  static void* AllocRecord(size_t size);
  static void FreeRecord(void* p);

 private:
  struct TimerInfo {
    CControlUI* pSender;
    UINT nLocalID;
    int qtId;
  };
  void UpdateHot(POINT pt);
  void ResizeForDpi(int oldScale);

  HWND m_hWndPaint = nullptr;
  CWindowWnd* m_pWindow = nullptr;
  QWidget* m_pHost = nullptr;
  CDuiString m_sName;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  bool m_bPointerFocus = false;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventKey = nullptr;
  bool m_bMouseCapture = false;
  bool m_bMouseTracking = false;
  bool m_bUpdateNeeded = true;
  bool m_bFocusNeeded = false;
  bool m_bLayered = false;
  bool m_bInLayout = false;
  POINT m_ptLastMousePos{-1, -1};
  SIZE m_szInitWindowSize{};
  SIZE m_szMinWindow{};
  SIZE m_szMaxWindow{};
  RECT m_rcSizeBox{};
  RECT m_rcCaption{};
  SIZE m_szRoundCorner{};
  int m_nPaintCount = 0;
  CDPI m_dpi;
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
  std::map<int, TFontInfo> m_fonts;
  int m_iDefaultFont = -1;
  std::map<CDuiString, CDuiString> m_defaultAttrs;
  std::multimap<CDuiString, CControlUI*> m_nameMap;
  std::map<CDuiString, std::vector<CControlUI*>> m_optionGroups;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_filters;
  std::vector<TimerInfo> m_timers;
  std::deque<TNotifyUI> m_asyncNotify;
  std::set<CControlUI*> m_controls;
  struct FontCache;
  std::unique_ptr<FontCache> m_fontCache;
};

}  // namespace DuiLib
