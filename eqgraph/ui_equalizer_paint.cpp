// The curve control's painting and skin attributes.
#include <algorithm>

#include "eqgraph/ui_equalizer.h"
#include "platform/wstr.h"
#include "toolkit/manager.h"
#include "toolkit/render_layer.h"
#include "toolkit/render_paths.h"
#include "toolkit/resources.h"

using namespace DuiLib;

namespace {
const int kFreqGrid[] = {20,   30,   40,   50,   60,   70,   80,   90,   100,  200,   300,  400,  500,  600,
                         700,  800,  900,  1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
const float kGainGrid[] = {-15.0f, -10.0f, -5.0f, 5.0f, 10.0f};

constexpr DWORD kOtherCurveGrey = 0xff646464;
constexpr DWORD kCurrentCurveGreen = 0xff00c000;
constexpr DWORD kBypassTextColor = 0x77777777;
constexpr DWORD kWhite = 0xffffffff;
// Curves are drawn from 10 Hz to 20100 Hz, a little beyond the axes.
constexpr double kCurveLo = 20.0 - 10.0;
constexpr double kCurveHi = 20000.0 + 100.0;

class EqPixelMap : public curves::PixelMap {
 public:
  explicit EqPixelMap(const UIEqualizer& c) : c_(c) { left = static_cast<float>(c.plotRect().left); }
  float X(double f) const override { return static_cast<float>(c_.xFromFreq(static_cast<float>(f))); }
  float Y(double g) const override { return static_cast<float>(c_.yFromGain(static_cast<float>(g))); }

 private:
  const UIEqualizer& c_;
};
}  // namespace

// ---------------------------------------------------------------- attributes

void UIEqualizer::SetAttribute(DuiStr name, DuiStr value) {
  const CDuiString lower = wstr::ToLowerAscii(name);
  switch (mText.Apply(lower, value)) {
    case curves::CurveTextStyle::Result::StoredRepaint:
      Invalidate();
      return;
    case curves::CurveTextStyle::Result::Stored:
      return;
    case curves::CurveTextStyle::Result::NotMine:
      break;
  }
  if (lower == u"bypassfont") {
    mBypassFont = attr::ToInt(value);
  } else if (lower == u"curvecolor") {
    // Parts separated by " #"; the first may start with "#". At most 12 are kept.
    mCurveColorCount = 0;
    size_t pos = 0;
    bool first = true;
    while (true) {
      size_t sep = value.find(u" #", pos);
      DuiStr part = value.substr(pos, sep == DuiStr::npos ? DuiStr::npos : sep - pos);
      if (!first && !part.empty() && part[0] == u'#') part = DuiStr();  // not hexadecimal
      if (mCurveColorCount < kMaxCurveColors) mCurveColors[mCurveColorCount++] = attr::ToColor(part);
      first = false;
      if (sep == DuiStr::npos) break;
      pos = sep + 2;
    }
    Invalidate();
  } else if (lower == u"curvelogo") {
    mCurveLogo = CDuiString(value);
  } else if (lower == u"currentcurvecolor") {
    mCurrentCurveColor = attr::ToColor(value);
    Invalidate();
  } else if (lower == u"selectcolor") {
    mSelectColor = attr::ToColor(value);
    Invalidate();
  } else {
    CControlUI::SetAttribute(lower, value);
  }
}

// ---------------------------------------------------------------- painting

DWORD UIEqualizer::curvePenColor(int i) const {
  if (i == mCurrentCurve) {
    if (mCurrentCurveColor) return mCurrentCurveColor;
    return i < mCurveColorCount ? mCurveColors[i] : kCurrentCurveGreen;
  }
  return i < mCurveColorCount ? mCurveColors[i] : kOtherCurveGrey;
}

float UIEqualizer::curvePenWidth(int i) const {
  if (i == mCurrentCurve) return static_cast<float>(Pct(2));
  const bool currentColoured = mCurrentCurve >= 0 && mCurrentCurve < mCurveColorCount;
  return static_cast<float>(currentColoured ? Pct(2) : Pct(3));
}

bool UIEqualizer::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  CRenderClip clip(hDC, m_rcPaint);
  // A control that was moved or resized (a DPI change, a new layout) lays itself out again
  // before it paints; otherwise grid, curves and points would stay at the old size.
  const RECT pos = GetPos();
  const bool moved = pos.left != mPlot.left || pos.top != mPlot.top || pos.right != mPlot.right ||
                     pos.bottom != mPlot.bottom;
  if (!mLayoutValid || moved) updateLayout();
  else updateSelectionLayout();
  const int w = Scale() / 100;
  // Layers need an opaque background: a see-through one shows what lies beneath, which
  // the layer does not hold.
  if (mLayerCache && (m_dwBackColor >> 24) == 0xFF && CRenderLayer::Usable(hDC)) {
    PaintLayered(hDC, w);
  } else {
    CRenderEngine::DrawColor(hDC, mPlot, m_dwBackColor);
    PaintGrid(hDC, w);
    PaintOtherCurves(hDC);
    PaintCurrentCurve(hDC);
  }
  PaintMarks(hDC, w);
  return true;
}

void UIEqualizer::setLayerCache(bool on) { mLayerCache = on; }

void UIEqualizer::PaintLayered(HDC hDC, int w) {
  GridKey grid;
  grid.plot = mPlot;
  grid.zeroLine = mZeroLine;
  grid.scale = Scale();
  grid.back = m_dwBackColor;
  grid.line = mLineColor;
  grid.logo = mCurveLogo;
  grid.allBypass = mAllBypass;
  if (mCurveLogo.empty() && mAllBypass) grid.bypassText = CResourceManager::GetInstance()->GetText(u"${all_bypass}");
  grid.bypassFont = mBypassFont;
  grid.textStyle = mText.textStyle;
  // The layers hold the whole control; the paint rectangle only limits the copy.
  const RECT paint = m_rcPaint;
  m_rcPaint = m_rcItem;
  if (mGridLayer.IsEmpty() || !(grid == mGridKey)) {
    if (HDC g = mGridLayer.Begin(hDC, m_rcItem)) {
      CRenderEngine::DrawColor(g, mPlot, m_dwBackColor);
      PaintGrid(g, w);
      mGridLayer.End();
      mGridKey = grid;
      mCurveLayer.Clear();
    }
  }
  CurveKey key;
  key.count = mCurveCount;
  key.current = mCurrentCurve;
  bool same = !mCurveLayer.IsEmpty();
  for (int i = 0; i < mCurveCount && i < kMaxCurves; ++i) {
    key.visible[i] = mCurveVisible[i];
    if (i == mCurrentCurve || !mCurveVisible[i]) continue;
    key.colors[i] = curvePenColor(i);
    key.widths[i] = curvePenWidth(i);
    same = same && std::equal(std::begin(mCurveX[i]), std::end(mCurveX[i]), std::begin(mLayerX[i])) &&
           std::equal(std::begin(mCurveY[i]), std::end(mCurveY[i]), std::begin(mLayerY[i]));
  }
  if (!same || !(key == mCurveKey)) {
    if (HDC c = mCurveLayer.BeginFrom(hDC, mGridLayer)) {
      PaintOtherCurves(c);
      mCurveLayer.End();
      mCurveKey = key;
      for (int i = 0; i < mCurveCount && i < kMaxCurves; ++i) {
        std::copy(std::begin(mCurveX[i]), std::end(mCurveX[i]), std::begin(mLayerX[i]));
        std::copy(std::begin(mCurveY[i]), std::end(mCurveY[i]), std::begin(mLayerY[i]));
      }
    }
  }
  m_rcPaint = paint;
  if (mCurveLayer.IsEmpty()) {  // no layer could be made: draw directly
    CRenderEngine::DrawColor(hDC, mPlot, m_dwBackColor);
    PaintGrid(hDC, w);
    PaintOtherCurves(hDC);
  } else {
    mCurveLayer.Blit(hDC, m_rcPaint);
  }
  PaintCurrentCurve(hDC);
}

void UIEqualizer::PaintGrid(HDC hDC, int w) {
  const int L = mPlot.left, T = mPlot.top, R = mPlot.right, B = mPlot.bottom;
  CRenderEngine::DrawRect(hDC, mPlot, w, mLineColor);
  const int y0 = static_cast<int>(mZeroLine);
  CRenderEngine::DrawLine(hDC, RECT{L, y0, L + mPlotW, y0}, w, mLineColor, PS_SOLID);
  for (float g : kGainGrid) {
    int y = yFromGain(g);
    CRenderEngine::DrawLine(hDC, RECT{L, y, R, y}, w, mLineColor, PS_DOT);
  }
  for (int f : kFreqGrid) {
    if (f == 20000) continue;
    int x = xFromFreq(static_cast<float>(f));
    CRenderEngine::DrawLine(hDC, RECT{x, T, x, B}, w, mLineColor, PS_SOLID);
  }
  if (!mCurveLogo.empty()) {
    DrawImage(hDC, mCurveLogo);
  } else if (mAllBypass) {
    RECT rc{L, T + 40, R, B};
    CRenderEngine::DrawText(hDC, m_pManager, rc, CResourceManager::GetInstance()->GetText(u"${all_bypass}"),
                            kBypassTextColor, mBypassFont, mText.textStyle);
  }
}

void UIEqualizer::PaintOtherCurves(HDC hDC) {
  EqPixelMap map(*this);
  POINT pts[kCurvePoints];
  for (int i = 0; i < mCurveCount; ++i) {
    if (i == mCurrentCurve || !mCurveVisible[i]) continue;
    int n = curves::SmoothedPoints(mCurveX[i], mCurveY[i], kCurvePoints, kCurveLo, kCurveHi, map, pts);
    // The lowest-frequency point is left out; a count not of the form 3k+1 is refused.
    // Curves a drag leaves alone are copied from their kept strokes.
    mOtherStrokes[i].DrawBeziers(hDC, pts, n - 1, curvePenColor(i), curvePenWidth(i), true);
  }
}

void UIEqualizer::PaintCurrentCurve(HDC hDC) {
  if (mCurrentCurve >= 0 && mCurrentCurve < mCurveCount) {
    EqPixelMap map(*this);
    POINT pts[kCurvePoints];
    const int c = mCurrentCurve;
    int n = curves::RawPoints(mCurveX[c], mCurveY[c], kCurvePoints, kCurveLo, kCurveHi, map, pts);
    CRenderPaths::DrawBeziers(hDC, pts, n - 1, curvePenColor(c), curvePenWidth(c), true);
  }
}

void UIEqualizer::PaintMarks(HDC hDC, int w) {
  for (int i = 0; i < mBandCount; ++i) {
    RECT rc = mBandRects[i];
    CRenderEngine::DrawText(hDC, m_pManager, rc, mBandLabels[i], i == mCurrentControlIndex ? mSelectColor : kWhite,
                            mText.font, mText.textStyle);
  }
  if (HasSelection()) {
    RECT rc = mValueRect;
    CRenderEngine::DrawText(hDC, m_pManager, rc, mValueText, mSelectColor, mText.font, mText.textStyle);
    if (mDragAllDirection) {
      CRenderEngine::DrawRect(hDC, mQRects[0], w, mSelectColor);
      CRenderEngine::DrawRect(hDC, mQRects[1], w, mSelectColor);
    }
  }
  if (mHpFreq != -1) {
    RECT rc = mHpRect;
    CRenderEngine::DrawText(hDC, m_pManager, rc, u"H", mCaptureState == HP_CAPTURED ? mSelectColor : kWhite,
                            mText.font, mText.textStyle);
  }
  if (mLpFreq != -1) {
    RECT rc = mLpRect;
    CRenderEngine::DrawText(hDC, m_pManager, rc, u"L", mCaptureState == LP_CAPTURED ? mSelectColor : kWhite,
                            mText.font, mText.textStyle);
  }
}
