#include "toolkit/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "platform/wstr.h"
#include "toolkit/builder.h"
#include "toolkit/dispatcher.h"
#include "toolkit/host_widget.h"
#include "toolkit/window_internal.h"

namespace DuiLib {

namespace {
QString Q(DuiStr s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()>& fn) {
  detail::EnsureApplication();
  if (IsUiThread()) {
    fn();
    return;
  }
  // Callers pass lambdas that capture locals by reference and read the results right afterwards,
  // so fn must have finished before this returns.
  Dispatcher::Instance()->RunBlocking(fn);
}

namespace {
// QRect::right() is one less than x + width, so the exclusive right and bottom edges of a RECT are
// computed from the size.
RECT FromQRect(const QRect& g) { return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()}; }
}  // namespace

std::vector<RECT> GetMonitorRects() {
  detail::EnsureApplication();
  std::vector<RECT> out;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) out.push_back(FromQRect(primary->geometry()));
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) out.push_back(FromQRect(s->geometry()));
  return out;
}

RECT GetVirtualScreenRect() {
  RECT all{};
  // UnionRect ignores an empty operand, so the zero start value does not pull the origin in: one
  // monitor spanning 1920 to 3840 gives left 1920, not 0.
  for (const RECT& r : GetMonitorRects()) UnionRect(&all, all, r);
  return all;
}

RECT GetWorkArea(HWND hWnd) {
  detail::EnsureApplication();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (CWindowWnd* w = CWindowWnd::FromHandle(hWnd); w && w->GetHost() && w->GetHost()->screen())
    screen = w->GetHost()->screen();
  return screen ? FromQRect(screen->availableGeometry()) : RECT{};
}

// ---------------------------------------------------------------- CWindowWnd

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  // DestroyWindow ends by clearing the handle, so a window closed the usual way skips this.
  // WM_DESTROY and OnFinalMessage are not sent here, as the derived part of the object is already
  // gone.
  if (m_hWnd && IsUiThread()) {
    // Destroyed without DestroyWindow: take the native side down without callbacks.
    HWND h = m_hWnd;
    Dispatcher::Instance()->UnregisterWindow(h);
    if (m_pHost) {
      m_pHost->Detach();
      m_pHost->hide();
      m_pHost->deleteLater();
      m_pHost = nullptr;
    }
    m_hWnd = nullptr;
  }
}

CWindowWnd* CWindowWnd::FromHandle(HWND hWnd) { return Dispatcher::Instance()->Lookup(hWnd); }

HWND CWindowWnd::Create(HWND hwndParent, DuiStr pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy) {
  detail::EnsureApplication();
  CDuiString name(pstrName);
  RunOnUiThread([&] { CreateOnUiThread(hwndParent, name, dwStyle, dwExStyle, x, y, cx, cy); });
  return m_hWnd;
}

void CWindowWnd::CreateOnUiThread(HWND hwndParent, DuiStr pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y,
                                  int cx, int cy) {
  if (m_hWnd) return;
  m_hWnd = winmsg::AllocateWindowHandle();
  m_hWndOwner = hwndParent;
  m_sTitle = CDuiString(pstrName);
  m_dwStyle = dwStyle;
  m_dwExStyle = dwExStyle;
  m_pHost = new HostWidget(this);
  Qt::WindowFlags flags = Qt::Window;
  if (dwExStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool;
  if ((dwStyle & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
  if (dwExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  m_pHost->setWindowFlags(flags);
  m_pHost->setWindowTitle(Q(m_sTitle));
  int w = (cx == CW_USEDEFAULT || cx <= 0) ? 100 : cx;
  int h = (cy == CW_USEDEFAULT || cy <= 0) ? 100 : cy;
  int px = x == CW_USEDEFAULT ? 0 : x;
  int py = y == CW_USEDEFAULT ? 0 : y;
  m_pHost->setGeometry(px, py, w, h);
  if (CWindowWnd* owner = FromHandle(hwndParent)) {
    if (owner->m_pHost) {
      m_pHost->winId();
      owner->m_pHost->winId();
      if (m_pHost->windowHandle() && owner->m_pHost->windowHandle())
        m_pHost->windowHandle()->setTransientParent(owner->m_pHost->windowHandle());
    }
  }
  Dispatcher::Instance()->RegisterWindow(m_hWnd, this);
  if (DeliverMessage(WM_CREATE, 0, 0) == -1) {
    // The creation failed (its layout could not be loaded): the native side goes without
    // any callback, and the object stays its owner's, so what the owner does with it
    // next (centre it, run it modally) finds no window and returns at once.
    Dispatcher::Instance()->UnregisterWindow(m_hWnd);
    if (m_pHost) {
      m_pHost->Detach();
      m_pHost->hide();
      m_pHost->deleteLater();
      m_pHost = nullptr;
    }
    m_hWnd = nullptr;
    return;
  }
  if (m_hWnd && (m_dwStyle & WS_VISIBLE)) ShowWindow(true, true);
}

void CWindowWnd::DestroyWindow() {
  if (!m_hWnd || m_bDestroying) return;
  if (!IsUiThread()) {
    RunOnUiThread([this] { DestroyWindow(); });
    return;
  }
  m_bDestroying = true;
  HWND h = m_hWnd;
  for (auto& [id, q] : m_timers)
    if (m_pHost) m_pHost->killTimer(q);
  m_timers.clear();
  // Pending messages of this window are dropped (their records freed) and later posts fail.
  Dispatcher::Instance()->UnregisterWindow(h);
  // The owner is enabled while this window still shows, so activation can pass to it when the host
  // is hidden.
  if (CWindowWnd* owner = FromHandle(m_hWndOwner); owner && m_bModal) owner->EnableWindow(true);
  DeliverMessage(WM_DESTROY, 0, 0);
  // Hands the result stored by WM_CLOSE to a ShowModal waiting on this handle.
  Dispatcher::Instance()->EndModalLoops(h, m_nCloseResult);
  if (m_pHost) {
    // The member is cleared before hide(), so events raised by hiding find no host here;
    // deleteLater is used because this can run inside one of the host's own event handlers.
    HostWidget* host = m_pHost;
    m_pHost = nullptr;
    host->Detach();
    host->hide();
    host->deleteLater();
  }
  // A handler further up the stack is still using the object, so the last step is left to the
  // outermost DeliverMessage.
  if (m_nDepth > 0) {
    m_bPendingFinal = true;
    return;
  }
  RunFinal();
}

void CWindowWnd::RunFinal() {
  HWND h = m_hWnd;
  // Cleared first, so that if OnFinalMessage deletes the object its destructor finds no handle to
  // clean up.
  m_hWnd = nullptr;
  m_bPendingFinal = false;
  OnFinalMessage(h);  // may delete this
}

// Counts nested deliveries. With WM_CLOSE arriving at depth 1, DestroyWindow sends WM_DESTROY at
// depth 2, comes back to depth 1 and sets m_bPendingFinal; RunFinal then runs when the count
// reaches 0. The result is held in a local because the object may be gone by the return.
LRESULT CWindowWnd::DeliverMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  ++m_nDepth;
  LRESULT r = HandleMessage(uMsg, wParam, lParam);
  --m_nDepth;
  if (m_nDepth == 0 && m_bPendingFinal) RunFinal();
  return r;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
  if (!m_pHost) return;
  RunOnUiThread([&] {
    if (!m_pHost) return;
    if (bShow) {
      m_pHost->show();
      if (bTakeFocus) {
        m_pHost->raise();
        m_pHost->activateWindow();
        // A line editor that the window opened while it was shown keeps the keys: the
        // window takes them only when none of its children holds the focus.
        QWidget* inner = m_pHost->focusWidget();
        if (!inner || inner == m_pHost || !m_pHost->isAncestorOf(inner)) m_pHost->setFocus(Qt::ActiveWindowFocusReason);
      }
    } else {
      m_pHost->hide();
    }
  });
}

UINT CWindowWnd::ShowModal() {
  UINT r = 0;
  RunOnUiThread([&] { r = ShowModalOnUiThread(); });
  return r;
}

UINT CWindowWnd::ShowModalOnUiThread() {
  // The window may have been closed before the loop starts; its stored result is then returned at
  // once.
  if (!m_hWnd) return m_nCloseResult;
  HWND self = m_hWnd;
  HWND ownerHandle = m_hWndOwner;
  m_bModal = true;
  if (CWindowWnd* owner = FromHandle(ownerHandle)) owner->EnableWindow(false);
  ShowWindow(true, true);
  Dispatcher::LoopResult res = Dispatcher::Instance()->RunLoop(self, true);
  // `this` may be gone here: the window deleted itself in OnFinalMessage.
  if (CWindowWnd* owner = FromHandle(ownerHandle)) {
    owner->EnableWindow(true);
    if (owner->m_pHost) owner->m_pHost->activateWindow();
  }
  if (res.quit) ::PostQuitMessage(res.quitCode);  // a quit ends the outer loop too
  return res.result;
}

// Posts rather than destroys, so the calling handler finishes first. nRet travels as WM_CLOSE's
// wParam into m_nCloseResult and becomes ShowModal's return value.
void CWindowWnd::Close(UINT nRet) {
  HWND h = m_hWnd.load();
  if (!h) return;
  ::PostMessage(h, WM_CLOSE, nRet, 0);  // fails harmlessly once the window is gone
}

void CWindowWnd::CenterWindow() {
  RunOnUiThread([&] {
    if (!m_pHost) return;
    QRect me = m_pHost->frameGeometry();
    QScreen* screen = m_pHost->screen() ? m_pHost->screen() : QGuiApplication::primaryScreen();
    QRect area;
    if (CWindowWnd* owner = FromHandle(m_hWndOwner); owner && owner->m_pHost && owner->m_pHost->isVisible()) {
      // Over the owner, kept inside the work area of the screen the owner stands on.
      area = owner->m_pHost->frameGeometry();
      if (QScreen* s = QGuiApplication::screenAt(area.center())) screen = s;
      else if (owner->m_pHost->screen()) screen = owner->m_pHost->screen();
    }
    QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    if (area.isNull()) area = work;
    int x = area.x() + (area.width() - me.width()) / 2;
    int y = area.y() + (area.height() - me.height()) / 2;
    // QRect::right() is the last pixel inside, hence the + 1: a work area 1920 wide from 0 and a
    // window 400 wide allow x up to 1520. The outer max makes a window larger than the area keep
    // its top left corner inside it.
    x = std::max(work.left(), std::min(x, work.right() + 1 - me.width()));
    y = std::max(work.top(), std::min(y, work.bottom() + 1 - me.height()));
    m_pHost->move(x, y);
  });
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, uMsg, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, uMsg, wParam, lParam);
}

// A negative size keeps that dimension; SetWindowPos also keeps it for 0, which MoveWindow relies
// on.
void CWindowWnd::ResizeClient(int cx, int cy) {
  RunOnUiThread([&] {
    if (!m_pHost) return;
    m_pHost->resize(cx < 0 ? m_pHost->width() : cx, cy < 0 ? m_pHost->height() : cy);
  });
}

void CWindowWnd::SetWindowText(DuiStr text) {
  m_sTitle = CDuiString(text);
  CDuiString t = m_sTitle;
  RunOnUiThread([&] {
    if (m_pHost) m_pHost->setWindowTitle(Q(t));
  });
}

RECT CWindowWnd::GetWindowRect() const {
  if (!m_pHost) return RECT{};
  QRect g = m_pHost->geometry();
  return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

RECT CWindowWnd::GetClientRect() const {
  if (!m_pHost) return RECT{};
  return RECT{0, 0, m_pHost->width(), m_pHost->height()};
}

void CWindowWnd::SetWindowPos(int x, int y, int cx, int cy) {
  RunOnUiThread([&] {
    if (!m_pHost) return;
    int w = cx > 0 ? cx : m_pHost->width();
    int h = cy > 0 ? cy : m_pHost->height();
    m_pHost->setGeometry(x, y, w, h);
  });
}

void CWindowWnd::MoveWindow(int x, int y) { SetWindowPos(x, y, 0, 0); }

POINT CWindowWnd::ClientToScreen(POINT pt) const {
  if (!m_pHost) return pt;
  QPoint p = m_pHost->mapToGlobal(QPoint(pt.x, pt.y));
  return POINT{p.x(), p.y()};
}

bool CWindowWnd::IsWindowVisible() const { return m_pHost && m_pHost->isVisible(); }

void CWindowWnd::EnableWindow(bool bEnable) {
  m_bEnabled = bEnable;
  if (m_pHost) m_pHost->setEnabled(bEnable);
  DeliverMessage(WM_ENABLE, bEnable ? 1 : 0, 0);
}

bool CWindowWnd::IsMaximized() const { return m_pHost && m_pHost->isMaximized(); }
bool CWindowWnd::IsMinimized() const { return m_pHost && m_pHost->isMinimized(); }
void CWindowWnd::SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }

bool CWindowWnd::SetTimer(std::uintptr_t id, UINT uElapse) {
  if (!m_pHost) return false;
  // Setting an id again replaces its timer instead of leaving the old Qt timer running under a
  // lost number.
  KillTimer(id);
  // At least 1 ms, as Qt fires a 0 ms timer on each pass of its event loop.
  int q = m_pHost->startTimer(static_cast<int>(std::max<UINT>(uElapse, 1)));
  if (!q) return false;
  m_timers[id] = q;
  return true;
}

bool CWindowWnd::KillTimer(std::uintptr_t id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  if (m_pHost) m_pHost->killTimer(it->second);
  m_timers.erase(it);
  return true;
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (uMsg) {
    case WM_CLOSE:
      m_nCloseResult = static_cast<UINT>(wParam);
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a system command itself, so they are masked off
      // before the compare.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Sent through DeliverMessage so that overrides of HandleMessage see the close; with
          // wParam 0 the modal result becomes 0.
          DeliverMessage(WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          if (m_pHost) m_pHost->showMinimized();
          return 0;
        case SC_MAXIMIZE:
          if (m_pHost) m_pHost->showMaximized();
          return 0;
        case SC_RESTORE:
          if (m_pHost) m_pHost->showNormal();
          return 0;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- CNotifyPump

bool CNotifyPump::AddVirtualWnd(DuiStr strName, CNotifyPump* pObject) {
  return m_virtualWnds.emplace(CDuiString(strName), pObject).second;
}

bool CNotifyPump::RemoveVirtualWnd(DuiStr strName) { return m_virtualWnds.erase(CDuiString(strName)) != 0; }

void CNotifyPump::AddNotifyHandler(DuiStr type, DuiStr senderName, std::function<void(TNotifyUI&)> fn) {
  m_entries.push_back({CDuiString(type), CDuiString(senderName), std::move(fn)});
}

// Returns true once a handler has run. The pump of a registered virtual window decides alone, with
// no fall back to m_entries; otherwise entries are tried in the order they were added and the
// first match ends the search.
bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
  if (!msg.sVirtualWnd.empty()) {
    auto it = m_virtualWnds.find(msg.sVirtualWnd);
    if (it != m_virtualWnds.end() && it->second) return it->second->NotifyPump(msg);
  }
  for (const Entry& e : m_entries) {
    if (e.type != msg.sType) continue;
    if (!e.name.empty() && (!msg.pSender || msg.pSender->GetName() != e.name)) continue;
    e.fn(msg);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- WindowImplBase

WindowImplBase::WindowImplBase() {
  // With no sender name this entry matches clicks from any control, and being first it wins over
  // click entries added later to the same pump.
  AddNotifyHandler(DUI_MSGTYPE_CLICK, {}, [this](TNotifyUI& m) { OnClick(m); });
}

WindowImplBase::~WindowImplBase() = default;

void WindowImplBase::OnFinalMessage(HWND) {
  m_pm.RemoveMessageFilter(this);
  m_pm.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI& msg) { NotifyPump(msg); }

void WindowImplBase::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  CDuiString name = msg.pSender->GetName();
  if (name == u"closebtn") Close(1);
  else if (name == u"minbtn") SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == u"maxbtn") SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == u"restorebtn") SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    ResponseDefaultKeyEvent(wParam);
    bHandled = false;  // classified only; the focused control still sees the key
  }
  return 0;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  return wParam == VK_RETURN || wParam == VK_ESCAPE ? 0 : 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = TRUE;
  m_dwStyle &= ~WS_CAPTION;
  if (m_pHost) m_pHost->setWindowFlags(m_pHost->windowFlags() | Qt::FramelessWindowHint);
  m_pm.Init(m_hWnd, this, m_pHost, GetWindowClassName());
  CDialogBuilder builder;
  CDuiString skin = GetSkinFolder() + GetSkinFile();
  CControlUI* root = builder.Create(skin, {}, this, &m_pm);
  if (!root) {
    // Returns only when a handler ends the program; the window is then not created.
    CPaintManagerUI::ReportLayoutFailure(GetSkinFile());
    return -1;
  }
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  m_pm.AddMessageFilter(this);
  SIZE init = m_pm.GetInitSize();
  if (init.cx > 0 && init.cy > 0 && m_pHost)
    m_pHost->resize(m_pm.GetDPIObj()->Scale(init.cx), m_pm.GetDPIObj()->Scale(init.cy));
  DeliverMessage(WM_GETMINMAXINFO, 0, 0);
  InitWindow();
  return 0;
}

// Handlers that leave bHandled FALSE let the message go on to HandleCustomMessage, the controls
// and the base class; for WM_CLOSE that path can end in DestroyWindow.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  SIZE rc = m_pm.GetRoundCorner();
  if (m_pHost && (rc.cx > 0 || rc.cy > 0) && !IsMaximized()) {
    const CDPI* dpi = m_pm.GetDPIObj();
    QPainterPath path;
    // The corner values are full ellipse sizes while Qt wants radii, so a scaled corner of 10
    // gives a radius of 5.
    path.addRoundedRect(QRectF(0, 0, m_pHost->width(), m_pHost->height()), dpi->Scale(rc.cx) / 2.0, dpi->Scale(rc.cy) / 2.0);
    m_pHost->setMask(QRegion(path.toFillPolygon().toPolygon()));
  } else if (m_pHost) {
    m_pHost->clearMask();
  }
  return 0;
}
LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // The layout's "mininfo" and "maxinfo" bound the window's size.
  bHandled = TRUE;
  if (!m_pHost) return 0;
  const CDPI* dpi = m_pm.GetDPIObj();
  SIZE mn = m_pm.GetMinInfo(), mx = m_pm.GetMaxInfo();
  if (mn.cx > 0 || mn.cy > 0) m_pHost->setMinimumSize(dpi->Scale(mn.cx), dpi->Scale(mn.cy));
  // A limit of 0 means none for that axis, so QWIDGETSIZE_MAX is used; passing 0 would shrink the
  // window to nothing.
  if (mx.cx > 0 || mx.cy > 0)
    m_pHost->setMaximumSize(mx.cx > 0 ? dpi->Scale(mx.cx) : QWIDGETSIZE_MAX, mx.cy > 0 ? dpi->Scale(mx.cy) : QWIDGETSIZE_MAX);
  return 0;
}
LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }
LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) { bHandled = FALSE; return 0; }

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = TRUE;
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    DeliverMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  bool wasZoomed = IsMaximized();
  LRESULT r = DefWindowProc(uMsg, wParam, lParam);
  if (wasZoomed != IsMaximized()) {
    bool zoomed = IsMaximized();
    if (CControlUI* c = m_pm.FindControl(u"maxbtn")) c->SetVisible(!zoomed);
    if (CControlUI* c = m_pm.FindControl(u"restorebtn")) c->SetVisible(zoomed);
  }
  return r;
}

// The route of a message is the manager's filters, the matching handler, HandleCustomMessage,
// caption dragging, the controls, then the base class; the first to handle it ends the route.
LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  if (uMsg == WM_PAINT) {
    return 0;
  }
  // WM_CREATE must skip the manager because OnCreate is what initialises it; WM_DESTROY skips it
  // so that no filter can stop the cleanup below.
  if (uMsg != WM_CREATE && uMsg != WM_DESTROY && m_pm.PreMessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  BOOL bHandled = TRUE;
  switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY:
      lRes = OnDestroy(uMsg, wParam, lParam, bHandled);
      // Runs whatever OnDestroy answers, since DestroyWindow releases the host right after this
      // message.
      m_pm.ClearFocusSilently();
      m_pm.DetachHost();
      if (bHandled) return lRes;
      break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_GETMINMAXINFO: lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled); break;
    case WM_KEYDOWN: lRes = OnKeyDown(uMsg, wParam, lParam, bHandled); break;
    case WM_KILLFOCUS: lRes = OnKillFocus(uMsg, wParam, lParam, bHandled); break;
    case WM_SETFOCUS: lRes = OnSetFocus(uMsg, wParam, lParam, bHandled); break;
    case WM_LBUTTONDOWN: lRes = OnLButtonDown(uMsg, wParam, lParam, bHandled); break;
    case WM_LBUTTONUP: lRes = OnLButtonUp(uMsg, wParam, lParam, bHandled); break;
    case WM_MOUSEMOVE: lRes = OnMouseMove(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = FALSE; break;
  }
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  if (uMsg == WM_LBUTTONDOWN && TryCaptionDrag(lParam)) return 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool WindowImplBase::TryCaptionDrag(LPARAM lParam) {
  if (!m_pHost) return false;
  // The casts to short keep negative coordinates: a low word of 0xFFFE is -2.
  POINT pt{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
           static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
  const CDPI* dpi = m_pm.GetDPIObj();
  RECT client = GetClientRect();
  RECT box = dpi->Scale(m_pm.GetSizeBox());
  if ((m_dwStyle & WS_THICKFRAME) && !IsMaximized() && (box.left || box.top || box.right || box.bottom)) {
    // With a scaled box of 4 and a client 800 wide, x from 0 to 3 is the left edge and 796 to 799
    // the right; a press in a corner sets two edges and resizes both ways.
    Qt::Edges edges;
    if (pt.x < client.left + box.left) edges |= Qt::LeftEdge;
    if (pt.x >= client.right - box.right) edges |= Qt::RightEdge;
    if (pt.y < client.top + box.top) edges |= Qt::TopEdge;
    if (pt.y >= client.bottom - box.bottom) edges |= Qt::BottomEdge;
    if (edges) {
      if (QWindow* w = m_pHost->windowHandle()) w->startSystemResize(edges);
      return true;
    }
  }
  RECT cap = m_pm.GetCaptionRect();
  if (cap.bottom <= 0) return false;
  // The caption's right value is an inset from the right edge and its bottom a distance from the
  // top: at scale 1, {0,0,100,30} in a client 800 wide covers x 0 to 699 and y 0 to 29.
  RECT area{client.left + dpi->Scale(cap.left), client.top + dpi->Scale(cap.top), client.right - dpi->Scale(cap.right),
            client.top + dpi->Scale(cap.bottom)};
  if (!PtInRect(area, pt)) return false;
  CControlUI* c = m_pm.FindControl(pt);
  // Controls that take focus or set a cursor keep the press; returning false lets HandleMessage
  // pass it on to the manager.
  if (c && (c->GetControlFlags() & (UIFLAG_TABSTOP | UIFLAG_SETCURSOR))) return false;
  if (QWindow* w = m_pHost->windowHandle()) w->startSystemMove();
  return true;
}

}  // namespace DuiLib

void PostQuitMessage(int nExitCode) { DuiLib::Dispatcher::Instance()->PostQuit(nExitCode); }

// The last argument, a callback in Win32, is ignored, and an unknown handle gives false.
bool SetTimer(HWND hWnd, std::uintptr_t id, UINT uElapse, void*) {
  DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(hWnd);
  return w && w->SetTimer(id, uElapse);
}

bool KillTimer(HWND hWnd, std::uintptr_t id) {
  DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(hWnd);
  return w && w->KillTimer(id);
}

bool DestroyWindow(HWND hWnd) {
  DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(hWnd);
  if (!w) return false;
  w->DestroyWindow();
  return true;
}

HWND FindWindow(DuiLib::DuiStr className, DuiLib::DuiStr title) {
  return DuiLib::Dispatcher::Instance()->FindWindowByName(className, title);
}
