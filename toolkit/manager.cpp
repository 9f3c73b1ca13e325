/*
 * Backs one window's control tree with a registry of live control pointers, and nearly everything
 * else here leans on that set: focus changes look a control up in it again after running handlers,
 * since a handler may destroy it. Controls enter through RegisterControl and leave through
 * ReapObjects, which clears the focus, hover, timer, option group and queued notification
 * references to them. Painting runs the layout first, so positions are current before the tree is
 * drawn. The static functions work on process-wide state; the skin resources and the layout
 * failure handler are guarded by mutexes, while the tree, focus and timer code takes no lock.
 */
#include "toolkit/manager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QFont>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWidget>
#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>
#include <unistd.h>

#include "platform/systime.h"
#include "platform/wstr.h"
#include "toolkit/container.h"
#include "toolkit/resources.h"
#include "toolkit/resources_internal.h"
#include "toolkit/window.h"
#include "toolkit/window_internal.h"

namespace DuiLib {

// ---------------------------------------------------------------- DPI

void CDPI::SetScale(UINT dpi) {
  // Zero is ignored and keeps the former scale, so ScaleBack never divides by zero. 144 DPI gives
  // 150 and 120 DPI gives 125.
  if (dpi == 0) return;
  m_nDPI = static_cast<int>(dpi);
  m_nScale = static_cast<int>(std::lround(dpi * 100.0 / 96.0));
}
// Rounded to the nearest pixel (halves away from zero), so a 1-pixel line stays 1 pixel
// at 80 % instead of becoming 0, which layouts read as "stretch".
int CDPI::Scale(int v) const {
  if (m_nScale == 100) return v;
  // The product is taken in 64 bits so that large coordinates do not overflow. At 125 %, 3 becomes
  // 375, plus 50 is 425, which gives 4; -3 gives -4 by the mirrored branch.
  long long p = static_cast<long long>(v) * m_nScale;
  return static_cast<int>(p >= 0 ? (p + 50) / 100 : -((-p + 50) / 100));
}
// Truncates toward zero where Scale rounds, so the two are not exact inverses for every pixel
// value. At 150 %, 1 scales to 2 and comes back as 200 / 150 = 1, but a pixel value of 1 comes
// back as 0.
int CDPI::ScaleBack(int v) const { return m_nScale == 100 ? v : static_cast<int>(static_cast<long long>(v) * 100 / m_nScale); }
RECT CDPI::Scale(RECT rc) const { return RECT{Scale(rc.left), Scale(rc.top), Scale(rc.right), Scale(rc.bottom)}; }
SIZE CDPI::Scale(SIZE sz) const { return SIZE{Scale(sz.cx), Scale(sz.cy)}; }
POINT CDPI::Scale(POINT pt) const { return POINT{Scale(pt.x), Scale(pt.y)}; }
namespace { int g_awareness = 0; }
bool CDPI::SetDPIAwareness(int value) { g_awareness = value; return true; }
int CDPI::GetDPIAwareness() { return g_awareness; }

// ---------------------------------------------------------------- statics

namespace {
HINSTANCE g_instance = nullptr;
HINSTANCE g_resourceDll = nullptr;
}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE hInst) {
  g_instance = hInst;
  detail::EnsureApplication();
}
HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }
// Until a separate resource module is set, resources are taken from the program's own instance.
HINSTANCE CPaintManagerUI::GetResourceDll() { return g_resourceDll ? g_resourceDll : g_instance; }
void CPaintManagerUI::SetResourceDll(HINSTANCE h) { g_resourceDll = h; }

CDuiString CPaintManagerUI::GetInstancePath() {
  std::error_code ec;
  std::string exe;
  char buf[4096];
  // readlink does not terminate the string, so the returned length is what bounds it. When the
  // link cannot be read, exe stays empty, no slash is found and the result is "./". For
  // "/opt/app/demo" the result is "/opt/app/".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n > 0) exe.assign(buf, static_cast<size_t>(n));
  size_t slash = exe.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
  return wstr::PathToWide(dir);
}

CDuiString CPaintManagerUI::GetCurrentPath() {
  char buf[4096];
  // Failure gives an empty string with no separator, so a caller that appends a file name gets a
  // path relative to the current folder.
  if (!::getcwd(buf, sizeof(buf))) return {};
  std::string s(buf);
  // The file system root already ends in a slash and must not get a second one.
  if (s.empty() || s.back() != '/') s += '/';
  return wstr::PathToWide(s);
}

void CPaintManagerUI::SetResourceType(int type) {
  std::lock_guard<std::mutex> lock(res::GetState().mu);
  res::GetState().type = type;
}
int CPaintManagerUI::GetResourceType() {
  std::lock_guard<std::mutex> lock(res::GetState().mu);
  return res::GetState().type;
}
void CPaintManagerUI::SetResourcePath(DuiStr path) {
  // Backslashes are turned into slashes on a private copy before the lock is taken, so paths
  // written in the Windows style work and the lock is held just for the assignment. No trailing
  // slash is added, and SetResourceZip joins the file name directly to this path, so the caller
  // has to supply one.
  CDuiString p(path);
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  std::lock_guard<std::mutex> lock(res::GetState().mu);
  res::GetState().resourcePath = p;
}
CDuiString CPaintManagerUI::GetResourcePath() {
  std::lock_guard<std::mutex> lock(res::GetState().mu);
  return res::GetState().resourcePath;
}

bool CPaintManagerUI::SetResourceZip(const void* data, unsigned int size, DuiStr password) {
  // The archive is opened before the lock is taken. A failed open stores null, so an archive that
  // was open before is closed in either case.
  auto a = CSkinArchive::OpenMemory(data, size, wstr::WideToAnsi(password));
  std::lock_guard<std::mutex> lock(res::GetState().mu);
  res::GetState().archive = std::move(a);
  return res::GetState().archive != nullptr;
}

bool CPaintManagerUI::SetResourceZip(DuiStr fileName, DuiStr password) {
  // GetResourcePath takes and releases the state mutex itself, so it has to run before the lock
  // below; std::mutex cannot be locked twice by one thread.
  std::string path = wstr::WideToPath(GetResourcePath()) + wstr::WideToPath(fileName);
  std::ifstream in(path, std::ios::binary);
  // The name is tried under the resource path first and then as given. If neither opens, the
  // function returns before touching the shared state, and the archive already open stays in use.
  if (!in) in.open(wstr::WideToPath(fileName), std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto& st = res::GetState();
  std::lock_guard<std::mutex> lock(st.mu);
  // The old archive goes before the bytes it was opened on are replaced. The new one is opened on
  // the stored vector rather than the local one, so its bytes last as long as the shared state
  // keeps them.
  st.archive.reset();
  st.zipFileData = std::move(data);
  st.archive = CSkinArchive::OpenMemory(st.zipFileData.data(), st.zipFileData.size(), wstr::WideToAnsi(password));
  return st.archive != nullptr;
}

bool CPaintManagerUI::IsResourceZipOpen() {
  std::lock_guard<std::mutex> lock(res::GetState().mu);
  return res::GetState().archive != nullptr;
}

int CPaintManagerUI::MessageLoop() { return detail::RunMessageLoop(); }

namespace {
std::mutex g_layoutFailureMu;
std::function<void()> g_layoutFailureHandler;
std::atomic<bool> g_layoutFailed{false};
}  // namespace

void CPaintManagerUI::SetLayoutFailureHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(g_layoutFailureMu);
  g_layoutFailureHandler = std::move(handler);
}

void CPaintManagerUI::ReportLayoutFailure(DuiStr layout) {
  // The flag is set before anything is shown or called, so LayoutFailed is already true while the
  // error box is open and inside the handler.
  g_layoutFailed.store(true);
  const std::string msg = "Failed to load the layout: " + wstr::WideToUtf8(layout);
  std::fprintf(stderr, "%s\n", msg.c_str());
  if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
      QGuiApplication::platformName() != QLatin1String("minimal"))
    QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromStdString(msg));
  // The handler is copied under the lock and called after its release, so it may itself call
  // SetLayoutFailureHandler without a deadlock.
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(g_layoutFailureMu);
    handler = g_layoutFailureHandler;
  }
  if (!handler) std::exit(1);
  handler();
}

bool CPaintManagerUI::LayoutFailed() { return g_layoutFailed.load(); }

void CPaintManagerUI::Term() {
  CImageCache::GetInstance()->Clear();
  auto& st = res::GetState();
  std::lock_guard<std::mutex> lock(st.mu);
  // The archive is released before the bytes it may have been opened on, the same order as in
  // SetResourceZip.
  st.archive.reset();
  st.zipFileData.clear();
}

// Raw storage from the global operator new: no constructor runs, and running out of memory throws
// instead of returning null. FreeRecord is the matching release; it runs no destructor and accepts
// null.
void* CPaintManagerUI::AllocRecord(size_t size) { return ::operator new(size); }
void CPaintManagerUI::FreeRecord(void* p) { ::operator delete(p); }

// ---------------------------------------------------------------- instance

struct CPaintManagerUI::FontCache {
  std::map<int, QFont> fonts;
  int scale = 0;
};

CPaintManagerUI::CPaintManagerUI() : m_fontCache(std::make_unique<FontCache>()) {}

CPaintManagerUI::~CPaintManagerUI() {
  // Timers stop while the host pointer is still at hand. The event pointers and m_pRoot are
  // cleared before the tree is deleted, so code reached from a control's destructor finds no focus
  // and no root to use.
  RemoveAllTimers();
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
  CControlUI* root = m_pRoot;
  m_pRoot = nullptr;
  delete root;
  m_asyncNotify.clear();
}

void CPaintManagerUI::Init(HWND hWnd, CWindowWnd* pWindow, QWidget* host, DuiStr name) {
  m_hWndPaint = hWnd;
  m_pWindow = pWindow;
  m_pHost = host;
  m_sName = CDuiString(name);
  if (host) detail::SetHostManager(host, this);
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
  if (!pControl) return false;
  // The old focus gets its kill-focus event and notification while its tree still exists. The
  // remaining event pointers are then cleared before that tree is deleted, so none is left
  // pointing into it.
  SetFocus(nullptr);
  m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
  // Attaching the present root again must not delete it; it is just initialised and laid out once
  // more.
  if (m_pRoot && m_pRoot != pControl) delete m_pRoot;
  m_pRoot = pControl;
  m_bUpdateNeeded = true;
  return InitControls(pControl, nullptr);
}

namespace {
// Used as a search that never finds anything: returning null lets the walk go on, so each visited
// control ends up in the vector.
CControlUI* CollectProc(CControlUI* c, void* data) {
  static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
  return nullptr;
}
// A snapshot of the tree with the root first, hidden and disabled controls included. It holds
// plain pointers, so it is good just until a control is destroyed. A null root gives an empty
// list.
std::vector<CControlUI*> Subtree(CControlUI* root) {
  std::vector<CControlUI*> v;
  if (root) root->FindControl(CollectProc, &v, UIFIND_ALL | UIFIND_ME_FIRST);
  return v;
}
}  // namespace

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
  if (!pControl) return false;
  // Without an explicit parent the control keeps the one it has, so a subtree already placed in a
  // container stays there.
  pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
  return true;
}

void CPaintManagerUI::RegisterControl(CControlUI* c) {
  if (!c) return;
  // The set insertion makes a repeated call harmless: Init runs and the name is entered just for a
  // control that was not registered. It is in the set before Init runs, so IsControlAlive already
  // answers true there.
  if (m_controls.insert(c).second) {
    if (!c->GetName().empty()) m_nameMap.emplace(c->GetName(), c);
    c->Init();
  }
}

void CPaintManagerUI::RenameControl(CControlUI* c, DuiStr oldName, DuiStr newName) {
  // A control that is not registered has no name entry to move; RegisterControl will enter it
  // under whatever name it has by then.
  if (!m_controls.count(c)) return;
  // Several controls may share a name, so the entry is picked by its pointer among those with the
  // old name. The loop stops at the erase, which makes the iterator invalid.
  auto range = m_nameMap.equal_range(CDuiString(oldName));
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == c) { m_nameMap.erase(it); break; }
  if (!newName.empty()) m_nameMap.emplace(CDuiString(newName), c);
}

// Removes the references this manager holds to a control that is going away. An unknown or already
// reaped control is ignored, and the pointer is compared but not dereferenced here.
void CPaintManagerUI::ReapObjects(CControlUI* c) {
  if (!c || !m_controls.erase(c)) return;
  if (m_pFocus == c) m_pFocus = nullptr;
  if (m_pEventHover == c) m_pEventHover = nullptr;
  if (m_pEventClick == c) { m_pEventClick = nullptr; m_bMouseCapture = false; }
  if (m_pEventKey == c) m_pEventKey = nullptr;
  KillTimer(c);
  // The whole map is searched by pointer, so the entry is found without asking the control for its
  // name.
  for (auto it = m_nameMap.begin(); it != m_nameMap.end();)
    it = it->second == c ? m_nameMap.erase(it) : std::next(it);
  for (auto& [g, v] : m_optionGroups) v.erase(std::remove(v.begin(), v.end(), c), v.end());
  // Queued notifications stay in the queue but lose their sender, which is how FlushAsyncNotify
  // knows to skip them.
  for (auto& n : m_asyncNotify)
    if (n.pSender == c) n.pSender = nullptr;
}

CControlUI* CPaintManagerUI::FindControl(DuiStr name) const {
  // When several controls share the name, which of them find returns is not specified.
  // FindSubControlByName walks the tree instead and so depends on tree order.
  auto it = m_nameMap.find(CDuiString(name));
  return it == m_nameMap.end() ? nullptr : it->second;
}

namespace {
// Accepts the first control offered, so the search flags alone decide the hit: visible, under the
// point, topmost first.
CControlUI* HitProc(CControlUI* c, void*) { return c; }
struct NameFind { DuiStr name; };
CControlUI* NameProc(CControlUI* c, void* d) {
  return c->GetName() == static_cast<NameFind*>(d)->name ? c : nullptr;
}
}  // namespace

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(HitProc, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, DuiStr name) const {
  // A null parent means the whole tree. The parent itself is tested first and can be the result.
  if (!pParent) pParent = m_pRoot;
  if (!pParent) return nullptr;
  NameFind f{name};
  return pParent->FindControl(NameProc, &f, UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* pParent, DuiStr cls, int iIndex) {
  // Gathers all the matches and then indexes them, so 0 is the first match; a negative or too
  // large index gives null. Use FindSubControlsByClass rather than calling this in a loop over the
  // index.
  auto v = FindSubControlsByClass(pParent, cls);
  return iIndex >= 0 && iIndex < static_cast<int>(v.size()) ? v[static_cast<size_t>(iIndex)] : nullptr;
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* pParent, DuiStr cls) {
  std::vector<CControlUI*> out;
  for (CControlUI* c : Subtree(pParent ? pParent : m_pRoot))
    if (c->GetInterface(cls) || DuiStr(c->GetClass()) == cls) out.push_back(c);
  return out;
}

// ---------------------------------------------------------------- layout and paint

SIZE CPaintManagerUI::GetClientSize() const {
  // The host's real size in pixels. Before there is a host, the initial size stands in, scaled
  // from layout units: 800 x 600 at 150 % gives 1200 x 900.
  if (m_pHost) return SIZE{m_pHost->width(), m_pHost->height()};
  return m_dpi.Scale(m_szInitWindowSize);
}

void CPaintManagerUI::SetInitSize(int cx, int cy) { m_szInitWindowSize = SIZE{cx, cy}; }

void CPaintManagerUI::Invalidate() {
  if (!m_pHost) return;
  detail::UpdateWidget(m_pHost, nullptr);
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (!m_pHost || IsRectEmpty(rc)) return;
  detail::UpdateWidget(m_pHost, &rc);
}

void CPaintManagerUI::UpdateLayout() {
  // The flag keeps a layout pass from starting inside another, since code run by SetPos may ask
  // for a layout again.
  if (!m_pRoot || m_bInLayout) return;
  if (!m_bUpdateNeeded && !m_pRoot->IsUpdateNeeded()) return;
  m_bInLayout = true;
  SIZE sz = GetClientSize();
  m_pRoot->SetPos(RECT{0, 0, sz.cx, sz.cy}, false);
  // Cleared after SetPos, so NeedUpdate calls made during the pass do not start another one.
  m_bUpdateNeeded = false;
  m_bInLayout = false;
  // Focus waits for the layout to end. The request is cleared first because SetNextTabControl
  // calls UpdateLayout again and would otherwise meet the same request.
  if (m_bFocusNeeded) {
    m_bFocusNeeded = false;
    SetNextTabControl(true);
  }
}

void CPaintManagerUI::Paint(QPainter* painter, const RECT& rcPaint) {
  UpdateLayout();
  if (!m_pRoot) return;
  UIRenderContext ctx(painter);
  m_pRoot->DoPaint(&ctx, rcPaint, nullptr);
  // Counts drawing passes, not windows refreshed: PaintRegion adds one for each piece it paints.
  ++m_nPaintCount;
}

void CPaintManagerUI::PaintRegion(QPainter* painter, const QRegion& region) {
  const QRect box = region.boundingRect();
  if (box.isEmpty()) return;
  // Done before the root's colour and position are read, since layout can change the rectangle
  // that decides whether the black ground is needed.
  UpdateLayout();
  // A root that fills itself with an opaque colour covers the black ground anyway.
  bool opaqueRoot = false;
  if (CRenderEngine::CachingEnabled() && m_pRoot && m_pRoot->IsVisible()) {
    const SIZE round = m_pRoot->GetBorderRound();
    // The root hides the ground when its alpha is full, it has no second background colour and its
    // corners are not rounded; rounded corners would leave parts of the ground showing.
    opaqueRoot = (m_pRoot->GetBkColor() >> 24) == 0xFF && m_pRoot->GetBkColor2() == 0 && round.cx <= 0 && round.cy <= 0;
  }
  auto paintRect = [&](const QRect& r, bool clip) {
    if (clip) {
      painter->save();
      // Intersecting keeps the clip already set on the painter, where a plain replacement would
      // let the piece draw outside the dirty region.
      painter->setClipRect(r, Qt::IntersectClip);
    }
    const RECT root = m_pRoot ? m_pRoot->GetPos() : RECT{};
    // QRect's right and bottom name the last pixel inside, while a RECT's name the first one
    // outside. A root with right 100 covers a QRect whose right() is 99, hence the strict
    // comparison; the + 1 passed to Paint makes the same conversion.
    const bool covered = opaqueRoot && root.left <= r.left() && root.top <= r.top() && root.right > r.right() &&
                         root.bottom > r.bottom();
    if (!covered) painter->fillRect(r, Qt::black);
    Paint(painter, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    if (clip) painter->restore();
  };
  // Qt splits a region into bands of rectangles, and one dirty rectangle beside another
  // becomes several bands; painting each costs a walk of the tree. Bands that touch are
  // painted together, as the box around them (the region still clips), so each dirty
  // area is painted once; many pieces, or pieces that fill most of their box, are painted
  // as the box.
  constexpr int kMaxPieces = 12;
  std::vector<QRect> parts(region.begin(), region.end());
  std::vector<int> group(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) group[i] = static_cast<int>(i);
  // Follows parent links to the representative of a group, which is the index that points to
  // itself.
  auto root = [&](int i) {
    while (group[static_cast<size_t>(i)] != i) i = group[static_cast<size_t>(i)];
    return i;
  };
  // True for rectangles that overlap or share part of an edge. One spanning x 0 to 9 touches one
  // starting at x 10 if their rows overlap; two that meet just at a corner share neither rows nor
  // columns and stay apart.
  auto touch = [](const QRect& a, const QRect& b) {
    const bool xOverlap = a.left() <= b.right() && b.left() <= a.right();
    const bool yOverlap = a.top() <= b.bottom() && b.top() <= a.bottom();
    return (xOverlap && (yOverlap || a.bottom() + 1 == b.top() || b.bottom() + 1 == a.top())) ||
           (yOverlap && (a.right() + 1 == b.left() || b.right() + 1 == a.left()));
  };
  // Testing every pair is quadratic, so it is limited to 64 rectangles, 2016 pairs. Beyond that
  // each stays its own piece, the count exceeds kMaxPieces and the box is painted.
  if (parts.size() <= 64) {
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j)
        if (touch(parts[i], parts[j]))
          group[static_cast<size_t>(root(static_cast<int>(j)))] = root(static_cast<int>(i));
  }
  std::vector<QRect> pieces;
  // Maps a group's representative to its index in pieces, with -1 until the group's first
  // rectangle is met. Later members widen that piece's box.
  std::vector<int> pieceOf(parts.size(), -1);
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t g = static_cast<size_t>(root(static_cast<int>(i)));
    if (pieceOf[g] < 0) {
      pieceOf[g] = static_cast<int>(pieces.size());
      pieces.push_back(parts[i]);
    } else {
      QRect& p = pieces[static_cast<size_t>(pieceOf[g])];
      p = p.united(parts[i]);
    }
  }
  long long area = 0;
  // Boxes around separate groups can overlap, and the shared part is then counted twice, which
  // leans the choice toward one paint of the whole box.
  for (const QRect& r : pieces) area += static_cast<long long>(r.width()) * r.height();
  const long long boxArea = static_cast<long long>(box.width()) * box.height();
  const int count = static_cast<int>(pieces.size());
  // The box wins above 70 % cover. In a box of 10000 pixels, pieces of 5000 in total are painted
  // one by one (50000 is not above 70000), while 8000 in total leads to a single paint.
  if (!CRenderEngine::CachingEnabled() || count <= 1 || count > kMaxPieces || area * 10 > boxArea * 7) {
    paintRect(box, false);
    return;
  }
  for (const QRect& r : pieces) paintRect(r, true);
}

// ---------------------------------------------------------------- DPI

void CPaintManagerUI::SetDPI(int iDPI) {
  if (iDPI <= 0) return;
  int oldScale = m_dpi.GetScale();
  m_dpi.SetScale(static_cast<UINT>(iDPI));
  // Cached fonts have pixel sizes computed at the old DPI, so they go even when the rounded
  // percentage turns out the same.
  m_fontCache->fonts.clear();
  if (m_dpi.GetScale() != oldScale) {
    // Images stretched to their sizes at the old scale are not drawn again: at a high
    // scale they are large, so they go now instead of when the cache is full.
    CRenderEngine::ClearCaches();
    // Needs the new scale already stored in m_dpi and the old one passed in, since the window
    // grows by the ratio of the two.
    ResizeForDpi(oldScale);
    // What the old scale's images, fonts and layout held goes back to the system rather
    // than staying with the allocator for sizes this window no longer uses.
    ::malloc_trim(0);
  }
  m_bUpdateNeeded = true;
  if (m_pRoot) m_pRoot->NeedUpdate();
  Invalidate();
  if (m_hWndPaint) ::PostMessage(m_hWndPaint, WM_DUI_DPICHANGED, 0, 0);
}

void CPaintManagerUI::ResizeForDpi(int oldScale) {
  if (!m_pWindow || !m_pHost || oldScale <= 0) return;
  // A maximised window keeps its size; its content is still laid out again by SetDPI.
  if (m_pWindow->IsMaximized()) return;
  RECT rc = m_pWindow->GetWindowRect();
  // Starts from the window's present size, so a size the user chose is kept in proportion: 1000
  // wide going from 100 % to 125 % becomes 1250. The 64-bit product avoids overflow, and fractions
  // are dropped.
  int w = static_cast<int>(static_cast<long long>(rc.right - rc.left) * m_dpi.GetScale() / oldScale);
  int h = static_cast<int>(static_cast<long long>(rc.bottom - rc.top) * m_dpi.GetScale() / oldScale);
  m_pWindow->SetWindowPos(rc.left, rc.top, w, h);
}

// ---------------------------------------------------------------- fonts and styles

void CPaintManagerUI::AddFont(const TFontInfo& info, bool bDefault) {
  m_fonts[info.id] = info;
  // The first font added becomes the default even when not marked so. A later one marked as
  // default replaces it.
  if (bDefault || m_iDefaultFont < 0) m_iDefaultFont = info.id;
  // The whole cache goes, not just this id: fonts asked for under an unknown id were built from
  // the default, which may have just changed.
  m_fontCache->fonts.clear();
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int id) const {
  auto it = m_fonts.find(id);
  if (it != m_fonts.end()) return &it->second;
  // An unknown id falls back to the default font, and the result is null just when that is not
  // there either. The pointer refers to the map's own entry, so a later AddFont with the same id
  // changes what it shows.
  it = m_fonts.find(m_iDefaultFont);
  return it == m_fonts.end() ? nullptr : &it->second;
}

QFont CPaintManagerUI::GetQFont(int id) const {
  auto cached = m_fontCache->fonts.find(id);
  if (cached != m_fontCache->fonts.end()) return cached->second;
  const TFontInfo* info = GetFontInfo(id);
  QFont f;
  QStringList families;
  if (info && !info->sFontName.empty())
    families << QString::fromUtf16(info->sFontName.data(), static_cast<qsizetype>(info->sFontName.size()));
  // The fallback families follow the requested one, so text still gets a font when that one is not
  // installed or lacks the characters.
  families << QStringLiteral("WenQuanYi Micro Hei") << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("DejaVu Sans");
  f.setFamilies(families);
  // QFont needs a pixel size above zero, so tiny or zero sizes become 1. The default of 12 gives
  // 18 at 150 %.
  f.setPixelSize(std::max(1, m_dpi.Scale(info ? info->iSize : 12)));
  if (info) {
    f.setBold(info->bBold);
    f.setUnderline(info->bUnderline);
    f.setItalic(info->bItalic);
  }
  m_fontCache->fonts.emplace(id, f);
  return f;
}

void CPaintManagerUI::AddDefaultAttributeList(DuiStr controlClass, DuiStr attrList) {
  // Keys are lower-cased here and in the lookup, so class names match whatever their ASCII case. A
  // second list for the same class replaces the first instead of adding to it.
  m_defaultAttrs[wstr::ToLowerAscii(controlClass)] = CDuiString(attrList);
}

CDuiString CPaintManagerUI::GetDefaultAttributeList(DuiStr controlClass) const {
  auto it = m_defaultAttrs.find(wstr::ToLowerAscii(controlClass));
  return it == m_defaultAttrs.end() ? CDuiString() : it->second;
}

// Names are compared with their case, and unknown ones are ignored. The sizes and rectangles are
// stored as written, without applying the DPI scale.
void CPaintManagerUI::SetWindowAttribute(DuiStr name, DuiStr value) {
  if (name == u"size") {
    SIZE s = attr::ToSize(value);
    SetInitSize(s.cx, s.cy);
  } else if (name == u"sizebox") {
    SetSizeBox(attr::ToRect(value));
  } else if (name == u"caption") {
    SetCaptionRect(attr::ToRect(value));
  } else if (name == u"roundcorner") {
    SIZE s = attr::ToSize(value);
    SetRoundCorner(s.cx, s.cy);
  } else if (name == u"mininfo") {
    SIZE s = attr::ToSize(value);
    SetMinInfo(s.cx, s.cy);
  } else if (name == u"maxinfo") {
    SIZE s = attr::ToSize(value);
    SetMaxInfo(s.cx, s.cy);
  } else if (name == u"defaultfontcolor") {
    SetDefaultFontColor(attr::ToColor(value));
  } else if (name == u"disabledfontcolor") {
    SetDefaultDisabledColor(attr::ToColor(value));
  } else if (name == u"layered" || name == u"bktrans") {
    SetLayered(attr::IsTrue(value));
  }
}

// ---------------------------------------------------------------- focus

void CPaintManagerUI::SetFocus(CControlUI* pControl) {
  if (pControl == m_pFocus) return;
  // A target that is not registered, hidden or disabled is refused before anything changes, so the
  // present focus stays where it is. Null passes and just clears the focus.
  if (pControl && (!m_controls.count(pControl) || !pControl->IsVisible() || !pControl->IsEnabled())) return;
  if (m_pFocus) {
    CControlUI* loser = m_pFocus;
    // Cleared before the event goes out, so the handlers see no focus, and a focus set afterwards
    // can be recognised as one they moved themselves.
    m_pFocus = nullptr;
    TEventUI ev;
    ev.Type = UIEVENT_KILLFOCUS;
    ev.pSender = pControl;
    ev.dwTimestamp = GetTickCount();
    loser->Event(ev);
    // The event handler may have destroyed the loser, so it is looked up by pointer before its
    // notification is sent.
    if (m_controls.count(loser)) SendNotify(loser, DUI_MSGTYPE_KILLFOCUS);
    if (m_pFocus) {
      // A killfocus handler moved the focus itself; move it on to our target.
      SetFocus(pControl);
      return;
    }
  }
  // Looked up again because the kill-focus handlers may have destroyed the target since the check
  // at the top.
  if (pControl && m_controls.count(pControl)) {
    m_pFocus = pControl;
    if (m_pHost) detail::FocusHost(m_pHost);
    TEventUI ev;
    ev.Type = UIEVENT_SETFOCUS;
    ev.pSender = pControl;
    ev.dwTimestamp = GetTickCount();
    pControl->Event(ev);
    if (m_controls.count(pControl)) SendNotify(pControl, DUI_MSGTYPE_SETFOCUS);
  }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* pControl) {
  if (pControl) SetFocus(pControl);
  else m_bFocusNeeded = true;
}

bool CPaintManagerUI::SetNextTabControl(bool bForward) {
  // Keyboard navigation brings back the focus mark that IsFocusMarkShown reports.
  m_bPointerFocus = false;
  UpdateLayout();
  std::vector<CControlUI*> stops;
  for (CControlUI* c : Subtree(m_pRoot))
    if (c->IsVisible() && c->IsEnabled() && c->IsKeyboardEnabled() && (c->GetControlFlags() & UIFLAG_TABSTOP))
      stops.push_back(c);
  if (stops.empty()) return false;
  // With stops A, B and C and the focus on C, forward wraps to A; from A, backward wraps to C.
  // When the focus is null or not on a stop, forward starts at the first and backward at the last.
  auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  CControlUI* next;
  if (it == stops.end()) next = bForward ? stops.front() : stops.back();
  else if (bForward) next = (it + 1 == stops.end()) ? stops.front() : *(it + 1);
  else next = (it == stops.begin()) ? stops.back() : *(it - 1);
  SetFocus(next);
  return true;
}

void CPaintManagerUI::SetCapture() {
  m_bMouseCapture = true;
  if (m_pHost) m_pHost->grabMouse();
}

void CPaintManagerUI::ReleaseCapture() {
  m_bMouseCapture = false;
  if (m_pHost) m_pHost->releaseMouse();
}

void CPaintManagerUI::SetCursor(UiCursor c) {
  if (m_pHost) detail::SetHostCursor(m_pHost, c);
}

// ---------------------------------------------------------------- notifications

bool CPaintManagerUI::AddNotifier(INotifyUI* p) {
  // Null and duplicates are refused, so a notifier hears each message once and one RemoveNotifier
  // call is enough to detach it.
  if (!p || std::find(m_notifiers.begin(), m_notifiers.end(), p) != m_notifiers.end()) return false;
  m_notifiers.push_back(p);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* p) {
  auto it = std::find(m_notifiers.begin(), m_notifiers.end(), p);
  if (it == m_notifiers.end()) return false;
  m_notifiers.erase(it);
  return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync) {
  // Mouse position and time are stamped when the message is sent, so a queued message reports the
  // moment of sending rather than of delivery.
  Msg.ptMouse = m_ptLastMousePos;
  Msg.dwTimestamp = GetTickCount();
  if (bAsync) {
    // The queue keeps its own copy, so the caller's record may go out of scope. The posted message
    // prompts the window; without one, the record waits until FlushAsyncNotify is called.
    m_asyncNotify.push_back(Msg);
    if (m_hWndPaint) ::PostMessage(m_hWndPaint, WM_DUI_ASYNCNOTIFY, 0, 0);
    return;
  }
  // A copy: a notifier may add or remove notifiers while it runs.
  std::vector<INotifyUI*> list = m_notifiers;
  for (INotifyUI* n : list) {
    // A notifier removed by an earlier one in this round may no longer exist, so it is skipped.
    // One added during the round is not in the copy and hears from the next message on.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), n) == m_notifiers.end()) continue;
    n->Notify(Msg);
  }
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, DuiStr pstrMessage, WPARAM wParam, LPARAM lParam, bool bAsync) {
  TNotifyUI msg;
  msg.pSender = pControl;
  msg.sType = CDuiString(pstrMessage);
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, bAsync);
}

void CPaintManagerUI::FlushAsyncNotify() {
  while (!m_asyncNotify.empty()) {
    // Taken off the queue before delivery, so notifiers may queue more while they run. The loop
    // goes on until the queue is empty and delivers those in the same call.
    TNotifyUI msg = m_asyncNotify.front();
    m_asyncNotify.pop_front();
    if (!msg.pSender) continue;  // its control was destroyed meanwhile
    std::vector<INotifyUI*> list = m_notifiers;
    for (INotifyUI* n : list)
      if (std::find(m_notifiers.begin(), m_notifiers.end(), n) != m_notifiers.end()) n->Notify(msg);
  }
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* p) {
  if (!p || std::find(m_filters.begin(), m_filters.end(), p) != m_filters.end()) return false;
  m_filters.push_back(p);
  return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* p) {
  auto it = std::find(m_filters.begin(), m_filters.end(), p);
  if (it == m_filters.end()) return false;
  m_filters.erase(it);
  return true;
}

bool CPaintManagerUI::AddOptionGroup(DuiStr group, CControlUI* c) {
  // The group is created by its first member. Controls are kept in the order added.
  auto& v = m_optionGroups[CDuiString(group)];
  if (std::find(v.begin(), v.end(), c) != v.end()) return false;
  v.push_back(c);
  return true;
}

std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(DuiStr group) {
  auto it = m_optionGroups.find(CDuiString(group));
  // The pointer leads into the map: it ends when RemoveOptionGroup takes the last member out, and
  // its contents change as controls join, leave or are reaped.
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(DuiStr group, CControlUI* c) {
  auto it = m_optionGroups.find(CDuiString(group));
  if (it == m_optionGroups.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  if (v.empty()) m_optionGroups.erase(it);
}

// ---------------------------------------------------------------- timers

bool CPaintManagerUI::SetTimer(CControlUI* c, UINT id, UINT elapse) {
  if (!c || !m_pHost) return false;
  // The same control and id restart the existing timer with the new interval instead of adding a
  // second one, so KillTimer finds one entry for each pair.
  for (auto& t : m_timers)
    if (t.pSender == c && t.nLocalID == id) {
      m_pHost->killTimer(t.qtId);
      t.qtId = m_pHost->startTimer(static_cast<int>(std::max<UINT>(elapse, 1)));
      return t.qtId != 0;
    }
  // An interval of 0 is raised to 1 millisecond. Qt returns 0 when a timer cannot be started, and
  // then nothing is recorded.
  int q = m_pHost->startTimer(static_cast<int>(std::max<UINT>(elapse, 1)));
  if (q == 0) return false;
  m_timers.push_back({c, id, q});
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* c, UINT id) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
    if (it->pSender == c && it->nLocalID == id) {
      if (m_pHost) m_pHost->killTimer(it->qtId);
      m_timers.erase(it);
      return true;
    }
  return false;
}

// Stops all the timers of one control. ReapObjects relies on this so that OnTimerFired never
// reaches a destroyed sender.
void CPaintManagerUI::KillTimer(CControlUI* c) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->pSender == c) {
      if (m_pHost) m_pHost->killTimer(it->qtId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  for (auto& t : m_timers)
    if (m_pHost) m_pHost->killTimer(t.qtId);
  m_timers.clear();
}

void CPaintManagerUI::ClearFocusSilently() {
  CControlUI* c = m_pFocus;
  m_pFocus = nullptr;
  if (c && m_controls.count(c)) {
    // The event carries no sender, since no control takes the focus over.
    TEventUI ev;
    ev.Type = UIEVENT_KILLFOCUS;
    ev.dwTimestamp = GetTickCount();
    c->Event(ev);
  }
}

void CPaintManagerUI::DetachHost() {
  // Must come before the host pointer is cleared, because the Qt timers can be stopped just
  // through the host.
  RemoveAllTimers();
  m_bMouseCapture = false;
  m_pHost = nullptr;
}

void CPaintManagerUI::OnTimerFired(int qtTimerId) {
  for (auto& t : m_timers)
    if (t.qtId == qtTimerId) {
      TEventUI ev;
      ev.Type = UIEVENT_TIMER;
      ev.pSender = t.pSender;
      ev.wParam = t.nLocalID;
      ev.dwTimestamp = GetTickCount();
      ev.ptMouse = m_ptLastMousePos;
      t.pSender->Event(ev);
      // Returns straight after the event: the handler may start or stop timers, which changes the
      // vector and would leave the loop on invalid iterators. An id with no entry is ignored.
      return;
    }
}

}  // namespace DuiLib
