/*
 * Draws a list of named values as pie slices sized by their share of the sum, or as columns scaled
 * to the largest value. Adding an item asks for a repaint, and DoPaint then hands over to the
 * painter of the current view. Each painter works out its geometry afresh from the control's
 * rectangle and leaves it in members that can be read after the paint. Slices and legend swatches
 * find their colour by item position, so the two match.
 */
#include "eqgraph/chart_view.h"

#include <algorithm>

#include "toolkit/manager.h"
#include "toolkit/render_paths.h"

using namespace DuiLib;

namespace {
// Plain RGB; the painters add the opaque alpha. The index wraps at 18, so the nineteenth item has
// the first colour again.
const DWORD kSliceColors[18] = {0x3F96F5, 0xFF5A01, 0x6AF4C0, 0xF5EA6A, 0xFC7B97, 0xA2F53F,
                                0x9D90FC, 0xD290FC, 0x7FB0CB, 0xF4C471, 0xA2C285, 0xBD1717,
                                0xBD17B3, 0x6117BD, 0x172BBD, 0x12884C, 0x887912, 0x882612};
constexpr DWORD kShadowDisc = 0x1E1E1E1E;
constexpr DWORD kRimDisc = 0x64646464;
constexpr int kLegendGap = 10, kSwatch = 18, kLegendText = 23, kLegendRow = 22;
constexpr int kHistogramTextHeight = 25;
}  // namespace

CChartViewUI::CChartViewUI() = default;
CChartViewUI::~CChartViewUI() = default;
CControlUI* CChartViewUI::CreateInstance() { return new CChartViewUI; }

bool CChartViewUI::Add(DuiStr name, double value) {
  m_items.push_back(ChartItem{CDuiString(name), value});
  Invalidate();
  return true;
}

bool CChartViewUI::AddAt(DuiStr name, double value, int index) {
  if (index < 0 || index > static_cast<int>(m_items.size())) return false;
  m_items.insert(m_items.begin() + index, ChartItem{CDuiString(name), value});
  Invalidate();
  return true;
}

void CChartViewUI::SetAttribute(DuiStr name, DuiStr value) {
  // The base class gets every attribute first, so the common ones keep working beside those
  // handled here.
  CControlUI::SetAttribute(name, value);
  if (name == u"view") {
    if (value == u"pie") m_view = kPie;
    else if (value == u"histpgram") m_view = kHistogram;
  } else if (name == u"shadowimage") {
    m_sShadowImage = CDuiString(value);
  } else if (name == u"shadowimageheight") {
    m_nShadowImageHeight = attr::ToInt(value);
  } else if (name == u"pillarimage") {
    m_sPillarImage = CDuiString(value);
  } else if (name == u"pillarimagewidth") {
    m_nPillarImageWidth = attr::ToInt(value);
  } else if (name == u"showhtml") {
    m_bShowHtml = value == u"true";
  } else if (name == u"showtext") {
    m_bShowText = value == u"true";
  } else if (name == u"font") {
    m_iFont = attr::ToInt(value);
  }
}

DWORD CChartViewUI::LegendColor() const {
  DWORD c = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
  // A colour without RGB bits would read as "no colour"; draw it as the nearest black.
  if ((c & 0x00FFFFFF) == 0) c = 0x000001;
  return c | 0xFF000000;
}

bool CChartViewUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  RECT meet;
  if (!IntersectRect(&meet, rcPaint, m_rcItem)) return true;
  CControlUI::DoPaint(hDC, rcPaint, pStopControl);
  // The clip lasts until the function returns and so covers whichever painter runs.
  CRenderClip clip(hDC, m_rcPaint);
  if (m_view == kPie) PaintPie(hDC);
  else if (m_view == kHistogram) PaintHistogram(hDC);
  return true;
}

void CChartViewUI::PaintPie(HDC hDC) {
  // Reset before the early returns, so a paint that draws no pie does not leave the square of an
  // earlier one.
  m_rcLastPie = RECT{};
  if (m_items.empty()) return;
  // The test after the loop is written as !(sum > 0.0) so that a NaN total stops the drawing as
  // well.
  double sum = 0.0;
  for (const ChartItem& it : m_items) sum += it.value;
  // Nothing to divide among: no slice has a size.
  if (!(sum > 0.0)) return;
  const RECT& rc = m_rcItem;
  // The pie is the largest square that fits, centred in its area, with a 5 pixel margin and 100
  // more pixels of width kept for the legend. A 300 by 200 control at 0,0 with text has an area of
  // 190 by 190, so the pie spans 5 to 195 both ways and the legend starts at x = 205.
  const int areaW = (rc.right - rc.left) - (m_bShowText ? 110 : 10);
  const int areaH = (rc.bottom - rc.top) - 10;
  const int d = std::min(areaW, areaH);
  if (d <= 0) return;
  const int left = rc.left + 5 + (areaW - d) / 2;
  const int top = rc.top + 5 + (areaH - d) / 2;
  const RECT pie{left, top, left + d, top + d};
  m_rcLastPie = pie;
  // Two larger discs go underneath, reaching 4 pixels and 1 pixel beyond the pie. They must come
  // before the slices, which would otherwise be covered.
  CRenderEngine::FillEllipse(hDC, RECT{pie.left - 4, pie.top - 4, pie.right + 4, pie.bottom + 4}, kShadowDisc, true);
  CRenderEngine::FillEllipse(hDC, RECT{pie.left - 1, pie.top - 1, pie.right + 1, pie.bottom + 1}, kRimDisc, true);
  float start = 0.0f;
  for (size_t i = 0; i < m_items.size(); ++i) {
    // Values 1 and 3 have the sum 4 and give sweeps of 90 and 270 degrees.
    float sweep = static_cast<float>(m_items[i].value / sum * 360.0);
    CRenderEngine::FillPie(hDC, pie, start, sweep, 0xFF000000 | kSliceColors[i % 18], true);
    start += sweep;
  }
  if (!m_bShowText) return;
  const int n = static_cast<int>(m_items.size());
  const int blockH = n * kLegendRow;
  const int x = pie.right + kLegendGap;
  // Centres the legend vertically but keeps it from starting above the margin: ten rows need 220
  // pixels, so in a control 200 high the centred start would be -10 and top + 5 is used.
  int y = std::max<int>(rc.top + 5, rc.top + ((rc.bottom - rc.top) - blockH) / 2);
  for (int i = 0; i < n; ++i, y += kLegendRow) {
    CRenderEngine::DrawColor(hDC, RECT{x, y, x + kSwatch, y + kSwatch}, 0xFF000000 | kSliceColors[i % 18]);
    RECT text{x + kLegendText, y, rc.right, y + kSwatch};
    CRenderEngine::DrawText(hDC, m_pManager, text, m_items[i].name, LegendColor(), m_iFont,
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

void CChartViewUI::PaintHistogram(HDC hDC) {
  m_lastColumns.clear();
  const RECT& rc = m_rcItem;
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  const int strip = m_bShowText ? kHistogramTextHeight : 0;
  if (!m_sShadowImage.empty()) {
    RECT shadow{rc.left, rc.bottom - strip - m_nShadowImageHeight, rc.right, rc.bottom - strip};
    // A failed draw clears the image name, so later paints do not try again until the attribute is
    // set anew.
    if (!CRenderEngine::DrawImageString(hDC, m_pManager, shadow, m_rcPaint, m_sShadowImage)) m_sShadowImage.clear();
  }
  const int colW = m_nPillarImageWidth;
  if (colW <= 0 || m_items.empty()) return;
  double largest = 0.0;
  for (const ChartItem& it : m_items) largest = std::max(largest, it.value);
  // Without a positive value no column has a height.
  if (!(largest > 0.0)) return;
  // Whole columns are counted by integer division: width 300 with 40 pixel columns gives 7 and a
  // gap of 14, so columns start 14, 68 and 122 pixels from the left edge.
  const int gap = 2 * (width / colW);
  for (size_t k = 0; k < m_items.size(); ++k) {
    const int left = rc.left + gap + static_cast<int>(k) * (colW + gap);
    // The largest value fills the height above the text strip and half of it fills half. A
    // negative value gets a column of no height, which is still recorded so that column k belongs
    // to item k.
    const int h = static_cast<int>((height - strip) * (m_items[k].value / largest));
    RECT col{left, rc.bottom - strip - std::max(h, 0), left + colW, rc.bottom - strip};
    m_lastColumns.push_back(col);
    if (h > 0 && !m_sPillarImage.empty() &&
        !CRenderEngine::DrawImageString(hDC, m_pManager, col, m_rcPaint, m_sPillarImage))
      m_sPillarImage.clear();
    if (m_bShowText) {
      // The label reaches half a gap beyond its column on both sides; as the gap is even,
      // neighbouring labels meet without overlapping.
      RECT text{left - gap / 2, rc.bottom - strip, left + colW + gap / 2, rc.bottom};
      CRenderEngine::DrawText(hDC, m_pManager, text, m_items[k].name, LegendColor(), m_iFont,
                              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
}
