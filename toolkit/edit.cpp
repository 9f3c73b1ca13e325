#include "toolkit/edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "toolkit/debug_output.h"
#include "toolkit/host_widget.h"
#include "toolkit/manager.h"

namespace DuiLib {

// The QLineEdit shown over an edit control while it has the focus. Keys go through the
// control's HandleEditKey first; what it consumes never reaches the line edit.
class CEditLine : public QLineEdit {
 public:
  CEditLine(CEditUI* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    setFrame(false);
    // textEdited reports the user's edits but not setText, so a text set by the program does not
    // come back as a change notification.
    QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (owner_) owner_->OnEditTextChanged(CDuiString(reinterpret_cast<const char16_t*>(t.utf16()), t.size()));
    });
  }
  // The line edit can outlive its owner, since CloseEditor deletes it later; after this call its
  // handlers no longer touch the control.
  void Detach() { owner_ = nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (owner_) {
      WPARAM vk = QtKeyToVk(e->key());
      // The arrows, Return and Tab step or commit whatever modifiers are held.
      if (vk && owner_->HandleEditKey(vk)) {
        e->accept();
        return;
      }
    }
    QLineEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // Switching windows or opening a popup, such as the context menu, takes the focus only for a
    // while, so the editor stays open.
    if (owner_ && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
      owner_->OnEditFocusLost();
  }

 private:
  CEditUI* owner_;
};

struct CEditUI::EditState {
  // Turns null by itself when the host widget deletes its children, so tests of the pointer hold
  // then too.
  QPointer<CEditLine> line;
};

namespace {
QColor ToQColor(DWORD c) {
  // A zero alpha byte counts as opaque: 0x00FF8000 gets alpha 255, while 0x80FF8000 keeps 128.
  return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF),
                (c >> 24) ? static_cast<int>(c >> 24) : 255);
}
// Perceived lightness (ITU-R BT.601 weights) above the middle.
bool IsLightColor(DWORD c) {
  const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
  // The weights add up to 1000, hence the scaled limit. Pure green gives 587 * 255 = 149685 and is
  // light; pure red gives 76245 and is dark.
  return 299 * r + 587 * g + 114 * b > 128 * 1000;
}
}  // namespace

CEditUI::CEditUI() : m_edit(std::make_unique<EditState>()) {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER;
  m_rcTextPadding = RECT{4, 3, 4, 3};
}

CEditUI::~CEditUI() { CloseEditor(); }

LPCTSTR CEditUI::GetClass() const { return u"EditUI"; }
void* CEditUI::GetInterface(DuiStr name) {
  if (name == u"Edit") return this;
  return CLabelUI::GetInterface(name);
}
UINT CEditUI::GetControlFlags() const {
  // A disabled edit reports no flags, so it does not offer itself as a tab stop.
  if (!IsEnabled()) return 0;
  return UIFLAG_SETCURSOR | UIFLAG_TABSTOP;
}

bool CEditUI::IsEditing() const { return m_edit->line != nullptr; }
// -1 means that no line edit is open.
int CEditUI::GetCaretPos() const { return m_edit->line ? m_edit->line->cursorPosition() : -1; }

void CEditUI::SetEnabled(bool bEnable) {
  CLabelUI::SetEnabled(bEnable);
  if (!bEnable) {
    m_uButtonState = 0;
    CloseEditor();
  }
}

void CEditUI::SetText(DuiStr text) {
  CLabelUI::SetText(text);
  if (CEditLine* l = m_edit->line) {
    const CDuiString shown = GetText();
    QString q = QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
    // setText moves the caret to the end and drops the selection, so an equal text is left alone.
    if (l->text() != q) l->setText(q);
  }
}

void CEditUI::SetMaxChar(UINT uMax) {
  m_uMaxChar = uMax;
  if (CEditLine* l = m_edit->line) l->setMaxLength(static_cast<int>(uMax));
}

void CEditUI::SetReadOnly(bool b) {
  m_bReadOnly = b;
  if (b) m_uButtonState |= UISTATE_READONLY;
  else m_uButtonState &= ~UISTATE_READONLY;
  if (CEditLine* l = m_edit->line) l->setReadOnly(b);
  Invalidate();
}

void CEditUI::SetSel(long nStartChar, long nEndChar) {
  // Kept so that a selection asked for while the editor is closed is applied by OpenEditor.
  m_selStart = nStartChar;
  m_selEnd = nEndChar;
  if (CEditLine* l = m_edit->line) {
    // 0 and -1 select everything, and another negative start clears the selection. The end is
    // exclusive: 2 and 5 select three characters from index 2.
    if (nStartChar == 0 && nEndChar == -1) l->selectAll();
    else if (nStartChar < 0) l->deselect();
    else l->setSelection(static_cast<int>(nStartChar), static_cast<int>(nEndChar - nStartChar));
  }
}

void CEditUI::PlaceLine(QWidget* line, const RECT& rc) const {
  // The line editor stands inside the text padding and never over the edit's border,
  // which its background would otherwise cut while the user types.
  const RECT pad = GetTextPadding();
  const int edge = Scale(2);
  const int l = std::max<int>(pad.left, edge), t = std::max<int>(pad.top, edge), r = std::max<int>(pad.right, edge),
            b = std::max<int>(pad.bottom, edge);
  line->setGeometry(rc.left + l, rc.top + t, std::max<int>(1, rc.right - rc.left - l - r), std::max<int>(1, rc.bottom - rc.top - t - b));
}

void CEditUI::OpenEditor() {
  if (m_edit->line || !m_pManager || !IsVisible() || !IsEnabled()) return;
  QWidget* host = m_pManager->GetHostWidget();
  if (!host) return;
  auto* line = new CEditLine(this, host);
  m_edit->line = line;
  PlaceLine(line, m_rcItem);
  line->setFont(m_pManager->GetQFont(m_iFont));
  line->setMaxLength(static_cast<int>(m_uMaxChar));
  line->setReadOnly(m_bReadOnly);
  line->setEchoMode(m_bPasswordMode ? QLineEdit::Password : QLineEdit::Normal);
  if (m_uTextStyle & DT_CENTER) line->setAlignment(Qt::AlignCenter);
  else if (m_uTextStyle & DT_RIGHT) line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The skin's colours: the edit's own native colours, else the control's. Without a
  // background colour the line edit is see-through, so the control's skin image (drawn
  // beneath it) stays its background. Text never matches the lightness of the background.
  const DWORD bk = m_dwEditBkColor ? m_dwEditBkColor : m_dwBackColor;
  DWORD fg = m_dwEditTextColor ? m_dwEditTextColor
                               : (m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor());
  QPalette pal = line->palette();
  if (bk) {
    if (IsLightColor(bk) == IsLightColor(fg)) fg = IsLightColor(bk) ? 0xFF000000 : 0xFFFFFFFF;
    pal.setColor(QPalette::Base, ToQColor(bk));
    line->setAutoFillBackground(true);
  } else {
    pal.setColor(QPalette::Base, Qt::transparent);
    line->setAutoFillBackground(false);
  }
  pal.setColor(QPalette::Text, ToQColor(fg));
  line->setPalette(pal);
  // A "${key}" text is edited as the user sees it, in the current language.
  CDuiString t = GetText();
  line->setText(QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size())));
  line->show();
  line->setFocus(Qt::OtherFocusReason);
  SetSel(m_selStart, m_selEnd);
  m_selStart = 0;
  m_selEnd = -1;
}

void CEditUI::CloseEditor() {
  CEditLine* l = m_edit->line;
  if (!l) return;
  // Cleared and detached before hiding, because hiding and moving the focus raise focus events,
  // which must find the editor already closed and not call back into the control.
  m_edit->line = nullptr;
  l->Detach();
  QWidget* host = l->parentWidget();
  l->hide();
  // Closing can start inside the line edit's own key handler, through a notification, so deleting
  // it at once would return into a destroyed object.
  l->deleteLater();
  // Gives the keyboard back to the host widget, so keys still reach the window.
  if (host && host->isVisible()) host->setFocus(Qt::OtherFocusReason);
  Invalidate();
}

bool CEditUI::HandleEditKey(WPARAM vk) {
  if (!m_pManager) return false;
  switch (vk) {
    case VK_RETURN:
      m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
      return true;
    case VK_UP:
      m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED_UP);
      return true;
    case VK_DOWN:
      m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED_DOWN);
      return true;
    // Left and Right are consumed as well, so they send notifications and do not move the caret.
    case VK_LEFT:
      m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED_LEFT);
      return true;
    case VK_RIGHT:
      m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED_RIGHT);
      return true;
    case VK_TAB:
      // Tab is consumed in either case; the focus moves on from here only when the manager is
      // layered.
      if (m_pManager->IsLayered()) m_pManager->SetNextTabControl();
      return true;
    default:
      return false;
  }
}

void CEditUI::OnEditTextChanged(const CDuiString& text) {
  // Written directly, as SetText would push the text back into the line edit. An edited "${key}"
  // text is replaced by what the user sees and types.
  m_sText = text;
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

void CEditUI::OnEditFocusLost() {
  // If the focus has already moved to another control, it is left there.
  if (m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CLabelUI::SetPos(rc, bNeedInvalidate);
  if (CEditLine* l = m_edit->line) {
    PlaceLine(l, rc);
    if (m_pManager) l->setFont(m_pManager->GetQFont(m_iFont));
  }
}

void CEditUI::SetVisible(bool bVisible) {
  CLabelUI::SetVisible(bVisible);
  // Visibility needs both flags, so the combined state is tested: SetVisible(true) on a control
  // that is hidden internally still closes the editor.
  if (!IsVisible()) CloseEditor();
}

void CEditUI::SetInternVisible(bool bVisible) {
  CLabelUI::SetInternVisible(bVisible);
  if (!IsVisible()) CloseEditor();
}

void CEditUI::DoEvent(TEventUI& event) {
  // The wheel steps the value through notifications, even with mouse input switched off.
  if (event.Type == UIEVENT_SCROLLWHEEL && IsEnabled()) {
    // Codes other than the two line steps go on to the general handling below.
    WORD code = LOWORD(event.wParam);
    if (code == SB_LINEUP) {
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED_UP);
      OutputDebugStringW(u"SB_LINEUP\n");
      return;
    }
    if (code == SB_LINEDOWN) {
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED_DOWN);
      OutputDebugStringW(u"SB_LINEDOWN\n");
      return;
    }
  }
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    // With mouse input off, the parent handles the mouse event as if it had hit the parent itself.
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (IsEnabled() && m_pManager) {
        m_pManager->SetCursor(UiCursor::IBeam);
        return;
      }
      break;
    case UIEVENT_SETFOCUS:
      CLabelUI::DoEvent(event);
      OpenEditor();
      return;
    case UIEVENT_KILLFOCUS:
      CloseEditor();
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // Reopens the editor on a control that has the focus but whose line edit is closed, when no
      // new focus event would do it.
      if (IsEnabled() && IsFocused()) OpenEditor();
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) SetHot(true);
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) SetHot(false);
      return;
    case UIEVENT_KEYDOWN:
      // Keys reach the control itself only while its line edit is closed.
      if (IsEnabled() && HandleEditKey(event.wParam)) return;
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(DuiStr name, DuiStr value) {
  // Names not listed here go to the label. A negative maxchar is raised to 0 before the cast,
  // since -5 would turn into a huge unsigned limit.
  if (name == u"readonly") SetReadOnly(attr::IsTrue(value));
  else if (name == u"password") SetPasswordMode(attr::IsTrue(value));
  else if (name == u"numberonly") SetNumberOnly(attr::IsTrue(value));
  else if (name == u"maxchar") SetMaxChar(static_cast<UINT>(std::max(0, attr::ToInt(value))));
  else if (name == u"normalimage") { m_sNormalImage = CDuiString(value); Invalidate(); }
  else if (name == u"hotimage") { m_sHotImage = CDuiString(value); Invalidate(); }
  else if (name == u"focusedimage") { m_sFocusedImage = CDuiString(value); Invalidate(); }
  else if (name == u"disabledimage") { m_sDisabledImage = CDuiString(value); Invalidate(); }
  else if (name == u"tipvalue") SetTipValue(value);
  else if (name == u"tipvaluecolor") SetTipValueColor(attr::ToColor(value));
  else if (name == u"nativebkcolor") SetNativeEditBkColor(attr::ToColor(value));
  else if (name == u"nativetextcolor") SetNativeEditTextColor(attr::ToColor(value));
  else CLabelUI::SetAttribute(name, value);
}

void CEditUI::PaintStatusImage(HDC hDC) {
  // The first state that applies and whose image draws wins, in the order disabled, focused, hot.
  // An image that fails to draw falls through to the next and at last to the normal one.
  if (!IsEnabled() && !m_sDisabledImage.empty() && DrawImage(hDC, m_sDisabledImage)) return;
  if (IsFocused() && !m_sFocusedImage.empty() && DrawImage(hDC, m_sFocusedImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.empty() && DrawImage(hDC, m_sHotImage)) return;
  if (!m_sNormalImage.empty()) DrawImage(hDC, m_sNormalImage);
}

void CEditUI::PaintText(HDC hDC) {
  if (m_edit->line) return;  // the line edit draws the text while it is open
  CDuiString text = GetText();
  // A colour of 0 counts as not set and gives way to the manager's default.
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  if (text.empty()) {
    if (m_sTipValue.empty()) return;
    text = m_sTipValue;
    if (text.size() >= 2 && text[0] == u'$' && text[1] == u'{') {
      // GetText resolves only m_sText, so the tip is put there for the length of the call and the
      // real text is restored afterwards.
      CDuiString raw = m_sText;
      m_sText = m_sTipValue;
      text = CLabelUI::GetText();
      m_sText = raw;
    }
    color = m_dwTipValueColor;
  } else if (m_bPasswordMode) {
    // One star for each UTF-16 unit: "abc" is drawn as "***".
    text.assign(text.size(), u'*');
  }
  DWORD disabled = m_dwDisabledTextColor ? m_dwDisabledTextColor
                                         : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
  RECT pad = GetTextPadding();
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  // The disabled colour also replaces the tip colour. DT_NOPREFIX draws an ampersand as typed,
  // where it would otherwise underline the next character.
  CRenderEngine::DrawText(hDC, m_pManager, rc, text, IsEnabled() ? color : disabled, m_iFont,
                          m_uTextStyle | DT_NOPREFIX);
}

}  // namespace DuiLib
