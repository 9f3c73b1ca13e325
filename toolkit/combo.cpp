/*
 * Implements a combo box and the popup widget that shows its items. The items stay children of the
 * combo; the popup borrows them to measure, place and paint them, and reports a choice through
 * SelectItem. A press, Return or Space leads to Activate, which makes a new popup for that
 * opening. Picking a row hides the popup first and then selects, which notifies the manager. Combo
 * and popup point at each other, so whichever side closes first has to cut the link before the
 * popup is deleted.
 */
#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "toolkit/combo_popup.h"
#include "toolkit/manager.h"

namespace DuiLib {

// ---------------------------------------------------------------- popup

CComboPopup::CComboPopup(CComboUI* owner) : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
  // hideEvent already schedules the deletion, so closing must not delete the widget too.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Without tracking, moves arrive just while a button is held, and the highlight would not follow
  // the mouse.
  setMouseTracking(true);
  Layout();
}

CComboPopup::~CComboPopup() = default;

// Builds one rectangle per item in unscrolled coordinates. Hidden items get an empty one so that
// indexes in rects_ and in the combo stay equal. With a scale of 1, items of height 30, hidden and
// 0 give rows at 0 to 30, none, and 30 to 52, and content_ becomes 52.
void CComboPopup::Layout() {
  rects_.clear();
  if (!owner_) return;
  CPaintManagerUI* pm = owner_->GetManager();
  int y = 0;
  int w = width();
  for (int i = 0; i < owner_->GetCount(); ++i) {
    CControlUI* c = owner_->GetItemAt(i);
    if (!c->IsVisible()) {
      rects_.emplace_back();
      continue;
    }
    int h = c->GetFixedHeight();
    // An item without a fixed height gets a row of 22 pixels, scaled when there is a manager.
    if (h <= 0) h = pm ? pm->GetDPIObj()->Scale(22) : 22;
    rects_.emplace_back(0, y, w, h);
    y += h;
  }
  content_ = y;
}

QRect CComboPopup::ItemRect(int i) const {
  if (i < 0 || i >= static_cast<int>(rects_.size())) return QRect();
  // Moves the stored row into view coordinates: a row at y 44 with scroll_ 22 is drawn and hit at
  // y 22.
  return rects_[static_cast<size_t>(i)].translated(0, -scroll_);
}

int CComboPopup::ItemAt(QPoint p) const {
  for (int i = 0; i < static_cast<int>(rects_.size()); ++i)
    if (!rects_[static_cast<size_t>(i)].isEmpty() && ItemRect(i).contains(p)) return i;
  return -1;
}

void CComboPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!owner_) return;
  DWORD bk = owner_->GetDropBkColor();
  // The top byte is dropped, so the background is opaque: 0xFF336699 fills with red 0x33, green
  // 0x66 and blue 0x99.
  p.fillRect(rect(), QColor((bk >> 16) & 0xFF, (bk >> 8) & 0xFF, bk & 0xFF));
  UIRenderContext ctx(&p);
  RECT all{0, 0, width(), height()};
  for (int i = 0; i < owner_->GetCount(); ++i) {
    QRect r = ItemRect(i);
    if (r.isEmpty() || r.bottom() < 0 || r.top() > height()) continue;
    CControlUI* c = owner_->GetItemAt(i);
    // QRect's right() and bottom() name the last pixel inside, while RECT ends one past it. A row
    // 100 wide has right() 99 and needs 100 here.
    RECT rc{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    // The items are placed in popup coordinates while painting. Passing false keeps this from
    // asking for another repaint.
    c->SetPos(rc, false);
    // The highlight is derived from hot_ on each paint, so a row that lost it is cleared here as
    // well.
    c->SetState(i == hot_ ? (c->GetState() | UISTATE_HOT) : (c->GetState() & ~UISTATE_HOT));
    c->DoPaint(&ctx, all, nullptr);
  }
  DWORD b = owner_->GetDropBorderColor();
  if (b) CRenderEngine::DrawRect(&ctx, all, 1, b);
}

void CComboPopup::mouseMoveEvent(QMouseEvent* e) {
  int h = ItemAt(e->position().toPoint());
  // Repaints just on a change. Over no row, hot_ becomes -1 and nothing is highlighted.
  if (h != hot_) {
    hot_ = h;
    update();
  }
}

void CComboPopup::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  QWidget::mousePressEvent(e);  // a press outside closes the popup
}

void CComboPopup::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (!rect().contains(e->position().toPoint())) {
    // The release of the press on the combo that opened the drop-down keeps it open.
    if (pressed_) hide();
    return;
  }
  int i = ItemAt(e->position().toPoint());
  if (i >= 0) Pick(i);
}

void CComboPopup::wheelEvent(QWheelEvent* e) {
  int step = owner_ && owner_->GetManager() ? owner_->GetManager()->GetDPIObj()->Scale(22) : 22;
  // Keeps the scroll within the content: 200 pixels of rows in a popup of 150 allow 0 to 50, and
  // rows that all fit allow 0. Turning the wheel up lowers the value.
  scroll_ = std::clamp(scroll_ + (e->angleDelta().y() > 0 ? -step : step), 0, std::max(0, content_ - height()));
  update();
}

void CComboPopup::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    hide();
  } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && hot_ >= 0) {
    Pick(hot_);
  } else if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    int d = e->key() == Qt::Key_Up ? -1 : 1;
    int n = static_cast<int>(rects_.size());
    // Steps over hidden rows and leaves hot_ alone at either end. With nothing highlighted, Down
    // starts at row 0 and Up does nothing.
    for (int i = hot_ + d; i >= 0 && i < n; i += d)
      if (!rects_[static_cast<size_t>(i)].isEmpty()) {
        hot_ = i;
        break;
      }
    update();
  }
}

void CComboPopup::hideEvent(QHideEvent*) {
  // owner_ is still set when the popup closes by itself, through Escape, a pick or a press
  // outside. The combo must then forget its pointer, or it would keep one to a deleted widget.
  if (owner_) {
    CComboUI* o = owner_;
    owner_ = nullptr;
    o->m_pPopup = nullptr;
    o->Invalidate();
  }
  // hide() can be called from the popup's own event handlers, so the object has to live until they
  // have returned.
  deleteLater();
}

void CComboPopup::Pick(int i) {
  // Saved first because hide() clears owner_. Selecting afterwards means the handler of the
  // notification finds the drop-down already closed.
  CComboUI* o = owner_;
  hide();  // detaches
  if (o) o->SelectItem(i, true);
}

// ---------------------------------------------------------------- combo

CComboUI::CComboUI() { m_rcTextPadding = RECT{6, 0, 6, 0}; }

// An open popup still points at this combo and its items, so it has to let go before they are
// destroyed.
CComboUI::~CComboUI() { CloseDropDown(); }

LPCTSTR CComboUI::GetClass() const { return u"ComboUI"; }
void* CComboUI::GetInterface(DuiStr name) {
  if (name == u"Combo") return this;
  // The cast comes before the conversion to void*, because this base may lie at another address
  // within the object.
  if (name == u"IListOwner") return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}
UINT CComboUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : UIFLAG_TABSTOP; }

bool CComboUI::Add(CControlUI* c) { return AddAt(c, GetCount()); }
bool CComboUI::AddAt(CControlUI* c, int iIndex) {
  if (!CContainerUI::AddAt(c, iIndex)) return false;
  // With three items and selection 1, inserting at 0 moves the selection to 2. Appending does not
  // move it, so an index set by an attribute before the items exist stays as given while they are
  // added.
  if (iIndex < GetCount() - 1 && iIndex <= m_iCurSel) ++m_iCurSel;  // inserted before the selection
  Reindex();
  return true;
}
bool CComboUI::Remove(CControlUI* c) {
  int i = GetItemIndex(c);
  return i >= 0 && RemoveAt(i);
}
bool CComboUI::RemoveAt(int iIndex) {
  // Closed first, because the popup's rectangles go by item index and would no longer match.
  CloseDropDown();
  if (!CContainerUI::RemoveAt(iIndex)) return false;
  // Removing the selected item leaves none selected; removing one before it shifts the index, so
  // selection 3 becomes 2. No notification is sent for either.
  if (iIndex == m_iCurSel) m_iCurSel = -1;
  else if (iIndex < m_iCurSel) --m_iCurSel;
  Reindex();
  return true;
}
void CComboUI::RemoveAll() {
  CloseDropDown();
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

// Run after the items or the stored selection change, so that the items agree with the combo on
// index, owner and selected mark. Children without the ListItem interface are passed over.
void CComboUI::Reindex() {
  for (int i = 0; i < GetCount(); ++i)
    if (auto* it = static_cast<IListItemUI*>(GetItemAt(i)->GetInterface(u"ListItem"))) {
      it->SetIndex(i);
      it->SetOwner(this);
      it->Select(i == m_iCurSel);
    }
}

CDuiString CComboUI::GetText() const {
  // The index can run ahead of the items when an attribute sets it early, so both ends are
  // checked.
  if (m_iCurSel < 0 || m_iCurSel >= GetCount()) return {};
  return GetItemAt(m_iCurSel)->GetText();
}

SIZE CComboUI::GetDropBoxSize() const {
  // A size marked as pixels is used as it is; one from the layout is scaled.
  if (m_bDropBoxPx || !m_pManager) return m_szDropBox;
  return m_pManager->GetDPIObj()->Scale(m_szDropBox);
}

RECT CComboUI::GetTextPadding() const { return ScaleRect(m_rcTextPadding); }

bool CComboUI::SelectItem(int iIndex, bool bTakeFocus) {
  // Choosing the current item again succeeds without a notification. This test comes before the
  // range check, so -1 also succeeds when nothing is selected.
  if (iIndex == m_iCurSel) return true;
  if (iIndex < 0 || iIndex >= GetCount()) return false;
  int old = m_iCurSel;
  if (old >= 0)
    if (auto* it = static_cast<IListItemUI*>(GetItemAt(old)->GetInterface(u"ListItem"))) it->Select(false);
  m_iCurSel = iIndex;
  if (auto* it = static_cast<IListItemUI*>(GetItemAt(iIndex)->GetInterface(u"ListItem"))) it->Select(true);
  if (bTakeFocus && m_pManager) SetFocus();
  Invalidate();
  // Sent after the state is updated, so a handler reading the combo sees the new item. The
  // previous index goes along as the last argument, -1 if there was none.
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(iIndex), old);
  return true;
}

bool CComboUI::Activate() {
  // An open drop-down makes this fail, so there is one popup at a time.
  if (!CControlUI::Activate() || m_pPopup || !m_pManager || !m_pManager->GetHostWidget()) return false;
  QWidget* host = m_pManager->GetHostWidget();
  SIZE box = GetDropBoxSize();
  int w = box.cx > 0 ? box.cx : GetWidth();
  m_pPopup = new CComboPopup(this);
  // The items are laid out by the width alone.
  m_pPopup->resize(w, box.cy > 0 ? box.cy : 1);
  // The constructor laid the rows out before the width was known, so they are measured again here.
  m_pPopup->Layout();
  // A drop-down without a size from the layout fits its items, up to 150 pixels scaled;
  // a size given by the layout or the program is kept as it is.
  if (box.cy <= 0) {
    const int most = m_pManager->GetDPIObj()->Scale(150);
    const int content = m_pPopup->ContentHeight();
    // At a scale of 1, 88 pixels of rows give a popup 88 high, 400 give 150, and an empty list
    // also gives 150.
    m_pPopup->resize(w, content > 0 ? std::min(content, most) : most);
  }
  // The popup is a top-level widget and needs screen coordinates, while m_rcItem is relative to
  // the host.
  m_pPopup->move(host->mapToGlobal(QPoint(m_rcItem.left, m_rcItem.bottom)));
  // The drop-down takes the mouse from here, the release of a press that opened it
  // included: the combo's own click ends now, and the window lets go of the mouse before
  // the popup takes it.
  m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
  m_pManager->ReleaseCapture();
  m_pPopup->show();
  m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
  Invalidate();
  return true;
}

void CComboUI::CloseDropDown() {
  if (!m_pPopup) return;
  CComboPopup* p = m_pPopup;
  // The link is cut before hide(), because hideEvent would otherwise call back into a combo that
  // may be in its destructor.
  m_pPopup = nullptr;
  p->Detach();
  p->hide();
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) {
  // Items live in the drop-down: hit tests see only the combo itself.
  if (uFlags & UIFIND_HITTEST) return CControlUI::FindControl(Proc, pData, uFlags);
  // Other searches, such as those by name, still reach the items.
  return CContainerUI::FindControl(Proc, pData, uFlags);
}

// Bypasses the container's layout, since the popup places the items when it paints them.
void CComboUI::SetPos(RECT rc, bool bNeedInvalidate) { CControlUI::SetPos(rc, bNeedInvalidate); }

void CComboUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, mouse events go to the parent as if the combo were not there.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CControlUI::DoEvent(event);
    return;
  }
  // Selects the nearest visible and enabled item in direction d, and keeps the selection if there
  // is none. From item 0 with item 1 hidden, step(1) selects 2. With nothing selected it starts at
  // 0.
  auto step = [&](int d) {
    for (int i = m_iCurSel + d; i >= 0 && i < GetCount(); i += d) {
      CControlUI* c = GetItemAt(i);
      if (c->IsVisible() && c->IsEnabled()) {
        SelectItem(i, false);
        return;
      }
    }
  };
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        // Set before Activate, which clears both flags when the drop-down opens. In the other
        // order the combo would stay pushed, since the release goes to the popup.
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
        Activate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
      Invalidate();
      return;
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_UP) { step(-1); return; }
      if (event.chKey == VK_DOWN) { step(1); return; }
      if (event.chKey == VK_RETURN || event.chKey == VK_SPACE) { Activate(); return; }
      break;
    case UIEVENT_SCROLLWHEEL:
      // The wheel changes the selection directly, without opening the drop-down.
      if (IsEnabled()) step(LOWORD(event.wParam) == SB_LINEUP ? -1 : 1);
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) SetHot(true);
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) SetHot(false);
      return;
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursor(UiCursor::Hand);
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}

bool CComboUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  // Paints the combo alone, as the items are drawn in the popup.
  return CControlUI::DoPaint(hDC, rcPaint, pStopControl);
}

void CComboUI::PaintStatusImage(HDC hDC) {
  // Tries disabled, pushed, hot and normal in that order. A state whose image is missing or cannot
  // be drawn falls through to the next.
  if (!IsEnabled() && !m_sDisabledImage.empty() && DrawImage(hDC, m_sDisabledImage)) return;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.empty() && DrawImage(hDC, m_sPushedImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.empty() && DrawImage(hDC, m_sHotImage)) return;
  if (!m_sNormalImage.empty()) DrawImage(hDC, m_sNormalImage);
}

void CComboUI::PaintText(HDC hDC) {
  CDuiString text = GetText();
  if (text.empty()) return;
  RECT pad = GetTextPadding();
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  // Colour 0 counts as not set and takes the manager's default, or opaque black without a manager.
  // The disabled colour then replaces even a colour set by the layout.
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  if (!IsEnabled() && m_pManager) color = m_pManager->GetDefaultDisabledColor();
  CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, m_iFont, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CComboUI::SetAttribute(DuiStr name, DuiStr value) {
  // Clearing the flag marks the size as unscaled, so GetDropBoxSize applies the DPI scale to it.
  if (name == u"dropboxsize") { m_szDropBox = attr::ToSize(value); m_bDropBoxPx = false; }
  else if (name == u"textpadding") { m_rcTextPadding = attr::ToRect(value); Invalidate(); }
  else if (name == u"textcolor") { m_dwTextColor = attr::ToColor(value); Invalidate(); }
  else if (name == u"font") { m_iFont = attr::ToInt(value); Invalidate(); }
  else if (name == u"normalimage") m_sNormalImage = CDuiString(value);
  else if (name == u"hotimage") m_sHotImage = CDuiString(value);
  else if (name == u"pushedimage") m_sPushedImage = CDuiString(value);
  else if (name == u"disabledimage") m_sDisabledImage = CDuiString(value);
  else if (name == u"itemtextcolor") m_dwItemTextColor = attr::ToColor(value);
  else if (name == u"itemselectedbkcolor") m_dwItemSelectedBkColor = attr::ToColor(value);
  else if (name == u"itemhotbkcolor") m_dwItemHotBkColor = attr::ToColor(value);
  else if (name == u"itemselectedtextcolor") m_dwItemSelectedTextColor = attr::ToColor(value);
  else if (name == u"itemfont") m_iItemFont = attr::ToInt(value);
  else if (name == u"dropbkcolor") m_dwDropBkColor = attr::ToColor(value);
  else if (name == u"dropbordercolor") m_dwDropBorderColor = attr::ToColor(value);
  else if (name == u"selectedid" || name == u"cursel") {
    int i = attr::ToInt(value);
    m_iCurSel = i;  // items may not exist yet; Reindex marks the row
    Reindex();
  } else CContainerUI::SetAttribute(name, value);
}

}  // namespace DuiLib
