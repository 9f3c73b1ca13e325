/*
 * Shows a value as a ring made of three layers: a full disc in the background colour, a slice for
 * the value, and a smaller disc that hides the middle. Each layer covers part of the one before,
 * so the background has to be painted first.
 */
#include "eqgraph/circle_progress.h"

using namespace DuiLib;

namespace {
constexpr int kRingWidth = 10;  // pixels
constexpr DWORD kInnerDisc = 0xFFFFFFFF;
}  // namespace

CCircleProgressUI::CCircleProgressUI() = default;
CCircleProgressUI::~CCircleProgressUI() = default;
CControlUI* CCircleProgressUI::CreateInstance() { return new CCircleProgressUI; }

LPCTSTR CCircleProgressUI::GetClass() const { return u"CircleProgress"; }

int CCircleProgressUI::SweepDegrees() const {
  // A range without width has no fraction to show.
  if (m_nMax == m_nMin) return 0;
  // In a range of 0 to 100 the value 25 gives 90 degrees; 1 gives 3.6, which is cut to 3.
  float f = static_cast<float>(m_nValue - m_nMin) / static_cast<float>(m_nMax - m_nMin) * 360.0f;
  return static_cast<int>(f);
}

void CCircleProgressUI::PaintBkColor(HDC hDC) { CRenderEngine::FillPie(hDC, m_rcItem, 0.0f, 360.0f, m_dwBackColor, false); }

void CCircleProgressUI::PaintForeColor(HDC hDC) {
  const int sweep = SweepDegrees();
  if (sweep != 0) CRenderEngine::FillPie(hDC, m_rcItem, 90.0f, static_cast<float>(sweep), m_dwForeColor, false);
  // Inset by the ring's width on each side, so a band of 10 pixels stays visible around the disc.
  RECT inner{m_rcItem.left + kRingWidth, m_rcItem.top + kRingWidth, m_rcItem.right - kRingWidth,
             m_rcItem.bottom - kRingWidth};
  CRenderEngine::FillEllipse(hDC, inner, kInnerDisc, false);
}

// Draws nothing, so no foreground image covers the ring.
void CCircleProgressUI::PaintForeImage(HDC) {}
