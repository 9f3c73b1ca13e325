#include "toolkit/container.h"

#include <QPainter>
#include <algorithm>

#include "toolkit/manager.h"
#include "toolkit/render.h"

namespace DuiLib {

CContainerUI::CContainerUI() = default;

// The list is emptied before the first delete, so code that runs while a child is being destroyed
// sees a container without children and not one with dangling pointers. With auto-destroy off, the
// children outlive the container and belong to the caller.
CContainerUI::~CContainerUI() {
  std::vector<CControlUI*> items;
  items.swap(m_items);
  if (m_bAutoDestroy)
    for (CControlUI* c : items) delete c;
}

LPCTSTR CContainerUI::GetClass() const { return u"ContainerUI"; }

// The void* holds the address as the type of the class that answers, so a caller must cast it back
// to that same type. "IContainer" gives a CContainerUI*, which FindSubControl relies on.
void* CContainerUI::GetInterface(DuiStr name) {
  if (name == u"Container" || name == u"IContainer") return this;
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return m_items[static_cast<size_t>(i)];
}

int CContainerUI::GetItemIndex(CControlUI* c) const {
  auto it = std::find(m_items.begin(), m_items.end(), c);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// iIndex is the position after the move. With A, B, C, moving A to 2 first leaves B, C and then
// inserts at 2, giving B, C, A. GetCount() itself is refused because the list is one shorter at
// the insert.
bool CContainerUI::SetItemIndex(CControlUI* c, int iIndex) {
  int cur = GetItemIndex(c);
  if (cur < 0 || iIndex < 0 || iIndex >= GetCount()) return false;
  m_items.erase(m_items.begin() + cur);
  m_items.insert(m_items.begin() + iIndex, c);
  NeedUpdate();
  return true;
}

bool CContainerUI::Add(CControlUI* c) { return AddAt(c, GetCount()); }

// An iIndex equal to GetCount() appends. On success the container takes over the child and will
// delete it while auto-destroy is on, so the child must not belong to another container.
bool CContainerUI::AddAt(CControlUI* c, int iIndex) {
  if (!c || iIndex < 0 || iIndex > GetCount()) return false;
  m_items.insert(m_items.begin() + iIndex, c);
  // Without a manager only the parent link is set. Registration then waits until this container
  // gets its manager and SetManager passes it down.
  if (m_pManager) c->SetManager(m_pManager, this, true);
  else c->SetManager(nullptr, this, false);
  if (!IsVisible()) c->SetInternVisible(false);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* c) {
  int i = GetItemIndex(c);
  if (i < 0) return false;
  return RemoveAt(i);
}

// The pointer leaves the list before the child is deleted, so the list never holds a dead control.
// After a delete, c must not be used, by callers either.
bool CContainerUI::RemoveAt(int iIndex) {
  CControlUI* c = GetItemAt(iIndex);
  if (!c) return false;
  m_items.erase(m_items.begin() + iIndex);
  // The child's destructor reports to the manager by itself. A child that is kept alive runs no
  // destructor, so the manager is told here.
  if (m_bAutoDestroy) delete c;
  else if (m_pManager) m_pManager->ReapObjects(c);
  NeedUpdate();
  return true;
}

// Works on a swapped-out list for the same reason as the destructor. The scroll offset goes back
// to 0, so new content starts at the top.
void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  items.swap(m_items);
  for (CControlUI* c : items) {
    if (m_bAutoDestroy) delete c;
    else if (m_pManager) m_pManager->ReapObjects(c);
  }
  m_iScrollPos = 0;
  NeedUpdate();
}

RECT CContainerUI::GetInset() const { return ScaleRect(m_rcInset); }
void CContainerUI::SetInset(RECT rc) { m_rcInset = rc; NeedUpdate(); }
int CContainerUI::GetChildPadding() const { return Scale(m_iChildPadding); }
void CContainerUI::SetChildPadding(int p) { m_iChildPadding = p; NeedUpdate(); }

// The limit is the range found by the last layout: with a range of 120, 150 becomes 120 and -10
// becomes 0. While the range is still 0, every position ends up as 0. An unchanged position asks
// for no new layout.
void CContainerUI::SetScrollPos(int pos) {
  pos = std::clamp(pos, 0, std::max(0, m_iScrollRange));
  if (pos == m_iScrollPos) return;
  m_iScrollPos = pos;
  NeedUpdate();
}

// Children are told through SetInternVisible, which leaves their own m_bVisible alone. A child
// that was hidden by itself therefore stays hidden when the container is shown again.
void CContainerUI::SetVisible(bool bVisible) {
  if (m_bVisible == bVisible) return;
  CControlUI::SetVisible(bVisible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

// Children are not told. A search with UIFIND_ENABLED stops at a disabled container, so it doesn't
// reach them either.
void CContainerUI::SetEnabled(bool bEnable) { CControlUI::SetEnabled(bEnable); }

// Children switch first, each leaving its old manager and, with bInit, registering with the new
// one. The container follows once its whole subtree is done.
void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  for (CControlUI* c : m_items) c->SetManager(pManager, this, bInit);
  CControlUI::SetManager(pManager, pParent, bInit);
}

// Depth first in list order: a child's own name is tested before its descendants, and the first
// match wins. The container's own name is not tested.
CControlUI* CContainerUI::FindSubControl(DuiStr name) {
  for (CControlUI* c : m_items) {
    if (c->GetName() == name) return c;
    if (auto* sub = static_cast<CContainerUI*>(c->GetInterface(u"IContainer")))
      if (CControlUI* r = sub->FindSubControl(name)) return r;
  }
  return nullptr;
}

// Flags that fail on the container cut off its whole subtree. With UIFIND_HITTEST, pData must
// point to a POINT, and a child that sticks out of the container can't be hit there.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if (uFlags & UIFIND_HITTEST) {
    if (!PtInRect(m_rcItem, *static_cast<POINT*>(pData))) return nullptr;
    // With child mouse input off, the container answers for the whole area and the children are
    // not asked.
    if (!m_bMouseChildEnabled) return m_bMouseEnabled ? Proc(this, pData) : nullptr;
  }
  if (uFlags & UIFIND_ME_FIRST) {
    CControlUI* r = (uFlags & UIFIND_HITTEST) && !m_bMouseEnabled ? nullptr : Proc(this, pData);
    if (r) return r;
  }
  // Painting runs front to back through the list, so the last child lies on top. Walking backwards
  // finds the one the user sees at an overlap.
  if (uFlags & UIFIND_TOP_FIRST) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
      if (CControlUI* r = (*it)->FindControl(Proc, pData, uFlags)) return r;
  } else {
    for (CControlUI* c : m_items)
      if (CControlUI* r = c->FindControl(Proc, pData, uFlags)) return r;
  }
  // A container with its mouse input off still lets children be hit, but is no hit itself. With
  // UIFIND_ME_FIRST, Proc was already asked above and must not run twice.
  if ((uFlags & UIFIND_HITTEST) && !m_bMouseEnabled) return nullptr;
  if (uFlags & UIFIND_ME_FIRST) return nullptr;
  return Proc(this, pData);
}

// For an item of 0, 0, 200, 100 with border 1 and inset 10, 5, 10, 5 the result is 11, 6, 189, 94.
// If border and inset use up more than the item, the result shrinks to zero size, never to a
// negative one.
RECT CContainerUI::ContentRect() const {
  RECT rc = m_rcItem;
  int b = GetBorderSize();
  RECT in = GetInset();
  rc.left += b + in.left;
  rc.top += b + in.top;
  rc.right -= b + in.right;
  rc.bottom -= b + in.bottom;
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

// The offset counts from the container's outer corner, so inset, border and scroll offset play no
// part. At scale 1, a float position of 10, 20, 110, 50 in a container at 100, 100 gives 110, 120,
// 210, 150. A width or height that isn't positive is replaced by the fixed size.
void CContainerUI::SetFloatPos(int iIndex) {
  CControlUI* c = GetItemAt(iIndex);
  if (!c || !c->IsVisible()) return;
  const CDPI* dpi = m_pManager ? m_pManager->GetDPIObj() : nullptr;
  RECT fp = c->GetFloatPos();
  if (dpi) fp = dpi->Scale(fp);
  int w = fp.right - fp.left, h = fp.bottom - fp.top;
  if (w <= 0) w = c->GetFixedWidth();
  if (h <= 0) h = c->GetFixedHeight();
  RECT rc{m_rcItem.left + fp.left, m_rcItem.top + fp.top, m_rcItem.left + fp.left + w, m_rcItem.top + fp.top + h};
  c->SetPos(rc, false);
}

void CContainerUI::PlaceFloatChildren() {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[static_cast<size_t>(i)]->IsFloat()) SetFloatPos(i);
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT content = ContentRect();
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* c = m_items[static_cast<size_t>(i)];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT pad = c->GetPadding();
    RECT r{content.left + pad.left, content.top + pad.top, content.right - pad.right, content.bottom - pad.bottom};
    // An estimate of 0 means no size of its own, and the child keeps the full space on that axis.
    // Children are all placed from the same corner and may overlap.
    SIZE sz = c->EstimateSize(SIZE{r.right - r.left, r.bottom - r.top});
    if (sz.cx > 0) r.right = r.left + sz.cx;
    if (sz.cy > 0) r.bottom = r.top + sz.cy;
    c->SetPos(r, false);
  }
}

void CContainerUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SCROLLWHEEL && m_bScrollEnabled && m_iScrollRange > 0) {
    int step = Scale(30);
    // The wheel event is used up even when the position is already at its limit, so an outer
    // container doesn't start to scroll instead.
    SetScrollPos(m_iScrollPos + (LOWORD(event.wParam) == SB_LINEUP ? -step : step));
    return;
  }
  CControlUI::DoEvent(event);
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  RECT rcTemp;
  if (!IntersectRect(&rcTemp, rcPaint, m_rcItem)) return true;
  CControlUI::DoPaint(hDC, rcPaint, pStopControl);
  if (m_items.empty()) {
    if (m_bDimmed) CRenderEngine::DrawColor(hDC, rcTemp, m_dwDimColor);
    return true;
  }
  RECT content = ContentRect();
  RECT clipNormal;
  bool hasNormal = IntersectRect(&clipNormal, rcTemp, content);
  for (CControlUI* c : m_items) {
    if (!c->IsVisible()) continue;
    RECT r;
    if (c->IsFloat()) {
      if (!IntersectRect(&r, rcTemp, c->GetPos())) continue;
      c->DoPaint(hDC, rcTemp, pStopControl);
    } else {
      if (!hasNormal || !IntersectRect(&r, clipNormal, c->GetPos())) continue;
      c->DoPaint(hDC, clipNormal, pStopControl);
    }
  }
  if (m_bDimmed) CRenderEngine::DrawColor(hDC, rcTemp, m_dwDimColor);
  return true;
}

void CContainerUI::SetDimmed(bool b) {
  if (m_bDimmed == b) return;
  m_bDimmed = b;
  Invalidate();
}

void CContainerUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"inset") SetInset(attr::ToRect(value));
  else if (name == u"childpadding") SetChildPadding(attr::ToInt(value));
  else if (name == u"mousechild") SetMouseChildEnabled(attr::IsTrue(value));
  else if (name == u"vscrollbar") EnableScroll(attr::IsTrue(value));
  else if (name == u"dimmed") SetDimmed(attr::IsTrue(value));
  else if (name == u"dimcolor") m_dwDimColor = attr::ToColor(value);
  else CControlUI::SetAttribute(name, value);
}

// ---------------------------------------------------------------- box layouts

namespace {
// Lays children along one axis. `vertical` picks the axis.
void LayoutBox(CContainerUI* box, const RECT& content, int childPadding, bool vertical, int scrollPos, int* totalOut) {
  // Two passes: the first adds up fixed lengths and paddings, the second shares the rest among
  // children without a length. With 301 available, padding 10 and lengths 100, 0, 0, the fixed
  // part is 120, and the remaining 181 is split into 90 and 91.
  const int avail = vertical ? content.bottom - content.top : content.right - content.left;
  const int cross = vertical ? content.right - content.left : content.bottom - content.top;
  struct BoxSlot { CControlUI* c; SIZE est; RECT pad; int len; bool adjustable; };
  std::vector<BoxSlot> boxItems;
  int fixedTotal = 0, nAdjust = 0, nVisible = 0;
  for (int i = 0; i < box->GetCount(); ++i) {
    CControlUI* c = box->GetItemAt(i);
    if (!c->IsVisible() || c->IsFloat()) continue;
    RECT pad = c->GetPadding();
    SIZE est = c->EstimateSize(vertical ? SIZE{cross - pad.left - pad.right, avail}
                                        : SIZE{avail, cross - pad.top - pad.bottom});
    int len = vertical ? est.cy : est.cx;
    bool adj = len <= 0;
    if (!adj) {
      int mn = vertical ? c->GetMinHeight() : c->GetMinWidth();
      int mx = vertical ? c->GetMaxHeight() : c->GetMaxWidth();
      // std::clamp needs its lower bound not above the upper one. Taking the larger of both as the
      // upper bound makes the minimum win when they conflict.
      len = std::clamp(len, mn, std::max(mn, mx));
      fixedTotal += len;
    } else {
      ++nAdjust;
    }
    fixedTotal += vertical ? pad.top + pad.bottom : pad.left + pad.right;
    boxItems.push_back({c, est, pad, len, adj});
    ++nVisible;
  }
  if (nVisible > 1) fixedTotal += childPadding * (nVisible - 1);
  int remaining = std::max(0, avail - fixedTotal);
  int each = nAdjust > 0 ? remaining / nAdjust : 0;
  int given = 0, adjSeen = 0;
  for (BoxSlot& s : boxItems) {
    if (!s.adjustable) continue;
    ++adjSeen;
    // The last flexible child takes what is left, which absorbs both the rounding and earlier
    // clamping. With 180 to share and a first child held at a minimum of 120, the last gets 60. A
    // negative rest is raised by the clamp below.
    int len = adjSeen == nAdjust ? remaining - given : each;
    int mn = vertical ? s.c->GetMinHeight() : s.c->GetMinWidth();
    int mx = vertical ? s.c->GetMaxHeight() : s.c->GetMaxWidth();
    len = std::clamp(len, mn, std::max(mn, mx));
    s.len = len;
    given += len;
  }
  int cursor = (vertical ? content.top : content.left) - scrollPos;
  int start = cursor;
  for (size_t k = 0; k < boxItems.size(); ++k) {
    BoxSlot& s = boxItems[k];
    RECT r;
    if (vertical) {
      cursor += s.pad.top;
      int w = s.est.cx > 0 ? s.est.cx : cross - s.pad.left - s.pad.right;
      r = RECT{content.left + s.pad.left, cursor, content.left + s.pad.left + w, cursor + s.len};
      cursor += s.len + s.pad.bottom;
    } else {
      cursor += s.pad.left;
      int h = s.est.cy > 0 ? s.est.cy : cross - s.pad.top - s.pad.bottom;
      r = RECT{cursor, content.top + s.pad.top, cursor + s.len, content.top + s.pad.top + h};
      cursor += s.len + s.pad.right;
    }
    if (k + 1 < boxItems.size()) cursor += childPadding;
    s.c->SetPos(r, false);
  }
  // Both ends are shifted by the scroll offset, so the difference is the content's full length at
  // any offset.
  if (totalOut) *totalOut = cursor - start;
}
}  // namespace

LPCTSTR CVerticalLayoutUI::GetClass() const { return u"VerticalLayoutUI"; }
void* CVerticalLayoutUI::GetInterface(DuiStr name) {
  if (name == u"VerticalLayout") return this;
  return CContainerUI::GetInterface(name);
}
void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT content = ContentRect();
  int total = 0;
  LayoutBox(this, content, GetChildPadding(), true, m_bScrollEnabled ? m_iScrollPos : 0, &total);
  // The range is known only after a layout. If content got shorter, the old offset can lie past
  // it: 500 of content in a view of 200 allows 300, so an offset of 350 is cut to 300 and the
  // children are placed again.
  m_iScrollRange = std::max(0, total - static_cast<int>(content.bottom - content.top));
  if (m_iScrollPos > m_iScrollRange) {
    m_iScrollPos = m_iScrollRange;
    LayoutBox(this, content, GetChildPadding(), true, m_bScrollEnabled ? m_iScrollPos : 0, &total);
  }
  PlaceFloatChildren();
}

LPCTSTR CHorizontalLayoutUI::GetClass() const { return u"HorizontalLayoutUI"; }
void* CHorizontalLayoutUI::GetInterface(DuiStr name) {
  if (name == u"HorizontalLayout") return this;
  return CContainerUI::GetInterface(name);
}
void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  LayoutBox(this, ContentRect(), GetChildPadding(), false, 0, nullptr);
  PlaceFloatChildren();
}

// ---------------------------------------------------------------- tabs

LPCTSTR CTabLayoutUI::GetClass() const { return u"TabLayoutUI"; }
void* CTabLayoutUI::GetInterface(DuiStr name) {
  if (name == u"TabLayout") return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* c) { return AddAt(c, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* c, int iIndex) {
  if (!CContainerUI::AddAt(c, iIndex)) return false;
  // When nothing is selected, the first page that is visible on being added becomes the selection.
  // Otherwise an insert at or before the selected page moves it up: with page 1 selected, an
  // insert at 0 makes it page 2.
  if (m_iCurSel < 0 && c->IsVisible()) m_iCurSel = GetItemIndex(c);
  else if (iIndex <= m_iCurSel) ++m_iCurSel;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == m_iCurSel);
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* c) {
  // The index must be read before the removal, which may delete the page.
  int i = GetItemIndex(c);
  if (!CContainerUI::Remove(c)) return false;
  // The reset to -1 keeps SelectItem from returning early when page 0 was the one removed. If no
  // page is left, SelectItem refuses and the selection stays -1. Removing an earlier page moves
  // the index down, as from 2 to 1.
  if (i == m_iCurSel) { m_iCurSel = -1; SelectItem(0); }
  else if (i < m_iCurSel) --m_iCurSel;
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int iIndex) {
  if (iIndex < 0 || iIndex >= GetCount()) return false;
  if (iIndex == m_iCurSel) return true;
  m_iCurSel = iIndex;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == iIndex);
  NeedUpdate();
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* c) { return SelectItem(GetItemIndex(c)); }

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT content = ContentRect();
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* c = GetItemAt(i);
    if (c->IsFloat()) { SetFloatPos(i); continue; }
    // Hidden pages keep their old rectangles. That works because SelectItem asks for a new layout,
    // which places the page that was just chosen. A page fills the area less its padding; its
    // estimated size isn't asked for.
    if (i != m_iCurSel) continue;
    RECT pad = c->GetPadding();
    c->SetPos(RECT{content.left + pad.left, content.top + pad.top, content.right - pad.right, content.bottom - pad.bottom},
              false);
  }
}

void CTabLayoutUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"selectedid") {
    int i = attr::ToInt(value);
    if (GetCount() == 0) m_iCurSel = i;
    else SelectItem(i);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
