#include "toolkit/spinner.h"

#include <QPainter>
#include <algorithm>

#include "toolkit/manager.h"
#include "toolkit/render.h"

namespace DuiLib {

CSpinnerUI::CSpinnerUI() = default;

CSpinnerUI::~CSpinnerUI() {
  if (m_pManager && m_bTurning) m_pManager->KillTimer(this, kTimerId);
}

LPCTSTR CSpinnerUI::GetClass() const { return u"SpinnerUI"; }

void* CSpinnerUI::GetInterface(DuiStr name) {
  if (name == u"Spinner") return this;
  return CControlUI::GetInterface(name);
}

void CSpinnerUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"steps") m_nSteps = std::max(1, attr::ToInt(value));
  else if (name == u"interval") m_nInterval = std::max(1, attr::ToInt(value));
  else CControlUI::SetAttribute(name, value);
}

void CSpinnerUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kTimerId) {
    m_nPhase = (m_nPhase + 1) % m_nSteps;
    Invalidate();
    return;
  }
  CControlUI::DoEvent(event);
}

bool CSpinnerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  // The timer needs the window's native side, which exists once the window paints.
  if (!m_bTurning && m_pManager) m_bTurning = m_pManager->SetTimer(this, kTimerId, static_cast<UINT>(m_nInterval));
  return CControlUI::DoPaint(hDC, rcPaint, pStopControl);
}

void CSpinnerUI::PaintBkImage(HDC hDC) {
  if (m_sBkImage.empty()) return;
  QPainter* p = hDC->Painter();
  p->save();
  const QPointF centre((m_rcItem.left + m_rcItem.right) / 2.0, (m_rcItem.top + m_rcItem.bottom) / 2.0);
  p->translate(centre);
  p->rotate(360.0 * m_nPhase / m_nSteps);
  p->translate(-centre);
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  CControlUI::PaintBkImage(hDC);
  p->restore();
}

}  // namespace DuiLib
