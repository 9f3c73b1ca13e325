/*
 * Gives a push button a second look while the program marks it selected, and falls back to
 * CButtonUI's painting otherwise. The selection is held twice: m_bSelected steers the background,
 * the state images and the fore image, while the UISTATE_SELECTED bit steers the text, so
 * SetSelected writes both. SetAttribute fills the members that the Paint methods read later. A
 * strip of state images is cut only when a selected button is painted, because the cut needs the
 * manager's scale and the loaded image.
 */
#include "eqgraph/sbutton.h"

#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/manager.h"
#include "toolkit/resources.h"

namespace DuiLib {

CSButtonUI::CSButtonUI() = default;
CSButtonUI::~CSButtonUI() = default;
CControlUI* CSButtonUI::CreateInstance() { return new CSButtonUI; }

LPCTSTR CSButtonUI::GetClass() const { return u"SButtonUI"; }

void* CSButtonUI::GetInterface(DuiStr name) {
  if (name == u"SButton") return this;
  return CButtonUI::GetInterface(name);
}

bool CSButtonUI::Activate() { return CButtonUI::Activate(); }

void CSButtonUI::SetEnabled(bool bEnable) {
  CButtonUI::SetEnabled(bEnable);
  // The state word is rebuilt from m_bSelected instead of masked, so the selection survives
  // whatever the base call did to the bits.
  if (!IsEnabled()) m_uButtonState = m_bSelected ? UISTATE_SELECTED : 0;
}

void CSButtonUI::SetSelected(bool bSelected) {
  m_bSelected = bSelected;
  if (bSelected) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~UISTATE_SELECTED;
  Invalidate();
}

void CSButtonUI::SetSelectedStateImage(DuiStr image) {
  m_sSelectedStateImage = CDuiString(image);
  Invalidate();
}

void CSButtonUI::SetAttribute(DuiStr name, DuiStr value) {
  // Names match in any ASCII case, and unknown ones reach the base class already in lower case.
  const CDuiString n = wstr::ToLowerAscii(name);
  if (n == u"selected") SetSelected(attr::IsTrue(value));
  else if (n == u"selectedimage") SetSelectedImage(value);
  else if (n == u"selectedhotimage") SetSelectedHotImage(value);
  else if (n == u"selectedpushedimage") SetSelectedPushedImage(value);
  else if (n == u"selectedforeimage") SetSelectedForeImage(value);
  else if (n == u"selectedstateimage") SetSelectedStateImage(value);
  else if (n == u"selectedstatecount") SetSelectedStateCount(attr::ToInt(value));
  else if (n == u"selectedbkcolor") SetSelectedBkColor(attr::ToColor(value));
  else if (n == u"selectedtextcolor") SetSelectedTextColor(attr::ToColor(value));
  else if (n == u"selectedhottextcolor") SetSelectedHotTextColor(attr::ToColor(value));
  else if (n == u"hottextcolor") SetHotTextColor(attr::ToColor(value));
  else if (n == u"selectedfont") SetSelectedFont(attr::ToInt(value));
  else CButtonUI::SetAttribute(n, value);
}

void CSButtonUI::PaintBkColor(HDC hDC) {
  if (!m_bSelected) {
    CButtonUI::PaintBkColor(hDC);
    return;
  }
  // A colour of 0 means unset: a selected button then paints no background, not even the normal
  // one.
  if (m_dwSelectedBkColor != 0) CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
}

void CSButtonUI::CutSelectedStrip() {
  // A selected image, whether set directly or left by an earlier cut, takes precedence over the
  // strip.
  if (m_sSelectedStateImage.empty() || m_nSelectedStateCount <= 0 || !m_sSelectedImage.empty() || !m_pManager) return;
  TDrawInfo info = TDrawInfo::Parse(m_sSelectedStateImage);
  const TImageInfo* strip =
      CImageCache::GetInstance()->GetImage(info.sName, info.sResType, info.dwMask, m_pManager->GetDPIObj()->GetScale());
  // A failed load leaves the images empty, so the next selected paint tries again.
  if (!strip || strip->nX <= 0 || strip->nY <= 0) return;
  // Source rectangles are in the pixels of the strip's 100 % form, as every image
  // description is; a high-DPI variant is mapped back by the renderer.
  const int w = strip->nX * 100 / strip->nScale / m_nSelectedStateCount;
  // A 180 x 30 strip at scale 150 with 3 parts gives w = 40 and h = 20, so part(1) reads source
  // 40,0,80,20.
  const int h = strip->nY * 100 / strip->nScale;
  const RECT& d = info.rcDest;
  auto part = [&](int k) {
    return fmt16::FormatW(u"res='%s' restype='%s' dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", info.sName,
                          info.sResType, d.left, d.top, d.right, d.bottom, k * w, 0, (k + 1) * w, h);
  };
  m_sSelectedImage = part(0);
  // With two parts the pushed look shares the hot part; a third part replaces it below.
  if (m_nSelectedStateCount > 1) {
    m_sSelectedHotImage = part(1);
    m_sSelectedPushedImage = part(1);
  }
  if (m_nSelectedStateCount > 2) m_sSelectedPushedImage = part(2);
}

void CSButtonUI::PaintStatusImage(HDC hDC) {
  if (!m_bSelected) {
    CButtonUI::PaintStatusImage(hDC);
    return;
  }
  CutSelectedStrip();
  // Pushed wins over hot, but without a pushed image a button that is also hot shows the hot one.
  // A failed draw falls through to the plain selected image.
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sSelectedPushedImage.empty()) {
    if (DrawImage(hDC, m_sSelectedPushedImage)) return;
  } else if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty()) {
    if (DrawImage(hDC, m_sSelectedHotImage)) return;
  }
  if (!m_sSelectedImage.empty()) DrawImage(hDC, m_sSelectedImage);
}

void CSButtonUI::PaintForeImage(HDC hDC) {
  if (m_bSelected && !m_sSelectedForeImage.empty() && DrawImage(hDC, m_sSelectedForeImage)) return;
  CButtonUI::PaintForeImage(hDC);
}

void CSButtonUI::PaintText(HDC hDC) {
  if (!(m_uButtonState & UISTATE_SELECTED)) {
    CButtonUI::PaintText(hDC);
    return;
  }
  DWORD color = m_dwSelectedTextColor ? m_dwSelectedTextColor : m_dwTextColor;
  if ((m_uButtonState & UISTATE_HOT) && m_dwSelectedHotTextColor) color = m_dwSelectedHotTextColor;
  // A colour of 0 counts as unset, so the choice runs from selected hot to selected, normal and
  // finally the manager's default.
  if (color == 0) color = m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
  DWORD disabled = m_dwDisabledTextColor;
  if (disabled == 0) disabled = m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
  const int font = m_iSelectedFont != -1 ? m_iSelectedFont : m_iFont;
  const CDuiString text = GetText();
  if (text.empty()) return;
  const RECT pad = GetTextPadding();
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  // The toolkit draws its HTML-like texts as plain text, so showhtml changes nothing here.
  CRenderEngine::DrawText(hDC, m_pManager, rc, text, IsEnabled() ? color : disabled, font, m_uTextStyle);
}

}  // namespace DuiLib
