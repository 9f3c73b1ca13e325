/*
 * Draws text controls and turns input into clicks and selections. Attributes arrive as name and
 * value strings; a class handles the names it knows and passes the rest to its base. Input events
 * change bits in m_uButtonState and ask for a repaint, and the paint methods later read those bits
 * to choose colours and images. A completed press, Space or Return leads to Activate, which sends
 * the click and, for an option, then changes the selection. Options of one group find each other
 * through a list held by the manager, so they must join and leave it as their manager or group
 * changes.
 */
#include "toolkit/label.h"

#include <algorithm>

#include "toolkit/manager.h"
#include "toolkit/render.h"
#include "toolkit/resources.h"

namespace DuiLib {

namespace {
// Both bounds are exclusive: the begin and end values only mark the range and are not mouse events
// themselves.
bool IsMouseEvent(int t) { return t > UIEVENT__MOUSEBEGIN && t < UIEVENT__MOUSEEND; }
// The skin's accent: the focus mark of a button without a focus border colour of its own.
constexpr DWORD kFocusMarkColor = 0xFF19B3C7;
}  // namespace

// ---------------------------------------------------------------- label

CLabelUI::CLabelUI() = default;
LPCTSTR CLabelUI::GetClass() const { return u"LabelUI"; }
// The result is an untyped pointer, so the caller must cast it to the class that matches the
// requested name, as the group code does with "Option". Names not known here go up to the base
// class, which is why a check box also answers to "Option", "Button" and "Label".
void* CLabelUI::GetInterface(DuiStr name) {
  if (name == u"Label") return this;
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT uStyle) { m_uTextStyle = uStyle; Invalidate(); }
void CLabelUI::SetTextColor(DWORD c) { m_dwTextColor = c; Invalidate(); }
void CLabelUI::SetDisabledTextColor(DWORD c) { m_dwDisabledTextColor = c; Invalidate(); }
void CLabelUI::SetFont(int index) { m_iFont = index; Invalidate(); }
RECT CLabelUI::GetTextPadding() const { return ScaleRect(m_rcTextPadding); }
void CLabelUI::SetTextPadding(RECT rc) { m_rcTextPadding = rc; Invalidate(); }

void CLabelUI::SetText(DuiStr text) {
  CControlUI::SetText(text);
  // New text means a new measured width, so the parent has to lay out its children again. Without
  // automatic width the size does not depend on the text.
  if (m_bAutoCalcWidth) NeedParentUpdate();
}

// With automatic width the result is the measured text plus the left and right padding: 50 pixels
// of text with scaled paddings of 4 and 6 give 60. The height is still the fixed height, and
// szAvailable is ignored. Without a manager the text is not measured and the base estimate
// applies.
SIZE CLabelUI::EstimateSize(SIZE szAvailable) {
  if (m_bAutoCalcWidth && m_pManager) {
    RECT pad = GetTextPadding();
    SIZE t = CRenderEngine::GetTextSize(m_pManager, GetText(), m_iFont, m_uTextStyle);
    return SIZE{t.cx + pad.left + pad.right, GetFixedHeight()};
  }
  return CControlUI::EstimateSize(szAvailable);
}

void CLabelUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"align") {
    // DT_LEFT is zero, so left alignment means that neither of the other two bits is set. The
    // tests are separate ifs, so a value naming several sides ends with the last one tested.
    if (value.find(u"left") != DuiStr::npos) m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (value.find(u"center") != DuiStr::npos) { m_uTextStyle &= ~DT_RIGHT; m_uTextStyle |= DT_CENTER; }
    if (value.find(u"right") != DuiStr::npos) { m_uTextStyle &= ~DT_CENTER; m_uTextStyle |= DT_RIGHT; }
  } else if (name == u"valign") {
    // DT_VCENTER and DT_BOTTOM work only with single-line text, so the valign values set
    // DT_SINGLELINE and drop DT_WORDBREAK. The order of attributes therefore matters: wordbreak
    // true followed by valign top ends as a single line, while the reverse order keeps the
    // wrapping.
    if (value.find(u"top") != DuiStr::npos) { m_uTextStyle &= ~(DT_BOTTOM | DT_VCENTER | DT_WORDBREAK); m_uTextStyle |= DT_SINGLELINE; }
    if (value.find(u"vcenter") != DuiStr::npos) { m_uTextStyle &= ~(DT_BOTTOM | DT_WORDBREAK); m_uTextStyle |= DT_VCENTER | DT_SINGLELINE; }
    if (value.find(u"bottom") != DuiStr::npos) { m_uTextStyle &= ~(DT_VCENTER | DT_WORDBREAK); m_uTextStyle |= DT_BOTTOM | DT_SINGLELINE; }
  } else if (name == u"endellipsis") {
    if (attr::IsTrue(value)) m_uTextStyle |= DT_END_ELLIPSIS;
    else m_uTextStyle &= ~DT_END_ELLIPSIS;
  } else if (name == u"wordbreak" || name == u"multiline") {
    // DT_SINGLELINE and DT_WORDBREAK contradict each other, so both branches clear one when they
    // set the other.
    if (attr::IsTrue(value)) { m_uTextStyle &= ~DT_SINGLELINE; m_uTextStyle |= DT_WORDBREAK | DT_EDITCONTROL; }
    else { m_uTextStyle &= ~(DT_WORDBREAK | DT_EDITCONTROL); m_uTextStyle |= DT_SINGLELINE; }
  } else if (name == u"noprefix") {
    if (attr::IsTrue(value)) m_uTextStyle |= DT_NOPREFIX;
    else m_uTextStyle &= ~DT_NOPREFIX;
  } else if (name == u"font") {
    SetFont(attr::ToInt(value));
  } else if (name == u"textcolor") {
    SetTextColor(attr::ToColor(value));
  } else if (name == u"disabledtextcolor") {
    SetDisabledTextColor(attr::ToColor(value));
  } else if (name == u"textpadding") {
    SetTextPadding(attr::ToRect(value));
  } else if (name == u"showhtml") {
    SetShowHtml(attr::IsTrue(value));
  } else if (name == u"autocalcwidth") {
    SetAutoCalcWidth(attr::IsTrue(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CLabelUI::PaintText(HDC hDC) {
  CDuiString text = GetText();
  if (text.empty()) return;
  // A colour of 0 counts as not set. The label's own colour comes first, then the manager's
  // default, then a constant for a label that has no manager.
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  DWORD disabled = m_dwDisabledTextColor ? m_dwDisabledTextColor
                                         : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
  RECT pad = GetTextPadding();
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  CRenderEngine::DrawText(hDC, m_pManager, rc, text, IsEnabled() ? color : disabled, m_iFont, m_uTextStyle);
}

// ---------------------------------------------------------------- text

CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }
LPCTSTR CTextUI::GetClass() const { return u"TextUI"; }
void* CTextUI::GetInterface(DuiStr name) {
  if (name == u"Text") return this;
  return CLabelUI::GetInterface(name);
}

// ---------------------------------------------------------------- button

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }
LPCTSTR CButtonUI::GetClass() const { return u"ButtonUI"; }
void* CButtonUI::GetInterface(DuiStr name) {
  if (name == u"Button") return this;
  return CLabelUI::GetInterface(name);
}
// The tab stop follows the keyboard setting alone, while the cursor flag depends on the enabled
// state.
UINT CButtonUI::GetControlFlags() const {
  UINT f = IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0;
  if (IsEnabled()) f |= UIFLAG_SETCURSOR;
  return f;
}

bool CButtonUI::Activate() {
  // The base class decides whether activation is allowed; if it refuses, no click is sent.
  // COptionUI relies on the same result before it touches its selection.
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool bEnable) {
  CControlUI::SetEnabled(bEnable);
  // Disabling in the middle of a press drops the hot, pushed and captured bits, so the later
  // button-up finds no capture and sends no click. The selected bit is kept because an option
  // stays selected while disabled.
  if (!IsEnabled()) m_uButtonState &= UISTATE_SELECTED;
}

void CButtonUI::DoEvent(TEventUI& event) {
  // A button that ignores the mouse hands mouse events to its parent, so they act on the control
  // around it. Keyboard and focus events still reach the switch below.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      // The focus ring, focused image and focused text colour depend on IsFocused, so gaining or
      // losing focus needs a repaint.
      Invalidate();
      return;
    case UIEVENT_KEYDOWN:
      // These keys activate on key down, without passing through the pushed state. Other keys go
      // on to the base class.
      if (IsKeyboardEnabled() && IsEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    // Treating a double click as another press lets its release send a click too, so fast repeated
    // clicking is not lost.
    case UIEVENT_DBLCLICK:
      if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
        // CAPTURED records that the press began on this button and lasts until release. PUSHED
        // says whether the button looks pressed at the moment and follows the mouse.
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // Dragging out of the rectangle removes PUSHED but keeps CAPTURED, so dragging back in
        // shows the button pressed again.
        if (PtInRect(m_rcItem, event.ptMouse)) m_uButtonState |= UISTATE_PUSHED;
        else m_uButtonState &= ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // The bits are cleared before Activate, so code that runs on the click already sees a
        // released button. A release outside the rectangle ends the press without a click.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (PtInRect(m_rcItem, event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed()) CLabelUI::DoEvent(event);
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
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"normalimage") SetNormalImage(value);
  else if (name == u"hotimage") SetHotImage(value);
  else if (name == u"pushedimage") SetPushedImage(value);
  else if (name == u"focusedimage") SetFocusedImage(value);
  else if (name == u"disabledimage") SetDisabledImage(value);
  else if (name == u"hotforeimage") SetHotForeImage(value);
  else if (name == u"pushedforeimage") { m_sPushedForeImage = CDuiString(value); Invalidate(); }
  else if (name == u"stateimage") SetStateImage(value);
  else if (name == u"statecount") SetStateCount(attr::ToInt(value));
  else if (name == u"hotbkcolor") SetHotBkColor(attr::ToColor(value));
  else if (name == u"pushedbkcolor") SetPushedBkColor(attr::ToColor(value));
  else if (name == u"disabledbkcolor") SetDisabledBkColor(attr::ToColor(value));
  else if (name == u"hottextcolor") SetHotTextColor(attr::ToColor(value));
  else if (name == u"pushedtextcolor") SetPushedTextColor(attr::ToColor(value));
  else if (name == u"focusedtextcolor") SetFocusedTextColor(attr::ToColor(value));
  else if (name == u"menu") m_bMenuUsed = attr::IsTrue(value);
  else CLabelUI::SetAttribute(name, value);
}

// The state colour is lent to m_dwBackColor for one base paint call and then put back, so the
// configured background survives. Only the first matching state counts: a pushed button without a
// pushed colour shows the ordinary background, even if it is hot and has a hot colour.
void CButtonUI::PaintBkColor(HDC hDC) {
  DWORD c = 0;
  if (!IsEnabled()) c = m_dwDisabledBkColor;
  else if (m_uButtonState & UISTATE_PUSHED) c = m_dwPushedBkColor;
  else if (m_uButtonState & UISTATE_HOT) c = m_dwHotBkColor;
  if (c) {
    DWORD saved = m_dwBackColor;
    m_dwBackColor = c;
    CControlUI::PaintBkColor(hDC);
    m_dwBackColor = saved;
    return;
  }
  CControlUI::PaintBkColor(hDC);
}

void CButtonUI::CutStateImage() {
  // A filled normal image stops the cutting, so the strip is cut once and an explicitly set normal
  // image takes precedence over it. SetStateImage clears that field to allow a new cut.
  if (m_sStateImage.empty() || m_nStateCount <= 0 || !m_sNormalImage.empty() || !m_pManager) return;
  TDrawInfo info = TDrawInfo::Parse(m_sStateImage);
  // The strip's parts are cut by width, in the pixels of its 100 % form.
  const TImageInfo* strip =
      CImageCache::GetInstance()->GetImage(info.sName, info.sResType, info.dwMask, m_pManager->GetDPIObj()->GetScale());
  if (!strip || strip->nX <= 0 || strip->nY <= 0) return;
  // Sizes are converted back to 100 % before dividing. A strip loaded at scale 150 with 360 by 45
  // pixels and three states gives w = 360 * 100 / 150 / 3 = 80 and h = 30.
  int w = strip->nX * 100 / strip->nScale / m_nStateCount;
  int h = strip->nY * 100 / strip->nScale;
  // Builds an image description whose source is left, top, right, bottom. With w = 80 and h = 30,
  // part 1 covers 80,0,160,30.
  auto part = [&](int k) {
    std::u16string s = u"res='" + info.sName + u"' restype='" + info.sResType + u"' source='";
    std::string nums = std::to_string(k * w) + ",0," + std::to_string((k + 1) * w) + "," + std::to_string(h) + "'";
    return s + std::u16string(nums.begin(), nums.end());
  };
  m_sNormalImage = part(0);
  if (m_nStateCount > 1) m_sHotImage = part(1);
  if (m_nStateCount > 2) m_sPushedImage = part(2);
  if (m_nStateCount > 3) m_sDisabledImage = part(3);
}

// The strip must be cut first, because the state images tested below may come from it. A state
// whose image is empty or fails to draw falls through to the normal image. Focus is considered
// only when the button is enabled and neither pushed nor hot.
void CButtonUI::PaintStatusImage(HDC hDC) {
  CutStateImage();
  if (!IsEnabled()) {
    if (!m_sDisabledImage.empty() && DrawImage(hDC, m_sDisabledImage)) return;
  } else if (m_uButtonState & UISTATE_PUSHED) {
    if (!m_sPushedImage.empty() && DrawImage(hDC, m_sPushedImage)) return;
  } else if (m_uButtonState & UISTATE_HOT) {
    if (!m_sHotImage.empty() && DrawImage(hDC, m_sHotImage)) return;
  } else if (IsFocused()) {
    if (!m_sFocusedImage.empty() && DrawImage(hDC, m_sFocusedImage)) return;
  }
  if (!m_sNormalImage.empty()) DrawImage(hDC, m_sNormalImage);
}

void CButtonUI::PaintBorder(HDC hDC) {
  CLabelUI::PaintBorder(hDC);
  if (!IsFocused() || !IsEnabled() || !m_pManager || !m_pManager->IsFocusMarkShown()) return;
  const int w = std::max(1, Scale(1));
  const RECT ring{m_rcItem.left + w, m_rcItem.top + w, m_rcItem.right - w, m_rcItem.bottom - w};
  // Leaves the ring out where it would fill the button. With w = 1, a button 5 pixels wide leaves
  // 3 inside and gets no ring, while one 6 pixels wide leaves 4 and gets it.
  if (ring.right - ring.left < 4 * w || ring.bottom - ring.top < 4 * w) return;
  CRenderEngine::DrawRoundRect(hDC, ring, w, Scale(4), Scale(4), m_dwFocusBorderColor ? m_dwFocusBorderColor : kFocusMarkColor);
}

// Unlike the background, a pushed button without a usable pushed image can still show the hot one
// if it is also hot, before the base image is tried.
void CButtonUI::PaintForeImage(HDC hDC) {
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedForeImage.empty() && DrawImage(hDC, m_sPushedForeImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotForeImage.empty() && DrawImage(hDC, m_sHotForeImage)) return;
  CControlUI::PaintForeImage(hDC);
}

// Lends the state colour to m_dwTextColor while the label paints, then restores it. A disabled
// button skips this, and the label picks the disabled colour. States without a colour are passed
// over, in the order pushed, hot, focused.
void CButtonUI::PaintText(HDC hDC) {
  DWORD saved = m_dwTextColor;
  if (IsEnabled()) {
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) m_dwTextColor = m_dwPushedTextColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) m_dwTextColor = m_dwHotTextColor;
    else if (IsFocused() && m_dwFocusedTextColor) m_dwTextColor = m_dwFocusedTextColor;
  }
  CLabelUI::PaintText(hDC);
  m_dwTextColor = saved;
}

// ---------------------------------------------------------------- option

COptionUI::COptionUI() = default;

COptionUI::~COptionUI() {
  // The manager's group list holds plain pointers, so a destroyed option must leave it or later
  // selections would reach a dead object.
  if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPCTSTR COptionUI::GetClass() const { return u"OptionUI"; }
void* COptionUI::GetInterface(DuiStr name) {
  if (name == u"Option") return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  // The old group has to be left before the base call, while m_pManager still refers to the old
  // manager.
  if (m_pManager && m_pManager != pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  CButtonUI::SetManager(pManager, pParent, bInit);
  if (bInit && m_pManager && !m_sGroupName.empty() && m_pManager->AddOptionGroup(m_sGroupName, this) && m_bSelected) {
    // A layout that selects several members of a group keeps the last one.
    for (CControlUI* c : *m_pManager->GetOptionGroup(m_sGroupName)) {
      auto* o = static_cast<COptionUI*>(c->GetInterface(u"Option"));
      // Deselecting silently sends no notification, so no handler runs while the manager's own
      // list is being walked.
      if (o && o != this && o->IsSelected()) o->Selected(false, false);
    }
  }
}

// Leaves the old group under the old name before the name changes. Without a manager only the name
// is stored, and SetManager joins the group later.
void COptionUI::SetGroup(DuiStr group) {
  if (group == m_sGroupName) return;
  if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = CDuiString(group);
  if (!m_sGroupName.empty() && m_pManager) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
  // Stops repeated notifications when nothing changes, for example when the selected member of a
  // group is clicked again.
  if (m_bSelected == bSelected) return;
  m_bSelected = bSelected;
  if (bSelected) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~UISTATE_SELECTED;
  if (m_pManager) {
    if (!m_sGroupName.empty() && m_bSelected) {
      if (auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
        // Walks a copy because the notifications sent by the nested calls may run code that
        // changes the group's list.
        std::vector<CControlUI*> members = *group;
        for (CControlUI* c : members) {
          auto* o = static_cast<COptionUI*>(c->GetInterface(u"Option"));
          // The nested call clears a member and does not enter this loop again, since that needs
          // m_bSelected to be true. Selecting B while A is selected therefore sends A's change
          // with 0 first, then B's with 1.
          if (o && o != this && o->IsSelected()) o->Selected(false, bTriggerEvent);
        }
      }
    }
    if (bTriggerEvent) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, m_bSelected ? 1 : 0, 0);
  }
  Invalidate();
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  // In a group, a click can select but not deselect, so the selection moves only when another
  // member is chosen. Without a group, each activation toggles. The click has already been sent at
  // this point.
  if (!m_sGroupName.empty()) Selected(true);
  else Selected(!m_bSelected);
  return true;
}

void COptionUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"group") SetGroup(value);
  else if (name == u"selected") Selected(attr::IsTrue(value), false);
  else if (name == u"selectedimage") SetSelectedImage(value);
  else if (name == u"selectedhotimage") SetSelectedHotImage(value);
  else if (name == u"selectedpushedimage") { m_sSelectedPushedImage = CDuiString(value); Invalidate(); }
  else if (name == u"selectedforeimage") SetSelectedForeImage(value);
  else if (name == u"selectedbkcolor") SetSelectedBkColor(attr::ToColor(value));
  else if (name == u"selectedtextcolor") SetSelectedTextColor(attr::ToColor(value));
  else CButtonUI::SetAttribute(name, value);
}

// The selected colour takes the place of the pushed, hot and disabled ones, so this calls
// CControlUI directly; going through CButtonUI would let those replace it.
void COptionUI::PaintBkColor(HDC hDC) {
  if (m_bSelected && m_dwSelectedBkColor) {
    DWORD saved = m_dwBackColor;
    m_dwBackColor = m_dwSelectedBkColor;
    CControlUI::PaintBkColor(hDC);
    m_dwBackColor = saved;
    return;
  }
  CButtonUI::PaintBkColor(hDC);
}

// Tries the most specific selected image first and moves on when one is empty or fails to draw,
// ending with the button's own images.
void COptionUI::PaintStatusImage(HDC hDC) {
  if (m_bSelected) {
    if ((m_uButtonState & UISTATE_PUSHED) && !m_sSelectedPushedImage.empty() && DrawImage(hDC, m_sSelectedPushedImage))
      return;
    if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty() && DrawImage(hDC, m_sSelectedHotImage)) return;
    if (!m_sSelectedImage.empty() && DrawImage(hDC, m_sSelectedImage)) return;
  }
  CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintForeImage(HDC hDC) {
  if (m_bSelected && !m_sSelectedForeImage.empty() && DrawImage(hDC, m_sSelectedForeImage)) return;
  CButtonUI::PaintForeImage(hDC);
}

void COptionUI::PaintText(HDC hDC) {
  if (m_bSelected && m_dwSelectedTextColor) {
    DWORD saved = m_dwTextColor;
    m_dwTextColor = m_dwSelectedTextColor;
    // Skips the button's hot, pushed and focused colours, but the label still uses the disabled
    // colour for a disabled option.
    CLabelUI::PaintText(hDC);
    m_dwTextColor = saved;
    return;
  }
  CButtonUI::PaintText(hDC);
}

LPCTSTR CCheckBoxUI::GetClass() const { return u"CheckBoxUI"; }
void* CCheckBoxUI::GetInterface(DuiStr name) {
  if (name == u"CheckBox") return this;
  return COptionUI::GetInterface(name);
}

}  // namespace DuiLib
