/*
 * Implements the list control and its rows. The list is a vertical layout that holds an optional
 * header and an inner scrolling layout, and row calls such as AddAt and RemoveAt are passed on to
 * that inner layout. Rows know their index and owner through IListItemUI, which Reindex refreshes
 * after a row is added or removed. Input on a row goes to RowEvent first, which asks the owner to
 * select; the owner then marks the rows, scrolls and notifies. Selection is kept twice, as
 * m_iCurSel in the list and as a flag in the row, so changes should go through SelectItem.
 */
#include "toolkit/list.h"

#include "toolkit/manager.h"

namespace DuiLib {

namespace {
// Row event handling shared by text rows and container rows.
bool RowEvent(CControlUI* row, IListItemUI* item, TEventUI& event, CPaintManagerUI* pm) {
  // A disabled row, or one not yet given an owner by Reindex, reports the event as unhandled, so
  // the caller's base class gets it.
  IListOwnerUI* owner = item->GetOwner();
  if (!owner || !row->IsEnabled()) return false;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      // Selection comes before the notification, so an itemclick handler already finds this row
      // current. SelectItem returns early for a row that is already selected, but the click is
      // still reported.
      owner->SelectItem(item->GetIndex(), true);
      if (pm) pm->SendNotify(row, DUI_MSGTYPE_ITEMCLICK);
      return true;
    case UIEVENT_DBLCLICK:
      owner->SelectItem(item->GetIndex(), true);
      if (pm) pm->SendNotify(row, DUI_MSGTYPE_ITEMACTIVATE);
      return true;
    case UIEVENT_KEYDOWN:
    case UIEVENT_SCROLLWHEEL:
      owner->DoEvent(event);
      return true;
    case UIEVENT_MOUSEENTER:
      row->SetState(row->GetState() | UISTATE_HOT);
      row->Invalidate();
      return true;
    case UIEVENT_MOUSELEAVE:
      row->SetState(row->GetState() & ~UISTATE_HOT);
      row->Invalidate();
      return true;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return true;
    default:
      return false;
  }
}

// Selected wins over hot. Zero means no colour from the owner, and the row then paints its own
// background.
DWORD RowBkColor(CControlUI* row, IListItemUI* item) {
  IListOwnerUI* owner = item->GetOwner();
  if (!owner) return 0;
  if (item->IsSelected()) return owner->GetItemSelectedBkColor();
  if (row->GetState() & UISTATE_HOT) return owner->GetItemHotBkColor();
  return 0;
}
}  // namespace

// ---------------------------------------------------------------- text row

CListLabelElementUI::CListLabelElementUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER; m_rcTextPadding = RECT{6, 0, 6, 0}; }
LPCTSTR CListLabelElementUI::GetClass() const { return u"ListLabelElementUI"; }
void* CListLabelElementUI::GetInterface(DuiStr name) {
  // The interface is a second base at its own address inside the object, so it must be cast before
  // it becomes a void pointer; returning plain this would give callers a wrong address.
  if (name == u"ListItem") return static_cast<IListItemUI*>(this);
  if (name == u"ListLabelElement") return this;
  return CLabelUI::GetInterface(name);
}
// Leaves out UIFLAG_TABSTOP so that Tab stops at the list and not at each row.
UINT CListLabelElementUI::GetControlFlags() const { return 0; }

// Keeps m_bSelected and the UISTATE_SELECTED bit in step. The owner is not told, so calling this
// directly would leave its m_iCurSel behind.
bool CListLabelElementUI::Select(bool bSelect) {
  if (m_bSelected == bSelect) return true;
  m_bSelected = bSelect;
  if (bSelect) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~UISTATE_SELECTED;
  Invalidate();
  return true;
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  if (RowEvent(this, this, event, m_pManager)) return;
  CLabelUI::DoEvent(event);
}

void CListLabelElementUI::PaintBkColor(HDC hDC) {
  DWORD c = RowBkColor(this, this);
  if (c) CRenderEngine::DrawColor(hDC, m_rcItem, c);
  else CLabelUI::PaintBkColor(hDC);
}

void CListLabelElementUI::PaintText(HDC hDC) {
  // The base class paints from these fields, so the owner's values are put in for one call and
  // then taken out. Left in place, they would look like the row's own settings, and later changes
  // to the owner's colour or font would be ignored.
  DWORD savedColor = m_dwTextColor;
  int savedFont = m_iFont;
  if (m_pOwner) {
    DWORD c = m_bSelected && m_pOwner->GetItemSelectedTextColor() ? m_pOwner->GetItemSelectedTextColor()
                                                                  : m_pOwner->GetItemTextColor();
    if (!m_dwTextColor && c) m_dwTextColor = c;
    if (m_iFont < 0) m_iFont = m_pOwner->GetItemFont();
  }
  CLabelUI::PaintText(hDC);
  m_dwTextColor = savedColor;
  m_iFont = savedFont;
}

SIZE CListLabelElementUI::EstimateSize(SIZE szAvailable) {
  SIZE s = CLabelUI::EstimateSize(szAvailable);
  if (s.cy == 0) s.cy = Scale(22);
  return s;
}

// ---------------------------------------------------------------- container row

LPCTSTR CListContainerElementUI::GetClass() const { return u"ListContainerElementUI"; }
void* CListContainerElementUI::GetInterface(DuiStr name) {
  if (name == u"ListItem") return static_cast<IListItemUI*>(this);
  if (name == u"ListContainerElement") return this;
  return CHorizontalLayoutUI::GetInterface(name);
}
UINT CListContainerElementUI::GetControlFlags() const { return 0; }

bool CListContainerElementUI::Select(bool bSelect) {
  if (m_bSelected == bSelect) return true;
  m_bSelected = bSelect;
  if (bSelect) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~UISTATE_SELECTED;
  Invalidate();
  return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (RowEvent(this, this, event, m_pManager)) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(HDC hDC) {
  DWORD c = RowBkColor(this, this);
  if (c) CRenderEngine::DrawColor(hDC, m_rcItem, c);
  else CHorizontalLayoutUI::PaintBkColor(hDC);
}

// ---------------------------------------------------------------- header

CListHeaderItemUI::CListHeaderItemUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }
LPCTSTR CListHeaderItemUI::GetClass() const { return u"ListHeaderItemUI"; }
void* CListHeaderItemUI::GetInterface(DuiStr name) {
  if (name == u"ListHeaderItem") return this;
  return CLabelUI::GetInterface(name);
}

CListHeaderUI::CListHeaderUI() = default;
LPCTSTR CListHeaderUI::GetClass() const { return u"ListHeaderUI"; }
void* CListHeaderUI::GetInterface(DuiStr name) {
  if (name == u"ListHeader") return this;
  return CHorizontalLayoutUI::GetInterface(name);
}
SIZE CListHeaderUI::EstimateSize(SIZE szAvailable) {
  SIZE s = CHorizontalLayoutUI::EstimateSize(szAvailable);
  if (s.cy == 0) s.cy = Scale(24);
  return s;
}

// ---------------------------------------------------------------- list

CListUI::CListUI() {
  m_pList = new CVerticalLayoutUI;
  m_pList->EnableScroll(true);
  // Names the base version because the list's own AddAt would send the body to m_pList, that is,
  // into itself.
  CVerticalLayoutUI::AddAt(m_pList, 0);
}

LPCTSTR CListUI::GetClass() const { return u"ListUI"; }
void* CListUI::GetInterface(DuiStr name) {
  if (name == u"List") return this;
  if (name == u"IListOwner") return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}
UINT CListUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

bool CListUI::Add(CControlUI* c) { return AddAt(c, GetCount()); }

bool CListUI::AddAt(CControlUI* c, int iIndex) {
  if (!c) return false;
  // A header is recognised by interface, whatever index was asked for, and goes to position 0 of
  // the outer layout, above the body. An earlier header is removed first, so there is at most one.
  if (auto* h = static_cast<CListHeaderUI*>(c->GetInterface(u"ListHeader"))) {
    if (m_pHeader) CVerticalLayoutUI::Remove(m_pHeader);
    m_pHeader = h;
    return CVerticalLayoutUI::AddAt(h, 0);
  }
  if (!m_pList->AddAt(c, iIndex)) return false;
  Reindex();
  return true;
}

bool CListUI::Remove(CControlUI* c) {
  int i = m_pList->GetItemIndex(c);
  return i >= 0 && RemoveAt(i);
}

bool CListUI::RemoveAt(int iIndex) {
  if (!m_pList->RemoveAt(iIndex)) return false;
  // Keeps m_iCurSel on the same row: with row 5 selected, removing row 2 makes it 4, and removing
  // row 5 itself makes it -1. No itemselect is sent.
  if (iIndex == m_iCurSel) m_iCurSel = -1;
  else if (iIndex < m_iCurSel) --m_iCurSel;
  Reindex();
  return true;
}

void CListUI::RemoveAll() {
  m_iCurSel = -1;
  m_pList->RemoveAll();
}

CControlUI* CListUI::GetItemAt(int i) const { return m_pList->GetItemAt(i); }
int CListUI::GetCount() const { return m_pList->GetCount(); }

void CListUI::Reindex() {
  // Children without the ListItem interface are skipped but still take up an index.
  for (int i = 0; i < m_pList->GetCount(); ++i)
    if (auto* it = static_cast<IListItemUI*>(m_pList->GetItemAt(i)->GetInterface(u"ListItem"))) {
      it->SetIndex(i);
      it->SetOwner(this);
    }
}

bool CListUI::SelectItem(int iIndex, bool bTakeFocus) {
  if (iIndex == m_iCurSel) return true;
  if (iIndex < -1 || iIndex >= GetCount()) return false;
  int old = m_iCurSel;
  if (old >= 0)
    if (auto* it = static_cast<IListItemUI*>(GetItemAt(old)->GetInterface(u"ListItem"))) it->Select(false);
  // Set before the new row is marked and before the notification, so handlers read the new index;
  // old travels as lParam, -1 if nothing was selected.
  m_iCurSel = iIndex;
  if (iIndex >= 0) {
    CControlUI* c = GetItemAt(iIndex);
    if (auto* it = static_cast<IListItemUI*>(c->GetInterface(u"ListItem"))) it->Select(true);
    EnsureVisible(iIndex);
    if (bTakeFocus && m_pManager && m_pManager->GetFocus() != this) SetFocus();
  }
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(iIndex), old);
  return true;
}

void CListUI::EnsureVisible(int iIndex) {
  CControlUI* c = GetItemAt(iIndex);
  if (!c || !m_pManager) return;
  // A row just added may have no valid position yet, so layout is brought up to date before the
  // rectangles are compared. A row whose top is 20 pixels above the body then scrolls it back by
  // 20.
  m_pManager->UpdateLayout();
  RECT body = m_pList->GetPos();
  RECT r = c->GetPos();
  if (r.top < body.top) m_pList->SetScrollPos(m_pList->GetScrollPos() - (body.top - r.top));
  else if (r.bottom > body.bottom) m_pList->SetScrollPos(m_pList->GetScrollPos() + (r.bottom - body.bottom));
}

void CListUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_UP && m_iCurSel > 0) { SelectItem(m_iCurSel - 1, true); return; }
      if (event.chKey == VK_DOWN && m_iCurSel + 1 < GetCount()) { SelectItem(m_iCurSel + 1, true); return; }
      if (event.chKey == VK_HOME && GetCount() > 0) { SelectItem(0, true); return; }
      if (event.chKey == VK_END && GetCount() > 0) { SelectItem(GetCount() - 1, true); return; }
      if (event.chKey == VK_RETURN && m_iCurSel >= 0) {
        if (m_pManager) m_pManager->SendNotify(GetItemAt(m_iCurSel), DUI_MSGTYPE_ITEMACTIVATE);
        return;
      }
      break;
    case UIEVENT_SCROLLWHEEL:
      m_pList->DoEvent(event);
      return;
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(DuiStr name, DuiStr value) {
  // The header setting acts on an existing header only, so it has no effect if applied before the
  // header is added.
  if (name == u"itemtextcolor") m_dwItemTextColor = attr::ToColor(value);
  else if (name == u"itemselectedbkcolor") m_dwItemSelectedBkColor = attr::ToColor(value);
  else if (name == u"itemhotbkcolor") m_dwItemHotBkColor = attr::ToColor(value);
  else if (name == u"itemselectedtextcolor") m_dwItemSelectedTextColor = attr::ToColor(value);
  else if (name == u"itemfont") m_iItemFont = attr::ToInt(value);
  else if (name == u"header") { if (m_pHeader) m_pHeader->SetVisible(value != u"hidden"); }
  else if (name == u"vscrollbar") m_pList->EnableScroll(attr::IsTrue(value));
  else CVerticalLayoutUI::SetAttribute(name, value);
}

}  // namespace DuiLib
