/*
 * Keeps the state shared by every control and implements its default layout, search, event and
 * paint behaviour. Setters store a value and then ask either for a repaint through Invalidate or,
 * where size or place may change, for a layout through NeedParentUpdate; SetPos later delivers the
 * resulting rectangle. That rectangle, m_rcItem, then serves hit testing and painting. Apart from
 * values marked as pixels, sizes are stored in layout units and scaled when read, using the
 * manager's DPI object. Without a manager a control still holds its state, but nothing is scaled,
 * repainted or notified.
 */
#include "toolkit/control.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/wstr.h"
#include "toolkit/manager.h"
#include "toolkit/resources.h"

namespace DuiLib {

CControlUI::CControlUI() = default;

// Tells the manager that this control is going away. Containers rely on this when they simply
// delete a child.
CControlUI::~CControlUI() {
  if (m_pManager) m_pManager->ReapObjects(this);
}

void CControlUI::SetName(DuiStr name) {
  if (name == m_sName) return;
  // The old name is copied before it is overwritten, because the manager is given both names for
  // the change.
  CDuiString old = m_sName;
  m_sName = CDuiString(name);
  if (m_pManager) m_pManager->RenameControl(this, old, m_sName);
}

LPCTSTR CControlUI::GetClass() const { return u"ControlUI"; }

void* CControlUI::GetInterface(DuiStr name) {
  if (name == DUI_CTR_CONTROL) return this;
  return nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  // The old manager must be told while m_pManager still points to it. Passing the same manager
  // again skips this step, and a null manager detaches the control.
  if (m_pManager && m_pManager != pManager) m_pManager->ReapObjects(this);
  m_pManager = pManager;
  m_pParent = pParent;
  if (bInit && m_pManager) m_pManager->RegisterControl(this);
}

void CControlUI::Init() { DoInit(); }

CDuiString CControlUI::GetText() const {
  // Text that starts with "${" is a resource key and is looked up on each call, so the stored
  // string stays the key. SetText compares with that stored string, not with the text shown.
  if (m_sText.size() >= 2 && m_sText[0] == u'$' && m_sText[1] == u'{')
    return CResourceManager::GetInstance()->GetText(m_sText);
  return m_sText;
}

void CControlUI::SetText(DuiStr text) {
  if (m_sText == text) return;
  m_sText = CDuiString(text);
  Invalidate();
}

CDuiString CControlUI::GetToolTip() const {
  if (m_sToolTip.size() >= 2 && m_sToolTip[0] == u'$' && m_sToolTip[1] == u'{')
    return CResourceManager::GetInstance()->GetText(m_sToolTip);
  return m_sToolTip;
}

void CControlUI::SetToolTip(DuiStr text) { m_sToolTip = CDuiString(text); }

void CControlUI::SetVisible(bool bVisible) {
  if (m_bVisible == bVisible) return;
  // The state before the change is kept because a control can also be hidden by its parent. Then
  // changing its own flag has no visible effect, and no layout is requested.
  bool v = IsVisible();
  m_bVisible = bVisible;
  if (m_bFocused && !bVisible) m_bFocused = false;
  // A hidden control must not keep the keyboard focus, so the manager is left with no focused
  // control.
  if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  if (IsVisible() != v) NeedParentUpdate();
}

// Called by the parent container. It asks for no layout, since a container that changes its own
// visibility already does so, and m_bVisible keeps the control's own setting.
void CControlUI::SetInternVisible(bool bVisible) {
  m_bInternVisible = bVisible;
  if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool bEnable) {
  if (m_bEnabled == bEnable) return;
  m_bEnabled = bEnable;
  // The hot and pushed bits are dropped so that the control doesn't come back looking hovered or
  // pressed when it is enabled again.
  if (!bEnable) m_uButtonState &= ~(UISTATE_HOT | UISTATE_PUSHED);
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

void CControlUI::SetFloat(bool bFloat) {
  if (m_bFloat == bFloat) return;
  m_bFloat = bFloat;
  // The parent has to lay out again, since box layouts leave float children out of the row and
  // place them separately.
  NeedParentUpdate();
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

int CControlUI::Scale(int v) const { return m_pManager ? m_pManager->GetDPIObj()->Scale(v) : v; }
RECT CControlUI::ScaleRect(RECT rc) const { return m_pManager ? m_pManager->GetDPIObj()->Scale(rc) : rc; }

// With a parent at 50, 40, an item of 70, 60, 120, 90 becomes 20, 20, 70, 50. Without a parent the
// rectangle is returned as it is.
RECT CControlUI::GetRelativePos() const {
  if (!m_pParent) return m_rcItem;
  RECT p = m_pParent->GetPos();
  RECT r = m_rcItem;
  OffsetRect(&r, -p.left, -p.top);
  return r;
}

// An inverted rectangle is reduced to zero size, so width and height are never negative
// afterwards.
void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  if (bNeedInvalidate && m_pManager && !(rc == m_rcItem)) {
    RECT u;
    // Both the old and the new place need painting, the old one to erase what was there. This has
    // to happen before m_rcItem is overwritten.
    UnionRect(&u, m_rcItem, rc);
    m_pManager->Invalidate(u);
  }
  m_rcItem = rc;
  m_bUpdateNeeded = false;
}

RECT CControlUI::GetPadding() const { return ScaleRect(m_rcPadding); }
void CControlUI::SetPadding(RECT rc) { m_rcPadding = rc; NeedParentUpdate(); }
SIZE CControlUI::GetFixedXY() const { return m_pManager ? m_pManager->GetDPIObj()->Scale(m_cXY) : m_cXY; }
void CControlUI::SetFixedXY(SIZE s) { m_cXY = s; m_rcFloat.left = s.cx; m_rcFloat.top = s.cy; NeedParentUpdate(); }
// The flag tells which unit the stored number has. At a scale of 150%, SetFixedWidth(100) stays at
// 100 pixels, while the attribute width="100" gives 150. The height works the same way.
int CControlUI::GetFixedWidth() const { return m_bFixedWidthPx ? m_cxyFixed.cx : Scale(m_cxyFixed.cx); }
void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  m_bFixedWidthPx = true;
  NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const { return m_bFixedHeightPx ? m_cxyFixed.cy : Scale(m_cxyFixed.cy); }
void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  m_bFixedHeightPx = true;
  NeedParentUpdate();
}
// Limits are always in layout units and scaled on reading, unlike sizes set by SetFixedWidth and
// SetFixedHeight. Their setters ignore negative values, so those never reach the clamping in the
// box layouts.
int CControlUI::GetMinWidth() const { return Scale(m_cxyMin.cx); }
void CControlUI::SetMinWidth(int cx) { if (cx < 0) return; m_cxyMin.cx = cx; NeedParentUpdate(); }
int CControlUI::GetMaxWidth() const { return Scale(m_cxyMax.cx); }
void CControlUI::SetMaxWidth(int cx) { if (cx < 0) return; m_cxyMax.cx = cx; NeedParentUpdate(); }
int CControlUI::GetMinHeight() const { return Scale(m_cxyMin.cy); }
void CControlUI::SetMinHeight(int cy) { if (cy < 0) return; m_cxyMin.cy = cy; NeedParentUpdate(); }
int CControlUI::GetMaxHeight() const { return Scale(m_cxyMax.cy); }
void CControlUI::SetMaxHeight(int cy) { if (cy < 0) return; m_cxyMax.cy = cy; NeedParentUpdate(); }

// The space on offer is ignored here. A result of 0 on an axis tells the layout that the control
// has no size of its own and may be stretched.
SIZE CControlUI::EstimateSize(SIZE) { return SIZE{GetFixedWidth(), GetFixedHeight()}; }

void CControlUI::SetBkColor(DWORD c) { m_dwBackColor = c; Invalidate(); }
void CControlUI::SetBkColor2(DWORD c) { m_dwBackColor2 = c; Invalidate(); }
void CControlUI::SetBkImage(DuiStr img) { m_sBkImage = CDuiString(img); Invalidate(); }
void CControlUI::SetForeImage(DuiStr img) { m_sForeImage = CDuiString(img); Invalidate(); }
void CControlUI::SetBorderColor(DWORD c) { m_dwBorderColor = c; Invalidate(); }
void CControlUI::SetFocusBorderColor(DWORD c) { m_dwFocusBorderColor = c; Invalidate(); }
int CControlUI::GetBorderSize() const { return Scale(m_nBorderSize); }
void CControlUI::SetBorderSize(int n) { m_nBorderSize = n; Invalidate(); }
void CControlUI::SetBorderRound(SIZE s) { m_cxyBorderRound = s; Invalidate(); }

bool CControlUI::DrawImage(HDC hDC, DuiStr desc, DuiStr modify) {
  return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, desc, modify);
}

// A control that is hidden or has no manager asks for nothing, so setters can call this at any
// time.
void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager) return;
  m_pManager->Invalidate(m_rcItem);
}

// Only marks and requests; no child is moved here. The flag stays set until SetPos has run.
void CControlUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  if (m_pManager) {
    m_pManager->NeedUpdate();
    m_pManager->Invalidate();
  }
}

// A change in one child's size can move its siblings, so the parent has to lay out again. A
// control without a parent asks for itself.
void CControlUI::NeedParentUpdate() {
  if (m_pParent) m_pParent->NeedUpdate();
  else NeedUpdate();
}

// Reads name="value" pairs and applies each as soon as it is read, in order, so a later pair can
// override an earlier one. Parsing stops at the first malformed pair, and the pairs before it stay
// applied.
void CControlUI::ApplyAttributeList(DuiStr list) {
  size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && (list[pos] == u' ' || list[pos] == u'\t' || list[pos] == u'\n' || list[pos] == u'\r'))
      ++pos;
    size_t k0 = pos;
    while (pos < list.size() && list[pos] != u'=' && list[pos] != u' ') ++pos;
    DuiStr key = list.substr(k0, pos - k0);
    while (pos < list.size() && list[pos] == u' ') ++pos;
    if (pos >= list.size() || list[pos] != u'=') return;
    ++pos;
    while (pos < list.size() && list[pos] == u' ') ++pos;
    if (pos >= list.size()) return;
    char16_t q = list[pos];
    // Either quote may be used, and the value runs to the next quote of the same kind. So text='a
    // "b"' gives a "b". There is no escape character, and a value without a closing quote runs to
    // the end of the list.
    if (q != u'"' && q != u'\'') return;
    ++pos;
    size_t v0 = pos;
    while (pos < list.size() && list[pos] != q) ++pos;
    DuiStr value = list.substr(v0, pos - v0);
    if (pos < list.size()) ++pos;
    if (!key.empty()) SetAttribute(key, value);
  }
}

void CControlUI::SetAttribute(DuiStr name, DuiStr value) {
  using attr::IsTrue;
  if (name == u"pos") {
    RECT r = attr::ToRect(value);
    // One rectangle feeds three fields: 10, 20, 110, 50 gives the position 10, 20 and the size 100
    // by 30. The size counts as layout units, so both pixel flags are cleared.
    m_rcFloat = r;
    m_cXY = SIZE{r.left, r.top};
    m_cxyFixed = SIZE{r.right - r.left, r.bottom - r.top};
    m_bFixedWidthPx = m_bFixedHeightPx = false;
    m_bSetPos = true;
    NeedParentUpdate();
  } else if (name == u"float") {
    SetFloat(IsTrue(value));
  } else if (name == u"padding") {
    SetPadding(attr::ToRect(value));
  } else if (name == u"bkcolor" || name == u"bkcolor1") {
    SetBkColor(attr::ToColor(value));
  } else if (name == u"bkcolor2") {
    SetBkColor2(attr::ToColor(value));
  } else if (name == u"forecolor") {
    m_dwForeColor = attr::ToColor(value);
    Invalidate();
  } else if (name == u"bordercolor") {
    SetBorderColor(attr::ToColor(value));
  } else if (name == u"focusbordercolor") {
    SetFocusBorderColor(attr::ToColor(value));
  } else if (name == u"bordersize") {
    SetBorderSize(attr::ToInt(value));
  } else if (name == u"borderround") {
    SetBorderRound(attr::ToSize(value));
  } else if (name == u"bkimage") {
    SetBkImage(value);
  } else if (name == u"foreimage") {
    SetForeImage(value);
  } else if (name == u"width") {
    // SetFixedWidth isn't used, because it would mark the number as pixels. A negative value
    // becomes 0 here, which leaves the width to the layout, whereas the setter ignores it.
    m_cxyFixed.cx = std::max(0, attr::ToInt(value));
    m_bFixedWidthPx = false;
    NeedParentUpdate();
  } else if (name == u"height") {
    m_cxyFixed.cy = std::max(0, attr::ToInt(value));
    m_bFixedHeightPx = false;
    NeedParentUpdate();
  } else if (name == u"minwidth") {
    SetMinWidth(attr::ToInt(value));
  } else if (name == u"minheight") {
    SetMinHeight(attr::ToInt(value));
  } else if (name == u"maxwidth") {
    SetMaxWidth(attr::ToInt(value));
  } else if (name == u"maxheight") {
    SetMaxHeight(attr::ToInt(value));
  } else if (name == u"name") {
    SetName(value);
  } else if (name == u"text") {
    SetText(value);
  } else if (name == u"tooltip") {
    SetToolTip(value);
  } else if (name == u"userdata") {
    SetUserData(value);
  } else if (name == u"enabled") {
    SetEnabled(IsTrue(value));
  } else if (name == u"mouse") {
    SetMouseEnabled(IsTrue(value));
  } else if (name == u"keyboard") {
    SetKeyboardEnabled(IsTrue(value));
  } else if (name == u"visible") {
    SetVisible(IsTrue(value));
  }
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  // pData is read as a POINT only when UIFIND_HITTEST is set; in other searches it is passed to
  // Proc untouched.
  if ((uFlags & UIFIND_HITTEST) && (!m_bMouseEnabled || !PtInRect(m_rcItem, *static_cast<POINT*>(pData))))
    return nullptr;
  return Proc(this, pData);
}

void CControlUI::Event(TEventUI& event) { DoEvent(event); }

// Cases that return end here, even when there is no manager to tell. The remaining events fall
// through to the parent check below the switch.
void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursor(UiCursor::Arrow);
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
      return;
    default:
      break;
  }
  // Mouse events that nobody handled climb from parent to parent until one uses them or the top is
  // reached. Both bounds are markers and are excluded. Other kinds of events stop here.
  if (m_pParent && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) m_pParent->DoEvent(event);
}

bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  // The overlap is kept in m_rcPaint, since DrawImage needs it during the paint steps below.
  // Returning true without drawing just means that nothing of the control lies in the area.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  QPainter* p = hDC->Painter();
  p->save();
  // IntersectClip narrows the clip already set on the painter, so a control can't draw outside the
  // area its caller allowed. The restore at the end undoes it for whoever paints next.
  p->setClipRect(QRect(m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left, m_rcPaint.bottom - m_rcPaint.top),
                 Qt::IntersectClip);
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
    QPainterPath path;
    // The attribute gives the full width and height of the corner ellipse, while Qt takes radii,
    // hence the halves: 10 becomes a radius of 5.
    path.addRoundedRect(QRectF(m_rcItem.left, m_rcItem.top, GetWidth(), GetHeight()), Scale(m_cxyBorderRound.cx) / 2.0,
                        Scale(m_cxyBorderRound.cy) / 2.0);
    p->setClipPath(path, Qt::IntersectClip);
  }
  // Each step paints over the ones before it, so the border ends up on top. Changing the order
  // would change what covers what.
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintForeColor(hDC);
  PaintForeImage(hDC);
  PaintText(hDC);
  PaintBorder(hDC);
  p->restore();
  return true;
}

void CControlUI::PaintBkColor(HDC hDC) {
  if (m_dwBackColor == 0) return;
  // The gradient fills a plain rectangle; rounded corners come from the clip path set in DoPaint.
  if (m_dwBackColor2 != 0) {
    CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, m_dwBackColor2, true);
    return;
  }
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
    CRenderEngine::FillRoundRect(hDC, m_rcItem, Scale(m_cxyBorderRound.cx), Scale(m_cxyBorderRound.cy), m_dwBackColor);
  else
    CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC) {
  if (m_sBkImage.empty()) return;
  // An image that can't be drawn is forgotten, so later repaints don't try it again. It has to be
  // set anew to get another attempt.
  if (!DrawImage(hDC, m_sBkImage)) m_sBkImage.clear();
}

// Does nothing in the base class. DoPaint calls it between the background image and the foreground
// colour, so what an override draws lies over the one and under the other.
void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintForeColor(HDC hDC) { CRenderEngine::DrawColor(hDC, m_rcItem, m_dwForeColor); }

void CControlUI::PaintForeImage(HDC hDC) {
  if (m_sForeImage.empty()) return;
  if (!DrawImage(hDC, m_sForeImage)) m_sForeImage.clear();
}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
  int size = GetBorderSize();
  if (m_nBorderSize <= 0) return;
  // The focus colour counts only if one is set; with 0 a focused control keeps its normal border
  // colour. If the chosen colour is 0 as well, no border is drawn.
  DWORD color = (m_bFocused && m_dwFocusBorderColor) ? m_dwFocusBorderColor : m_dwBorderColor;
  if (color == 0) return;
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
    CRenderEngine::DrawRoundRect(hDC, m_rcItem, size, Scale(m_cxyBorderRound.cx), Scale(m_cxyBorderRound.cy), color);
  else
    CRenderEngine::DrawRect(hDC, m_rcItem, std::max(1, size), color);
}

}  // namespace DuiLib
