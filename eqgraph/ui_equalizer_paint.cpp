// The curve control's painting and skin attributes.
#include <algorithm>

#include "eqgraph/ui_equalizer.h"
#include "platform/wstr.h"
#include "toolkit/manager.h"
#include "toolkit/render_layer.h"
#include "toolkit/render_paths.h"
#include "toolkit/resources.h"

using namespace DuiLib;
using curves::Span;

namespace {
const int kFreqGrid[] = {20,   30,   40,   50,   60,   70,   80,   90,   100,  200,   300,  400,  500,  600,
                         700,  800,  900,  1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
const float kGainGrid[] = {-15.0f, -10.0f, -5.0f, 5.0f, 10.0f};

constexpr DWORD kOtherCurveGrey = 0xff646464;
constexpr DWORD kCurrentCurveGreen = 0xff00c000;
constexpr DWORD kBypassTextColor = 0x77777777;
constexpr DWORD kWhite = 0xffffffff;
// The readout's backing: the skin's panel and border colours, nearly opaque.
constexpr DWORD kReadoutBack = 0xf0252a33;
constexpr DWORD kReadoutBorder = 0xff343a46;
// A curve that departs from 0 dB by more than this has been shaped.
constexpr double kFlatDb = 0.05;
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
    mCurveColorCount = curves::ParseCurveColors(value, mCurveColors, kMaxCurveColors);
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

void UIEqualizer::LayOutForPaint() {
  // A control that was moved or resized (a DPI change, a new layout) lays itself out again
  // before it paints; otherwise grid, curves and points would stay at the old size.
  const RECT pos = GetPos();
  const bool moved = pos.left != mPlot.left || pos.top != mPlot.top || pos.right != mPlot.right ||
                     pos.bottom != mPlot.bottom;
  if (!mLayoutValid || moved) updateLayout();
  else updateSelectionLayout();
}

bool UIEqualizer::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  CRenderClip clip(hDC, m_rcPaint);
  LayOutForPaint();
  TakeShown(mNow, mShown);
  // A change nobody reported (no repaint asked for) is marked dirty where it shows, for
  // the paint that follows this one.
  if (mShown.known && m_pManager) {
    bool all = false;
    const std::vector<RECT> changed = Changes(mShown, mNow, strokeReach(), all);
    if (all) CControlUI::Invalidate();
    else
      for (const RECT& r : changed) m_pManager->Invalidate(r);
  }
  std::swap(mShown, mNow);
  mShown.known = true;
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

int UIEqualizer::strokeReach() const { return CRenderPaths::Reach(static_cast<float>(std::max(Pct(2), Pct(3)))); }

namespace {
// The Bezier points a curve's stroke is given (its lowest-frequency point left out); 0
// where the stroke refuses them and nothing is drawn.
int DrawnCount(int n) {
  const int c = n - 1;
  return c >= 4 && (c - 1) % 3 == 0 ? c : 0;
}

void AddHull(RECT& box, const POINT* p, int from, int to, int reach) {
  for (int i = from; i <= to; ++i) {
    const RECT r{p[i].x - reach, p[i].y - reach, p[i].x + reach + 1, p[i].y + reach + 1};
    if (IsRectEmpty(box)) box = r;
    else UnionRect(&box, box, r);
  }
}

// Where a stroke through `a` and one through `b` (point counts as given to the stroke)
// can differ: for each run of changed points, the hull of the segments around it, in
// both, with what the pen reaches beyond them. Nothing when the strokes are the same.
void AddChangedStroke(std::vector<RECT>& out, const POINT* a, int na, const POINT* b, int nb, int reach) {
  if (na != nb) {
    RECT box{};
    if (na > 0) AddHull(box, a, 0, na - 1, reach);
    if (nb > 0) AddHull(box, b, 0, nb - 1, reach);
    if (!IsRectEmpty(box)) out.push_back(box);
    return;
  }
  // A point belongs to one or two segments (three points each after the first). A
  // changed segment changes its own outline and the joins at its ends, which lie at its
  // end points: the hull of the segments a point belongs to holds all of it.
  const int segments = (na - 1) / 3;
  int from = -1, to = -1;
  auto flush = [&] {
    if (from < 0) return;
    RECT box{};
    AddHull(box, a, from, to, reach);
    AddHull(box, b, from, to, reach);
    out.push_back(box);
  };
  for (int i = 0; i < na; ++i) {
    if (a[i].x == b[i].x && a[i].y == b[i].y) continue;
    const int s0 = i == 0 ? 0 : (i - 1) / 3, s1 = std::min(segments - 1, i / 3);
    const int f = 3 * s0, t = std::min(na - 1, 3 * s1 + 3);
    if (from >= 0 && f <= to) {
      to = std::max(to, t);
      continue;
    }
    flush();
    from = f;
    to = t;
  }
  flush();
}

// Joins rectangles that overlap or nearly touch, then the pairs that grow least when
// joined until at most `most` are left: each costs a paint of its own.
void Coalesce(std::vector<RECT>& rects, size_t most) {
  constexpr int kSlack = 4;
  auto area = [](const RECT& r) { return static_cast<long long>(r.right - r.left) * (r.bottom - r.top); };
  bool joined = true;
  while (joined) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size() && !joined; ++j) {
        const RECT& p = rects[i];
        const RECT& q = rects[j];
        if (p.left - kSlack < q.right && q.left - kSlack < p.right && p.top - kSlack < q.bottom &&
            q.top - kSlack < p.bottom) {
          UnionRect(&rects[i], p, q);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
      }
  }
  while (rects.size() > most) {
    size_t bi = 0, bj = 1;
    long long best = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        RECT u;
        UnionRect(&u, rects[i], rects[j]);
        const long long grow = area(u) - area(rects[i]) - area(rects[j]);
        if (best < 0 || grow < best) best = grow, bi = i, bj = j;
      }
    UnionRect(&rects[bi], rects[bi], rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

// Pieces of a change repainted one by one; beyond this many they are joined.
constexpr size_t kMostPieces = 6;

void AddRect(RECT& box, const RECT& r) {
  if (IsRectEmpty(r)) return;
  if (IsRectEmpty(box)) box = r;
  else UnionRect(&box, box, r);
}

RECT Inflated(RECT r, int d) { return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d}; }
}  // namespace

void UIEqualizer::TakeShown(Shown& s, const Shown& prev) {
  s.known = true;
  s.item = m_rcItem;
  GridKey& grid = s.grid;
  grid.plot = mPlot;
  grid.zeroLine = mZeroLine;
  grid.scale = Scale();
  grid.back = m_dwBackColor;
  grid.line = mLineColor;
  grid.logo = mCurveLogo;
  grid.allBypass = mAllBypass;
  grid.bypassText = (mCurveLogo.empty() && mAllBypass) ? CResourceManager::GetInstance()->GetText(u"${all_bypass}")
                                                        : CDuiString();
  grid.bypassFont = mBypassFont;
  grid.textStyle = mText.textStyle;
  grid.bypassRect = grid.bypassText.empty() ? RECT{} : bypassTextRect();
  s.curves = CurveKey();
  s.curves.count = mCurveCount;
  s.curves.current = mCurrentCurve;
  EqPixelMap map(*this);
  // The points follow from the values, the plot's scale and the form (the current curve
  // unsmoothed); where all three are as before, the points are.
  const bool sameScale = prev.known && prev.grid.plot == grid.plot && prev.grid.zeroLine == grid.zeroLine &&
                         prev.curves.count == mCurveCount && prev.curves.current == mCurrentCurve;
  for (int i = 0; i < kMaxCurves; ++i) {
    s.count[i] = 0;
    s.revision[i] = mCurveRevision[i];
    if (i >= mCurveCount) continue;
    s.curves.visible[i] = mCurveVisible[i];
    const bool drawn = i == mCurrentCurve || mCurveVisible[i];
    if (i != mCurrentCurve && mCurveVisible[i]) {
      s.curves.colors[i] = curvePenColor(i);
      s.curves.widths[i] = curvePenWidth(i);
    }
    if (!drawn) continue;
    if (sameScale && prev.revision[i] == mCurveRevision[i] && prev.curves.visible[i] == mCurveVisible[i]) {
      s.count[i] = prev.count[i];
      if (&s != &prev) std::copy(prev.pts[i], prev.pts[i] + prev.count[i], s.pts[i]);
    } else if (i == mCurrentCurve) {
      s.count[i] =
          DrawnCount(curves::RawPoints(mCurveX[i], mCurveY[i], kCurvePoints, kCurveLo, kCurveHi, map, s.pts[i]));
    } else {
      s.count[i] =
          DrawnCount(curves::SmoothedPoints(mCurveX[i], mCurveY[i], kCurvePoints, kCurveLo, kCurveHi, map, s.pts[i]));
    }
  }
  const bool hasCurrent = mCurrentCurve >= 0 && mCurrentCurve < mCurveCount;
  PlaceMarks(hasCurrent ? s.pts[mCurrentCurve] : nullptr, hasCurrent ? s.count[mCurrentCurve] : 0);
  s.currentColor = hasCurrent ? curvePenColor(mCurrentCurve) : 0;
  s.currentWidth = hasCurrent ? curvePenWidth(mCurrentCurve) : 0.0f;
  s.font = mText.font;
  s.textStyle = mText.textStyle;
  s.marks.clear();
  for (int i = 0; i < mBandCount; ++i) {
    RECT both = mBandRects[i];
    UnionRect(&both, both, mLabelRects[i]);
    s.marks.push_back(Mark{both, mBandLabels[i], i == mCurrentControlIndex ? mSelectColor : kWhite});
  }
  if (HasSelection()) {
    s.marks.push_back(Mark{mValueBox, mValueText, mSelectColor});
    if (mDragAllDirection) {
      s.marks.push_back(Mark{mQRects[0], CDuiString(), mSelectColor});
      s.marks.push_back(Mark{mQRects[1], CDuiString(), mSelectColor});
    }
  }
  if (mHpFreq != -1) s.marks.push_back(Mark{mHpRect, u"H", mCaptureState == HP_CAPTURED ? mSelectColor : kWhite});
  if (mLpFreq != -1) s.marks.push_back(Mark{mLpRect, u"L", mCaptureState == LP_CAPTURED ? mSelectColor : kWhite});
}

std::vector<RECT> UIEqualizer::Changes(const Shown& before, const Shown& now, int reach, bool& all) {
  all = !before.known || !now.known || !(before.item == now.item) || !(before.grid == now.grid) ||
        !(before.curves == now.curves) || before.currentColor != now.currentColor ||
        before.currentWidth != now.currentWidth || before.font != now.font || before.textStyle != now.textStyle ||
        before.marks.size() != now.marks.size();
  std::vector<RECT> rects;
  if (all) return rects;
  for (int i = 0; i < kMaxCurves; ++i)
    AddChangedStroke(rects, before.pts[i], before.count[i], now.pts[i], now.count[i], reach);
  for (size_t k = 0; k < now.marks.size(); ++k) {
    if (before.marks[k] == now.marks[k]) continue;
    RECT r{};
    AddRect(r, Inflated(before.marks[k].rc, 1));
    AddRect(r, Inflated(now.marks[k].rc, 1));
    if (!IsRectEmpty(r)) rects.push_back(r);
  }
  for (RECT& r : rects) IntersectRect(&r, r, now.item);
  std::erase_if(rects, [](const RECT& r) { return IsRectEmpty(r) != 0; });
  Coalesce(rects, kMostPieces);
  return rects;
}

void UIEqualizer::Invalidate() {
  mShown.known = false;
  CControlUI::Invalidate();
}

void UIEqualizer::InvalidateChanged() {
  if (!mShown.known || !mLayerCache || !CRenderEngine::CachingEnabled() || !m_pManager || !IsVisible()) {
    Invalidate();
    return;
  }
  const RECT pos = GetPos();
  if (!mLayoutValid || !(pos == mPlot)) {
    Invalidate();
    return;
  }
  LayOutForPaint();
  TakeShown(mNow, mShown);
  bool all = false;
  const std::vector<RECT> changed = Changes(mShown, mNow, strokeReach(), all);
  if (all) {
    Invalidate();
    return;
  }
  std::swap(mShown, mNow);
  for (const RECT& r : changed) m_pManager->Invalidate(r);
}

void UIEqualizer::PaintLayered(HDC hDC, int w) {
  const GridKey& grid = mShown.grid;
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
  CurveKey key = mShown.curves;
  const int reach = strokeReach();
  std::vector<RECT> changed;
  for (int i = 0; i < kMaxCurves; ++i) {
    const int n = i == mCurrentCurve ? 0 : mShown.count[i];
    AddChangedStroke(changed, mLayerPts[i], mLayerCount[i], mShown.pts[i], n, reach);
  }
  for (RECT& r : changed) IntersectRect(&r, r, m_rcItem);
  std::erase_if(changed, [](const RECT& r) { return IsRectEmpty(r) != 0; });
  Coalesce(changed, kMostPieces);
  auto keep = [&] {
    mCurveKey = key;
    for (int i = 0; i < kMaxCurves; ++i) {
      mLayerCount[i] = i == mCurrentCurve ? 0 : mShown.count[i];
      std::copy(mShown.pts[i], mShown.pts[i] + mLayerCount[i], mLayerPts[i]);
    }
  };
  // Without the toolkit's caches the kept strokes are not kept: the layer is drawn whole.
  const bool whole = mCurveLayer.IsEmpty() || !(key == mCurveKey) || !CRenderEngine::CachingEnabled();
  if (!whole && !changed.empty()) {
    // Only the stretches the changed curves cover are drawn again, from the grid up; the
    // curves that changed are stroked there directly (their kept strokes are stale).
    bool drawn = true;
    for (const RECT& part : changed) {
      HDC c = mCurveLayer.BeginPart(hDC, mGridLayer, part);
      if (!c) {
        drawn = false;
        break;
      }
      for (int i = 0; i < mCurveCount && i < kMaxCurves; ++i) {
        if (i == mCurrentCurve || !mCurveVisible[i]) continue;
        const int n = mShown.count[i];
        const bool same = n == mLayerCount[i] && std::equal(mShown.pts[i], mShown.pts[i] + n, mLayerPts[i],
                                                            [](const POINT& a, const POINT& b) {
                                                              return a.x == b.x && a.y == b.y;
                                                            });
        if (same) {
          mOtherStrokes[i].DrawBeziers(c, mShown.pts[i], n, curvePenColor(i), curvePenWidth(i), true);
        } else {
          mOtherStrokes[i].Clear();
          CRenderPaths::DrawBeziersWithin(c, mShown.pts[i], n, curvePenColor(i), curvePenWidth(i), true, part);
        }
      }
      mCurveLayer.End();
    }
    if (drawn) keep();
    else mCurveLayer.Clear();
  }
  if (mCurveLayer.IsEmpty() || !(key == mCurveKey) || (whole && !changed.empty())) {
    if (HDC c = mCurveLayer.BeginFrom(hDC, mGridLayer)) {
      PaintOtherCurves(c);
      mCurveLayer.End();
      keep();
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
  // Only the part of the current curve inside the paint rectangle is stroked.
  if (mCurrentCurve >= 0 && mCurrentCurve < mCurveCount) {
    const int c = mCurrentCurve;
    CRenderPaths::DrawBeziersWithin(hDC, mShown.pts[c], mShown.count[c], curvePenColor(c), curvePenWidth(c), true,
                                    m_rcPaint);
  }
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
    RECT rc = bypassTextRect();
    CRenderEngine::DrawText(hDC, m_pManager, rc, CResourceManager::GetInstance()->GetText(u"${all_bypass}"),
                            kBypassTextColor, mBypassFont, mText.textStyle);
  }
}

void UIEqualizer::PaintOtherCurves(HDC hDC) {
  for (int i = 0; i < mCurveCount && i < kMaxCurves; ++i) {
    if (i == mCurrentCurve || !mCurveVisible[i]) continue;
    // Curves a drag leaves alone are copied from their kept strokes.
    mOtherStrokes[i].DrawBeziers(hDC, mShown.pts[i], mShown.count[i], curvePenColor(i), curvePenWidth(i), true);
  }
}

void UIEqualizer::PaintCurrentCurve(HDC hDC) {
  if (mCurrentCurve >= 0 && mCurrentCurve < mCurveCount) {
    const int c = mCurrentCurve;
    CRenderPaths::DrawBeziers(hDC, mShown.pts[c], mShown.count[c], curvePenColor(c), curvePenWidth(c), true);
  }
}

void UIEqualizer::PaintMarks(HDC hDC, int w) {
  // Marks draw inside their rectangles; those the paint rectangle misses are skipped.
  auto reached = [&](const RECT& r) {
    RECT t;
    return IntersectRect(&t, Inflated(r, 1), m_rcPaint) != 0;
  };
  const int dot = std::max(2, Pct(3));
  for (int i = 0; i < mBandCount; ++i) {
    const DWORD c = i == mCurrentControlIndex ? mSelectColor : kWhite;
    const POINT pt = mBandPoints[i];
    const RECT d{pt.x - dot, pt.y - dot, pt.x + dot + 1, pt.y + dot + 1};
    if (reached(d)) CRenderEngine::FillEllipse(hDC, d, c, true);
    if (!reached(mLabelRects[i])) continue;
    RECT rc = mLabelRects[i];
    CRenderEngine::DrawText(hDC, m_pManager, rc, mBandLabels[i], c, mText.font, mText.textStyle);
  }
  if (HasSelection()) {
    if (reached(mValueBox)) {
      const int round = std::max(2, Pct(6));
      CRenderEngine::FillRoundRect(hDC, mValueBox, round, round, kReadoutBack);
      CRenderEngine::DrawRoundRect(hDC, mValueBox, std::max(1, w), round, round, kReadoutBorder);
      RECT rc = mValueBox;
      CRenderEngine::DrawText(hDC, m_pManager, rc, mValueText, mSelectColor, mText.font,
                              (mText.textStyle & ~(DT_LEFT | DT_RIGHT)) | DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (mDragAllDirection) {
      CRenderEngine::DrawRect(hDC, mQRects[0], w, mSelectColor);
      CRenderEngine::DrawRect(hDC, mQRects[1], w, mSelectColor);
    }
  }
  if (mHpFreq != -1 && reached(mHpRect)) {
    RECT rc = mHpRect;
    CRenderEngine::DrawText(hDC, m_pManager, rc, u"H", mCaptureState == HP_CAPTURED ? mSelectColor : kWhite,
                            mText.font, mText.textStyle);
  }
  if (mLpFreq != -1 && reached(mLpRect)) {
    RECT rc = mLpRect;
    CRenderEngine::DrawText(hDC, m_pManager, rc, u"L", mCaptureState == LP_CAPTURED ? mSelectColor : kWhite,
                            mText.font, mText.textStyle);
  }
}

// ---------------------------------------------------------------- placing the marks

namespace {
// The highest and lowest y of a curve (points from right to left) over [x0, x1],
// including where it enters and leaves that span; false when it does not pass there.
bool CurveSpan(const POINT* p, int n, int x0, int x1, int& top, int& bottom) {
  bool any = false;
  auto take = [&](int y) {
    if (!any) top = bottom = y, any = true;
    else top = std::min(top, y), bottom = std::max(bottom, y);
  };
  for (int k = 0; k < n; ++k) {
    const bool in = p[k].x >= x0 && p[k].x <= x1;
    if (in) take(p[k].y);
    // A segment that crosses the span's edge, or jumps across the whole span.
    if (k + 1 < n) {
      const POINT a = p[k], b = p[k + 1];
      const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
      if (lo <= x1 && hi >= x0 && (lo < x0 || hi > x1)) {
        take(a.y);
        take(b.y);
      }
    }
  }
  return any;
}

bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

RECT UIEqualizer::bypassTextRect() const {
  const int L = mPlot.left, T = mPlot.top, R = mPlot.right, B = mPlot.bottom;
  bool shaped = false;
  if (mCurrentCurve >= 0 && mCurrentCurve < mCurveCount) {
    const double* x = mCurveX[mCurrentCurve];
    const double* y = mCurveY[mCurrentCurve];
    for (int k = 0; k < kCurvePoints && !shaped; ++k)
      shaped = x[k] >= kCurveLo && x[k] <= kCurveHi && std::fabs(y[k]) > kFlatDb;
  }
  if (!shaped) return RECT{L, T + 40, R, B};
  return RECT{L, T, R, static_cast<int>(mZeroLine) - Pct(16)};
}

void UIEqualizer::PlaceMarks(const POINT* curve, int n) {
  if (!curve) n = 0;
  const int T = mPlot.top, B = mPlot.bottom, L = mPlot.left, R = mPlot.right;
  const int lw = Pct(16), lh = Pct(14), gap = Pct(5);
  std::vector<RECT> placed;
  // Each number beside its point, on the side away from the current curve, pushed on
  // past numbers already placed; the side needing the shorter move wins.
  for (int i = 0; i < mBandCount; ++i) {
    const POINT pt = mBandPoints[i];
    LONG l, r;
    Span(pt.x, L, R, lw / 2, lw, l, r);
    int ctop = pt.y, cbottom = pt.y;
    CurveSpan(curve, n, l, r, ctop, cbottom);
    auto place = [&](bool above, RECT& out) {
      int top = above ? std::min(pt.y, ctop) - gap - lh : std::max(pt.y, cbottom) + gap;
      for (;;) {
        const RECT rc{l, top, r, top + lh};
        if (rc.top < T || rc.bottom > B) return false;
        bool clear = true;
        for (const RECT& o : placed)
          if (Overlaps(rc, o)) {
            top = above ? o.top - lh : o.bottom;
            clear = false;
            break;
          }
        if (clear) {
          out = rc;
          return true;
        }
      }
    };
    RECT up{}, down{};
    const bool okUp = place(true, up), okDown = place(false, down);
    RECT chosen = mBandRects[i];
    // Above unless the curve pushes it noticeably further there than below.
    if (okUp && okDown) chosen = (pt.y - up.bottom) <= (down.top - pt.y) + lh / 2 ? up : down;
    else if (okUp) chosen = up;
    else if (okDown) chosen = down;
    mLabelRects[i] = chosen;
    placed.push_back(chosen);
  }
  // The readout: its text with a margin, where the curve does not run through it.
  mValueBox = RECT{};
  if (!HasSelection()) return;
  const SIZE text = MeasureText(mValueText);
  const int bw = text.cx + 2 * Pct(8), bh = std::max(static_cast<int>(text.cy) + 2 * Pct(2), Pct(16));
  const POINT pt = mBandPoints[mCurrentControlIndex];
  const int cx = (mValueRect.left + mValueRect.right) / 2;
  LONG l, r;
  Span(cx, L, R, bw / 2, bw, l, r);
  auto boxAt = [&](int top) {
    top = std::clamp(top, T, std::max(T, B - bh));
    return RECT{l, top, r, top + bh};
  };
  const int cy = (mValueRect.top + mValueRect.bottom) / 2;
  RECT first = boxAt(cy - bh / 2);
  // The other side of the point, as far from it.
  RECT second = boxAt(2 * pt.y - cy - bh / 2);
  auto crossed = [&](const RECT& b) {
    int top = 0, bottom = 0;
    if (!CurveSpan(curve, n, b.left, b.right, top, bottom)) return false;
    return top < b.bottom && bottom > b.top;
  };
  RECT box = (!crossed(first) || crossed(second)) ? first : second;
  // The selected band's number stays readable: the readout stands beyond it.
  const RECT& label = mLabelRects[mCurrentControlIndex];
  if (Overlaps(box, label)) {
    const bool above = (box.top + box.bottom) / 2 < pt.y;
    const int top = above ? label.top - Pct(2) - bh : label.bottom + Pct(2);
    box = boxAt(top);
  }
  mValueBox = box;
}
