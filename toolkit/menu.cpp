/*
 * Shows popup menus built from markup, with nested sub-menus, check marks, and mouse and keyboard
 * control. Each menu is a window whose root holds the items; an item with child items opens
 * another window, filled with clones of those children, which its parent window owns. Open windows
 * are kept in a UI-thread list, parents before sub-menus, and the last entry receives the keys.
 * Check states live in a mutex-guarded map keyed by item name, so an item and its clones agree. A
 * click on a plain item posts a command record to the main window and then closes the whole chain.
 */
#include "toolkit/menu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <mutex>

#include "platform/wstr.h"
#include "toolkit/host_widget.h"
#include "toolkit/render.h"

namespace DuiLib {
namespace {

// Frees a command that was posted but never delivered. It must match AllocRecord in OnItemClick,
// and wp carries the record's address.
void ReleaseMenuCmd(WPARAM wp, LPARAM) { CPaintManagerUI::FreeRecord(reinterpret_cast<void*>(wp)); }

// Guards g_checks, so each access to the map has to hold it.
std::mutex g_checkMu;
// Keyed by item name and shared by the whole program: states outlast the menu that set them, and
// two items with the same name share one state.
MenuCheckInfo g_checks;

// InitWindow appends each window as it opens, so a parent stands before its sub-menu and back() is
// the innermost menu. OnKey routing depends on this order.
std::vector<CMenuWnd*>& OpenList() {
  static std::vector<CMenuWnd*> list;  // UI thread only
  return list;
}

bool IsMenuHost(const QWidget* w) {
  for (CMenuWnd* m : OpenList())
    if (m->GetHost() && static_cast<const QWidget*>(m->GetHost()) == w) return true;
  return false;
}

// Closes the menus when a mouse button goes down anywhere outside them, or when the
// program loses the focus.
class MenuCloser : public QObject {
 public:
  // Installed on the application, so it sees presses on every widget. It returns false throughout,
  // so the press that closes the menus still reaches the widget under it.
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (OpenList().empty()) return false;
    if (e->type() == QEvent::MouseButtonPress) {
      if (auto* w = qobject_cast<QWidget*>(obj); w && !IsMenuHost(w->window())) CMenuWnd::DestroyMenu();
    } else if (e->type() == QEvent::ApplicationDeactivate) {
      CMenuWnd::DestroyMenu();
    }
    return false;
  }
};

void EnsureCloser() {
  static QPointer<MenuCloser> closer;
  // The closer is a child of the application object and dies with it; QPointer then turns null, so
  // a later application object gets a new one.
  if (closer || !QCoreApplication::instance()) return;
  closer = new MenuCloser();
  closer->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(closer);
}

void CopyCut(char16_t* dst, size_t capacity, const CDuiString& src) { wstr::Copy(dst, capacity, src); }

SIZE ParseSize(DuiStr v) { return attr::ToSize(v); }

// Layout metrics of an item at 100 %.
constexpr int kPadLeft = 8;
// A minimum: an icon column is max(26, icon width + 8), so a 16-pixel icon keeps 26 and a 24-pixel
// icon widens it to 32.
constexpr int kIconArea = 26;
constexpr int kArrowArea = 22;
constexpr int kPadRight = 8;
constexpr int kLineHeight = 9;

}  // namespace

// ---------------------------------------------------------------- CMenuUI

LPCTSTR CMenuUI::GetClass() const { return u"MenuUI"; }

void* CMenuUI::GetInterface(DuiStr name) {
  if (name == DUI_CTR_MENU) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

void CMenuUI::SetAttribute(DuiStr name, DuiStr value) {
  // Every attribute is recorded, even those handled here, because InitWindow replays the list on a
  // sub-menu's root to give it the same look.
  m_attrs.emplace_back(CDuiString(name), CDuiString(value));
  if (name == u"itemheight") m_iItemHeight = std::max(1, attr::ToInt(value));
  else if (name == u"minwidth") m_iMinWidth = std::max(0, attr::ToInt(value));
  else CVerticalLayoutUI::SetAttribute(name, value);
}

// ---------------------------------------------------------------- CMenuElementUI

LPCTSTR CMenuElementUI::GetClass() const { return u"MenuElementUI"; }

// Callers cast the returned void* straight back to CMenuElementUI*, so this must return a pointer
// of exactly that type.
void* CMenuElementUI::GetInterface(DuiStr name) {
  if (name == DUI_CTR_MENUELEMENT) return this;
  return CContainerUI::GetInterface(name);
}

// Without UIFLAG_SETCURSOR the manager shows the arrow while the pointer is over an item.
UINT CMenuElementUI::GetControlFlags() const { return 0; }

// Only child menu elements count; a child control of another kind doesn't turn the item into a
// sub-menu.
bool CMenuElementUI::HasSubMenu() const {
  for (CControlUI* c : m_items)
    if (c->GetInterface(DUI_CTR_MENUELEMENT)) return true;
  return false;
}

void CMenuElementUI::SetIcon(DuiStr image) {
  m_sIcon = CDuiString(image);
  Invalidate();
}

void CMenuElementUI::SetIconSize(LONG cx, LONG cy) {
  m_szIcon = SIZE{cx, cy};
  Invalidate();
}

bool CMenuElementUI::GetChecked() const {
  // GetMenuItemInfo leaves this untouched for an unknown name, so an item that was never checked
  // reads as false.
  bool checked = false;
  CMenuWnd::GetMenuItemInfo(GetName(), &checked);
  return checked;
}

void CMenuElementUI::SetChecked(bool bCheck) {
  CMenuWnd::SetMenuItemInfo(GetName(), bCheck);
  Invalidate();
}

void CMenuElementUI::SetAttribute(DuiStr name, DuiStr value) {
  // Recorded before it is applied, so that Clone can replay the list on the copy.
  m_attrs.emplace_back(CDuiString(name), CDuiString(value));
  if (name == u"icon") SetIcon(value);
  else if (name == u"iconsize") {
    SIZE s = ParseSize(value);
    SetIconSize(s.cx, s.cy);
  } else if (name == u"checkitem") m_bCheckItem = attr::IsTrue(value);
  else if (name == u"checked") {
    // The state is stored under the item's name, so the name must be set before this attribute is
    // applied; on an unnamed item it is ignored.
    if (!GetName().empty()) CMenuWnd::SetMenuItemInfo(GetName(), attr::IsTrue(value));
  } else if (name == u"line") m_bLine = attr::IsTrue(value);
  else if (name == u"textcolor") m_dwTextColor = attr::ToColor(value);
  else if (name == u"hottextcolor") m_dwHotTextColor = attr::ToColor(value);
  else if (name == u"disabledtextcolor") m_dwDisabledTextColor = attr::ToColor(value);
  else if (name == u"hotbkcolor") m_dwHotBkColor = attr::ToColor(value);
  else if (name == u"linecolor") m_dwLineColor = attr::ToColor(value);
  else if (name == u"hotimage") m_sHotImage = CDuiString(value);
  else if (name == u"font") m_iFont = attr::ToInt(value);
  else CContainerUI::SetAttribute(name, value);
}

SIZE CMenuElementUI::EstimateSize(SIZE) {
  // Every item spans the menu's width, so that lines, hot backgrounds and sub-menu arrows
  // line up; the menu takes its width from the items' natural widths.
  return SIZE{0, NaturalSize().cy};
}

// Measures the item for ResizeMenu. At 100 % with a 16-pixel icon and text 60 wide, the width is 8
// + 26 + 22 + 8 = 64, plus 60, so 124. The text is added outside Scale because it is measured
// rather than given in layout units. A separator asks only for its side padding.
SIZE CMenuElementUI::NaturalSize() const {
  int cy = GetFixedHeight();
  if (cy <= 0) cy = Scale(m_bLine ? kLineHeight : 30);
  if (m_bLine || !m_pManager) return SIZE{Scale(kPadLeft + kPadRight), cy};
  SIZE text = CRenderEngine::GetTextSize(m_pManager, GetText(), m_iFont, DT_SINGLELINE);
  const int icon = std::max<int>(kIconArea, m_szIcon.cx + 8);
  return SIZE{Scale(kPadLeft + icon + kArrowArea + kPadRight) + text.cx, cy};
}

void CMenuElementUI::SetPos(RECT rc, bool bNeedInvalidate) {
  // The base control's SetPos is called rather than the container's, so the sub-items aren't laid
  // out inside this item.
  CControlUI::SetPos(rc, bNeedInvalidate);
  for (CControlUI* c : m_items) c->SetPos(RECT{}, false);  // sub-items show in their own window
}

CControlUI* CMenuElementUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) {
  // A hit test stops at the item itself, so the pointer can't land on a hidden sub-item. Other
  // searches still descend, which lets lookups by name reach nested items.
  if (uFlags & UIFIND_HITTEST) return CControlUI::FindControl(Proc, pData, uFlags);
  return CContainerUI::FindControl(Proc, pData, uFlags);
}

CMenuWnd* CMenuElementUI::OwnerWindow() const {
  // Null when the item sits in a window that isn't a menu; DoEvent then handles only the hot
  // state.
  return m_pManager ? dynamic_cast<CMenuWnd*>(m_pManager->GetWindow()) : nullptr;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
      if (CMenuWnd* w = OwnerWindow()) {
        // The pointer takes the mark from an item the keys marked.
        if (IsEnabled() && !m_bLine) w->Mark(this);
        // Called for disabled items and separators too, because moving onto them must close a
        // sub-menu opened by another item.
        w->OnItemHot(this);
      } else if (IsEnabled() && !m_bLine) {
        SetHot(true);
      }
      return;
    case UIEVENT_MOUSELEAVE:
      SetHot(false);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A press is swallowed; the item acts on release.
      return;
    case UIEVENT_BUTTONUP:
      // The manager sends the release to the pressed item wherever the pointer is, so the bounds
      // test lets the user cancel by dragging off the item.
      if (IsEnabled() && !m_bLine && PtInRect(m_rcItem, event.ptMouse))
        if (CMenuWnd* w = OwnerWindow()) w->OnItemClick(this);
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

bool CMenuElementUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  RECT tmp;
  if (!IntersectRect(&tmp, rcPaint, m_rcItem)) return true;
  m_rcPaint = tmp;
  const RECT& rc = m_rcItem;
  if (m_bLine) {
    const int y = (rc.top + rc.bottom) / 2;
    CRenderEngine::DrawLine(hDC, RECT{rc.left + Scale(kPadLeft), y, rc.right - Scale(kPadRight), y}, std::max(1, Scale(1)),
                            m_dwLineColor);
    return true;
  }
  const bool enabled = IsEnabled();
  const bool hot = enabled && (m_uButtonState & UISTATE_HOT);
  if (hot) {
    RECT bk{rc.left + Scale(4), rc.top + Scale(1), rc.right - Scale(4), rc.bottom - Scale(1)};
    // The rounded fill is the fallback, used when no hot image is set or when drawing it fails.
    if (m_sHotImage.empty() || !CRenderEngine::DrawImageString(hDC, m_pManager, bk, m_rcPaint, m_sHotImage))
      CRenderEngine::FillRoundRect(hDC, bk, Scale(6), Scale(6), m_dwHotBkColor);
  }
  // Must stay the same formula as in NaturalSize, or the text gets less room than was measured for
  // it.
  const int iconArea = Scale(std::max<int>(kIconArea, m_szIcon.cx + 8));
  const int iconLeft = rc.left + Scale(kPadLeft);
  if (!m_sIcon.empty()) {
    const int w = Scale(m_szIcon.cx), h = Scale(m_szIcon.cy);
    RECT ic{iconLeft + (iconArea - w) / 2, (rc.top + rc.bottom - h) / 2, 0, 0};
    ic.right = ic.left + w;
    ic.bottom = ic.top + h;
    const bool described = m_sIcon.find(u"file=") != CDuiString::npos;
    // A plain file name is wrapped as file='...', while a full description is used as it stands.
    // Either way the result can take the fade attribute for a disabled item.
    CDuiString desc = described ? m_sIcon : u"file='" + m_sIcon + u"'";
    if (!enabled) desc += u" fade='110'";
    CRenderEngine::DrawImageString(hDC, m_pManager, ic, m_rcPaint, desc);
  } else if (GetChecked()) {
    const int cx = iconLeft + iconArea / 2, cy = (rc.top + rc.bottom) / 2, d = Scale(5);
    // With d = 5 the tick runs from (cx-5, cy) down to (cx-1, cy+3) and up to (cx+5, cy-3). It is
    // drawn only for items without an icon, since both use the same column.
    POINT pts[3] = {{cx - d, cy}, {cx - d / 3, cy + d * 2 / 3}, {cx + d, cy - d * 2 / 3}};
    CRenderEngine::DrawPolyline(hDC, pts, 3, enabled ? 0xFF19B3C7 : m_dwDisabledTextColor, static_cast<float>(Scale(2)), true);
  }
  RECT text{iconLeft + iconArea, rc.top, rc.right - Scale(kArrowArea), rc.bottom};
  // Disabled wins over hot, and the sub-menu arrow below uses the same colour as the text.
  const DWORD color = !enabled ? m_dwDisabledTextColor : hot ? m_dwHotTextColor : m_dwTextColor;
  CRenderEngine::DrawText(hDC, m_pManager, text, GetText(), color, m_iFont,
                          DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (HasSubMenu()) {
    const int ax = rc.right - Scale(kArrowArea) / 2 - Scale(2), ay = (rc.top + rc.bottom) / 2, d = Scale(4);
    POINT pts[3] = {{ax - d / 2, ay - d}, {ax + d / 2, ay}, {ax - d / 2, ay + d}};
    CRenderEngine::DrawPolyline(hDC, pts, 3, color, static_cast<float>(std::max(1, Scale(1))) * 1.5f, true);
  }
  return true;
}

// Builds the copy by replaying the recorded attributes, then overwrites name, text and state with
// their present values, since these may have changed since the markup was read. "checked" is
// skipped because replaying it would reset the shared state to the markup's initial value.
CMenuElementUI* CMenuElementUI::Clone() const {
  auto* c = new CMenuElementUI();
  for (const auto& [name, value] : m_attrs)
    if (name != u"checked") c->SetAttribute(name, value);
  // The replay filled the copy's list without "checked"; assigning the full list makes it equal to
  // the original's again.
  c->m_attrs = m_attrs;
  c->SetName(GetName());
  c->SetText(GetRawText());
  c->SetToolTip(m_sToolTip);
  c->SetUserData(GetUserData());
  c->m_bVisible = m_bVisible;
  c->m_bEnabled = m_bEnabled;
  c->m_sIcon = m_sIcon;
  c->m_szIcon = m_szIcon;
  c->m_bCheckItem = m_bCheckItem;
  // A clone of a clone still points to the first original, so a click deep in nested menus reports
  // the item the program created.
  c->m_pSource = m_pSource ? m_pSource : const_cast<CMenuElementUI*>(this);
  // Sub-items are cloned recursively, so the copy can open its own sub-menus; children that aren't
  // menu elements are left out.
  for (CControlUI* child : m_items)
    if (auto* e = static_cast<CMenuElementUI*>(child->GetInterface(DUI_CTR_MENUELEMENT))) c->Add(e->Clone());
  return c;
}

// ---------------------------------------------------------------- CMenuWnd

CMenuWnd::CMenuWnd() = default;

CMenuWnd::~CMenuWnd() {
  // Sub-menus go first, each closing its own in turn. The erase below does nothing if the window
  // has already left the list.
  CloseSubMenu();
  auto& open = OpenList();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

LPCTSTR CMenuWnd::GetWindowClassName() const { return u"MenuWnd"; }

// A sub-menu starts from an empty root, and InitWindow fills it from the owner item.
CDuiString CMenuWnd::GetSkinFile() { return m_pOwner ? CDuiString(u"<Menu/>") : m_sXml; }

CControlUI* CMenuWnd::CreateControl(DuiStr pstrClass) {
  if (pstrClass == DUI_CTR_MENU) {
    auto* m = new CMenuUI();
    // The first menu control created becomes the root; later ones don't replace it.
    if (!m_pRoot) m_pRoot = m;
    return m;
  }
  if (pstrClass == DUI_CTR_MENUELEMENT) return new CMenuElementUI();
  return nullptr;
}

void CMenuWnd::Init(CMenuElementUI* pOwner, DuiStr xml, POINT point, CPaintManagerUI* pMainPaintManager,
                    MenuCheckInfo* pMenuCheckInfo, DWORD dwAlignment) {
  // The fields are stored before Create because GetSkinFile, InitWindow and PlaceWindow read them.
  m_pOwner = pOwner;
  m_sXml = CDuiString(xml);
  m_ptBase = point;
  m_pMainManager = pMainPaintManager;
  m_dwAlignment = dwAlignment;
  if (pMenuCheckInfo) {
    std::lock_guard lock(g_checkMu);
    // Merged into the map: entries of the same name are overwritten and the others stay.
    for (const auto& [name, checked] : *pMenuCheckInfo) g_checks[name] = checked;
  }
  HWND parent = nullptr;
  if (pOwner && pOwner->GetManager()) parent = pOwner->GetManager()->GetPaintWindow();
  else if (pMainPaintManager) parent = pMainPaintManager->GetPaintWindow();
  // The size of 10 by 10 is provisional; ResizeMenu sets the real one once the items are known.
  Create(parent, u"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, point.x, point.y, 10, 10);
}

void CMenuWnd::InitWindow() {
  if (!m_pRoot) m_pRoot = dynamic_cast<CMenuUI*>(m_pm.GetRoot());
  // The DPI is taken over before anything is measured, because ResizeMenu and the items scale with
  // it.
  if (m_pMainManager && m_pMainManager->GetDPI() != m_pm.GetDPI()) m_pm.SetDPI(m_pMainManager->GetDPI());
  if (m_pOwner && m_pRoot) {
    // A sub-menu takes the look of its parent menu and copies of the owner's sub-items.
    if (auto* pw = dynamic_cast<CMenuWnd*>(m_pOwner->GetManager()->GetWindow()); pw && pw->GetMenuUI())
      for (const auto& [name, value] : pw->GetMenuUI()->GetAttributes()) m_pRoot->SetAttribute(name, value);
    for (int i = 0; i < m_pOwner->GetCount(); ++i)
      if (auto* e = static_cast<CMenuElementUI*>(m_pOwner->GetItemAt(i)->GetInterface(DUI_CTR_MENUELEMENT)))
        m_pRoot->Add(e->Clone());
    // The clones were added after the root was built, so the controls are initialised again to
    // include them.
    m_pm.InitControls(m_pRoot);
  }
  if (m_pRoot) {
    for (int i = 0; i < m_pRoot->GetCount(); ++i)
      if (auto* e = static_cast<CMenuElementUI*>(m_pRoot->GetItemAt(i)->GetInterface(DUI_CTR_MENUELEMENT)))
        if (e->GetFixedHeight() <= 0) {
          // In layout units, so that the item scales with the menu.
          const int h = e->IsLine() ? kLineHeight : m_pRoot->GetItemHeight();
          e->SetAttribute(u"height", wstr::Utf8ToWide(std::to_string(h)));
        }
  }
  // Listed only now, after its parent, which makes this window the target of the keys.
  OpenList().push_back(this);
  EnsureCloser();
  ResizeMenu();
  // A sub-menu leaves the activation and the keys with the first menu.
  if (m_pOwner && GetHost()) GetHost()->setAttribute(Qt::WA_ShowWithoutActivating, true);
  ShowWindow(true, !m_pOwner);
}

CMenuElementUI* CMenuWnd::FindMenuItem(DuiStr name) const {
  if (!m_pRoot) return nullptr;
  CControlUI* c = const_cast<CPaintManagerUI&>(m_pm).FindSubControlByName(m_pRoot, name);
  // Null as well when the name belongs to a control that isn't a menu element.
  return c ? static_cast<CMenuElementUI*>(c->GetInterface(DUI_CTR_MENUELEMENT)) : nullptr;
}

// The width is that of the widest visible item, at least the scaled minimum; the height is the sum
// of the items plus the gaps between them. Three items of 30 with a padding of 2 and insets of 4
// above and below give 90 + 4 + 8 = 102.
void CMenuWnd::ResizeMenu() {
  if (!m_pRoot) return;
  const CDPI* dpi = m_pm.GetDPIObj();
  int cx = dpi->Scale(m_pRoot->GetMinMenuWidth());
  int cy = 0;
  int visible = 0;
  for (int i = 0; i < m_pRoot->GetCount(); ++i) {
    CControlUI* item = m_pRoot->GetItemAt(i);
    if (!item->IsVisible()) continue;
    auto* e = static_cast<CMenuElementUI*>(item->GetInterface(DUI_CTR_MENUELEMENT));
    SIZE s = e ? e->NaturalSize() : item->EstimateSize(SIZE{9999, 9999});
    const int h = item->GetFixedHeight() > 0 ? item->GetFixedHeight() : s.cy;
    cx = std::max<int>(cx, s.cx);
    cy += h;
    ++visible;
  }
  const RECT inset = m_pRoot->GetInset();
  cx += inset.left + inset.right;
  cy += inset.top + inset.bottom + std::max(0, visible - 1) * m_pRoot->GetChildPadding();
  // At least one pixel high, so a menu with no visible items still has a valid height.
  PlaceWindow(cx, std::max(cy, 1));
  m_pm.NeedUpdate();
  m_pm.Invalidate();
}

void CMenuWnd::PlaceWindow(int cx, int cy) {
  int x = m_ptBase.x, y = m_ptBase.y;
  // With right or bottom alignment the base point is the menu's far corner, so the size is
  // subtracted.
  if (m_dwAlignment & eMenuAlignment_Right) x -= cx;
  if (m_dwAlignment & eMenuAlignment_Bottom) y -= cy;
  QScreen* screen = QGuiApplication::screenAt(QPoint(m_ptBase.x, m_ptBase.y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect a = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 the limit
    // is 1920: a first menu 200 wide at x = 1800 moves to 1720, and a sub-menu whose parent starts
    // at 1700 moves to 1500.
    if (x + cx > a.right() + 1) {
      // A sub-menu that would leave the screen opens on the left of its parent.
      if (m_pOwner && m_pOwner->GetManager() && m_pOwner->GetManager()->GetWindow())
        x = m_pOwner->GetManager()->GetWindow()->GetWindowRect().left - cx;
      else
        x = a.right() + 1 - cx;
    }
    if (y + cy > a.bottom() + 1) y = a.bottom() + 1 - cy;
    // The left and top limits are applied last, so a menu larger than the screen keeps its top
    // left corner visible.
    x = std::max(x, a.left());
    y = std::max(y, a.top());
  }
  SetWindowPos(x, y, cx, cy);
}

void CMenuWnd::OnItemHot(CMenuElementUI* pItem) {
  // The sub-menu of this item is already open; closing and reopening it would lose its state and
  // flicker.
  if (pItem == m_pSubMenuItem && m_pSubMenu) return;
  CloseSubMenu();
  if (pItem->IsEnabled() && pItem->HasSubMenu()) OpenSubMenu(pItem);
}

void CMenuWnd::OpenSubMenu(CMenuElementUI* pItem) {
  CloseSubMenu();
  const RECT wnd = GetWindowRect();
  POINT pt{wnd.right, wnd.top + pItem->GetPos().top};
  auto sub = std::make_unique<CMenuWnd>();
  // Set after CloseSubMenu, which clears it.
  m_pSubMenuItem = pItem;
  CMenuWnd* raw = sub.get();
  // The parent takes ownership before Init creates the window, so m_pSubMenu is already valid for
  // code that runs during creation. The raw pointer is needed because sub is empty after the move.
  m_pSubMenu = std::move(sub);
  raw->Init(pItem, {}, pt, m_pMainManager, nullptr, eMenuAlignment_Left | eMenuAlignment_Top);
}

void CMenuWnd::CloseSubMenu() {
  m_pSubMenuItem = nullptr;
  // Destroying the window also closes the menus nested below it, through its destructor.
  m_pSubMenu.reset();
}

void CMenuWnd::OnItemClick(CMenuElementUI* pItem) {
  if (pItem->HasSubMenu()) {
    // Hovering may already have opened this sub-menu; a click then leaves it as it is. Such an
    // item never sends a command.
    if (m_pSubMenuItem != pItem) OpenSubMenu(pItem);
    return;
  }
  CMenuElementUI* source = pItem->GetSourceItem() ? pItem->GetSourceItem() : pItem;
  // The state is flipped before the record is filled, so bChecked reports the new state.
  if (pItem->GetCheckItem()) SetMenuItemInfo(pItem->GetName(), !pItem->GetChecked());
  HWND target = m_pMainManager ? m_pMainManager->GetPaintWindow() : nullptr;
  auto* cmd = static_cast<MenuCmd*>(CPaintManagerUI::AllocRecord(sizeof(MenuCmd)));
  if (cmd) {
    CopyCut(cmd->szName, 256, pItem->GetName());
    CopyCut(cmd->szUserData, 1024, pItem->GetUserData());
    CopyCut(cmd->szText, 1024, pItem->GetText());
    cmd->bChecked = pItem->GetChecked() ? TRUE : FALSE;
    // The receiver owns the command once posted; if the window goes before the message is
    // delivered, the dispatcher releases it.
    if (!target || !winmsg::PostRecord(target, WM_MENUCLICK, reinterpret_cast<WPARAM>(cmd),
                                       reinterpret_cast<LPARAM>(source), &ReleaseMenuCmd))
      CPaintManagerUI::FreeRecord(cmd);
  }
  // Runs even when there is no target or no record could be allocated, so a click on a plain item
  // always closes the menus.
  DestroyMenu();
}

void CMenuWnd::DestroyMenu() {
  // Hidden at once (the click's receiver may open a dialog before the windows are gone),
  // destroyed through their own queues: the click may be running inside one of them.
  std::vector<CMenuWnd*> open;
  // The list is emptied first. Hiding a window can trigger focus changes that call back into this
  // code, and those calls then find no open menu. The loop also can't be disturbed by windows
  // removing themselves from the list.
  open.swap(OpenList());
  for (CMenuWnd* m : open) {
    m->ShowWindow(false, false);
    m->Close(0);
  }
}

void CMenuWnd::OnFinalMessage(HWND hWnd) {
  auto& open = OpenList();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  WindowImplBase::OnFinalMessage(hWnd);
  // Methods such as Mark, MarkNext and ResizeMenu test the root first, so they do nothing from
  // here on.
  m_pRoot = nullptr;
}

// The mark is not stored separately: it is the hot state of an item, shared by the pointer and the
// keys.
CMenuElementUI* CMenuWnd::GetMarkedItem() const {
  if (!m_pRoot) return nullptr;
  for (int i = 0; i < m_pRoot->GetCount(); ++i)
    if (auto* e = static_cast<CMenuElementUI*>(m_pRoot->GetItemAt(i)->GetInterface(DUI_CTR_MENUELEMENT)))
      if (e->IsVisible() && (e->GetState() & UISTATE_HOT)) return e;
  return nullptr;
}

// Clears every other hot item first, so at most one item of this menu stays marked. A null item
// just removes the mark.
void CMenuWnd::Mark(CMenuElementUI* pItem) {
  if (!m_pRoot) return;
  for (int i = 0; i < m_pRoot->GetCount(); ++i)
    if (auto* e = static_cast<CMenuElementUI*>(m_pRoot->GetItemAt(i)->GetInterface(DUI_CTR_MENUELEMENT)))
      if ((e->GetState() & UISTATE_HOT) && e != pItem) {
        e->SetHot(false);
        e->Invalidate();
      }
  if (pItem) {
    pItem->SetHot(true);
    pItem->Invalidate();
  }
}

void CMenuWnd::MarkNext(int step) {
  if (!m_pRoot) return;
  std::vector<CMenuElementUI*> items;
  int at = -1;
  CMenuElementUI* marked = GetMarkedItem();
  for (int i = 0; i < m_pRoot->GetCount(); ++i) {
    auto* e = static_cast<CMenuElementUI*>(m_pRoot->GetItemAt(i)->GetInterface(DUI_CTR_MENUELEMENT));
    // Hidden, disabled and separator items are left out, so the keys step over them.
    if (!e || !e->IsVisible() || e->IsLine() || !e->IsEnabled()) continue;
    if (e == marked) at = static_cast<int>(items.size());
    items.push_back(e);
  }
  if (items.empty()) return;
  const int n = static_cast<int>(items.size());
  // With no mark, Down starts at the first item and Up at the last. Otherwise the step wraps
  // round: the remainder can be negative in C++, so with n = 3, at = 0 and step = -1 it is -1, and
  // adding n before the second remainder gives 2.
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  Mark(items[static_cast<size_t>(next)]);
}

void CMenuWnd::CloseThisSubMenu() {
  // A sub-menu belongs to its parent, which lets it go at once; it is hidden now and
  // deleted once the key that closed it has been handled (it may be handling it).
  CMenuElementUI* owner = m_pOwner;
  auto* parent = owner && owner->GetManager() ? dynamic_cast<CMenuWnd*>(owner->GetManager()->GetWindow()) : nullptr;
  // Only the sub-menu its parent holds at present may be closed this way; releasing another would
  // delete the wrong window.
  if (!parent || parent->m_pSubMenu.get() != this) return;
  // Ownership leaves the unique_ptr here, so that the parent doesn't delete the window while it
  // may still be handling the key. The timer at the end deletes it.
  CMenuWnd* self = parent->m_pSubMenu.release();
  parent->m_pSubMenuItem = nullptr;
  self->CloseSubMenu();
  auto& open = OpenList();
  // It leaves the list before it is hidden, so HandleCustomMessage ignores the focus loss this
  // causes.
  open.erase(std::remove(open.begin(), open.end(), self), open.end());
  // The parent takes the activation first: a program without an active window closes
  // its menus.
  QWidget* host = self->GetHost();
  if (host && host->isActiveWindow() && parent->GetHost()) parent->GetHost()->activateWindow();
  self->ShowWindow(false, false);
  // The mark goes back to the item that opened the sub-menu, so the keys carry on from there.
  parent->Mark(owner);
  QTimer::singleShot(0, [self] { delete self; });
}

// Returns true for each menu key even when it has no effect, such as Left in the first menu, so
// the key isn't handled again elsewhere.
bool CMenuWnd::OnKey(WPARAM vk) {
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
      MarkNext(vk == VK_DOWN ? 1 : -1);
      return true;
    case VK_RETURN:
    case VK_SPACE:
    case VK_RIGHT: {
      CMenuElementUI* item = GetMarkedItem();
      if (!item || !item->IsEnabled()) return true;
      if (item->HasSubMenu()) {
        if (m_pSubMenuItem != item) OpenSubMenu(item);
        // In a freshly opened sub-menu nothing is marked, so this marks its first usable item.
        if (m_pSubMenu) m_pSubMenu->MarkNext(1);
      } else if (vk != VK_RIGHT) {
        OnItemClick(item);
      }
      return true;
    }
    case VK_LEFT:
      if (m_pOwner) CloseThisSubMenu();
      return true;
    case VK_ESCAPE:
      if (m_pOwner) CloseThisSubMenu();
      else DestroyMenu();
      return true;
    default:
      return false;
  }
}

LRESULT CMenuWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  if (uMsg == WM_KEYDOWN) {
    // The first menu keeps the keyboard focus; the keys act on the innermost open menu.
    const std::vector<CMenuWnd*>& open = OpenList();
    CMenuWnd* target = open.empty() ? this : open.back();
    if (target->OnKey(wParam)) bHandled = TRUE;
    return 0;
  }
  // Windows already taken off the list are on their way out, and their focus loss must not close
  // the rest.
  const bool open = std::find(OpenList().begin(), OpenList().end(), this) != OpenList().end();
  // A sub-menu being closed loses the focus on its way out: that closes nothing else.
  if (open && (uMsg == WM_KILLFOCUS || (uMsg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE))) {
    // Decide once the focus has settled: moving into a sub-menu keeps the menus open.
    QTimer::singleShot(0, [] {
      if (OpenList().empty()) return;
      QWidget* active = QApplication::activeWindow();
      if (!active || !IsMenuHost(active)) CMenuWnd::DestroyMenu();
    });
  }
  return 0;
}

LRESULT CMenuWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Return and Escape are the menu's own keys (HandleCustomMessage).
  if (wParam == VK_ESCAPE || wParam == VK_RETURN) return TRUE;
  return WindowImplBase::ResponseDefaultKeyEvent(wParam);
}

void CMenuWnd::SetMenuItemInfo(DuiStr name, bool bChecked) {
  std::lock_guard lock(g_checkMu);
  g_checks[CDuiString(name)] = bChecked;
}

// Returns false for a name that was never stored and leaves *pChecked unchanged; pChecked may be
// null to test only whether the name is known.
bool CMenuWnd::GetMenuItemInfo(DuiStr name, bool* pChecked) {
  std::lock_guard lock(g_checkMu);
  auto it = g_checks.find(CDuiString(name));
  if (it == g_checks.end()) return false;
  if (pChecked) *pChecked = it->second;
  return true;
}

MenuCheckInfo CMenuWnd::GetMenuCheckInfo() {
  std::lock_guard lock(g_checkMu);
  // The copy is made while the lock is held, so the caller gets a consistent snapshot.
  return g_checks;
}

// Returns a copy, so menus that open or close don't disturb a caller that is looping over it.
std::vector<CMenuWnd*> CMenuWnd::OpenMenus() { return OpenList(); }

}  // namespace DuiLib
