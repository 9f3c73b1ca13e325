// The curve control's model, scales, geometry, setters and input handling. Painting and
// skin attributes are in ui_equalizer_paint.cpp.
#include "eqgraph/ui_equalizer.h"

#include <algorithm>
#include <cmath>

#include "platform/format.h"
#include "toolkit/debug_output.h"
#include "toolkit/manager.h"

using namespace DuiLib;
using curves::RoundF;
using curves::TruncToInt;

namespace {
// The frequency axis is logarithmic from 20 Hz to 20 kHz, three decades, so a plot 300 pixels wide
// gives 100 pixels to each decade.
const double kLg20 = std::log10(20.0);
const double kLg20000 = std::log10(20000.0);

using curves::Span;
}  // namespace

UIEqualizer::UIEqualizer() : mText(DT_CENTER | DT_VCENTER | DT_SINGLELINE) {
  for (int i = 0; i < kMaxBands; ++i) mBandLabels[i] = fmt16::FormatW(u"%d", i + 1);
}

UIEqualizer::~UIEqualizer() = default;

CControlUI* UIEqualizer::CreateInstance() { return new UIEqualizer; }

LPCTSTR UIEqualizer::GetClass() const { return u"UIEqualizer"; }

void* UIEqualizer::GetInterface(DuiStr name) {
  if (name == u"Curve") return this;
  return CControlUI::GetInterface(name);
}

UINT UIEqualizer::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR : 0; }

void UIEqualizer::SetText(DuiStr text) {
  CControlUI::SetText(text);
  if (mText.autoCalcWidth) NeedParentUpdate();
}

SIZE UIEqualizer::EstimateSize(SIZE szAvailable) { return CControlUI::EstimateSize(szAvailable); }

SIZE UIEqualizer::MeasureText(DuiStr text) const {
  // DT_CALCRECT makes the call size the rectangle instead of drawing, which is why no device
  // context is passed and the result is read back from rc.
  RECT rc{0, 0, 20, 20};
  CRenderEngine::DrawText(nullptr, m_pManager, rc, text, mText.textColor, mText.font, mText.textStyle | DT_CALCRECT);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

int UIEqualizer::Scale() const { return m_pManager ? m_pManager->GetDPIObj()->GetScale() : 100; }

// ---------------------------------------------------------------- scales

int UIEqualizer::xFromFreq(float f) const {
  // f must be above 0 for the logarithm. With the plot at left 0 and 300 wide, 1000 Hz lies at
  // 169.9 and becomes pixel 169.
  float v = static_cast<float>(std::log10(static_cast<double>(f)));
  double x = (static_cast<double>(v) - kLg20) * mPlotW / (kLg20000 - kLg20) + mPlot.left;
  return TruncToInt(x);
}

int UIEqualizer::freqFromX(int x) const {
  // Inverse of xFromFreq, exact only to the pixel: in the same 300 pixel plot, x = 169 gives 980
  // Hz and not 1000. It divides by mPlotW, so the input handlers run only when the plot has a
  // size.
  float d = static_cast<float>(x) - static_cast<float>(mPlot.left);
  double e = static_cast<double>(d) * (kLg20000 - kLg20) / mPlotW + kLg20;
  return curves::RoundToInt(std::pow(10.0, e));
}

int UIEqualizer::yFromGain(float g) const {
  const float y0 = mZeroLine;
  float y;
  if (g > 0.0f) y = y0 - RoundF((y0 - static_cast<float>(mPlot.top)) * g) / 12.0f;
  else if (g < 0.0f) y = y0 - RoundF((static_cast<float>(mPlot.bottom) - y0) * g) / 18.0f;
  else y = y0;
  return TruncToInt(y);
}

float UIEqualizer::gainFromY(int y) const {
  const float y0 = mZeroLine;
  const float fy = static_cast<float>(y);
  if (fy < y0) {
    float den = static_cast<float>(mPlot.top) - y0;
    return den == 0.0f ? 0.0f : ((fy - y0) * 100.0f / den) * 12.0f / 100.0f;
  }
  if (fy > y0) {
    float den = static_cast<float>(mPlot.bottom) - y0;
    return den == 0.0f ? 0.0f : ((y0 - fy) * 100.0f / den) * 18.0f / 100.0f;
  }
  return 0.0f;
}

// Q falls as the pointer moves away from the selected point, to either side. At 100 % scale a
// distance of 81 pixels gives 1 and 162 or more gives 0.5, before the limits kMinQ and kMaxQ
// apply.
float UIEqualizer::qFromX(int x) const {
  int ref = HasSelection() ? mBandPoints[mCurrentControlIndex].x : x;
  int d = std::abs(x - ref);
  d = std::max(d, Pct(3));
  d = std::min(d, Pct(162));
  float q = (static_cast<float>(Scale()) * 81.0f / 100.0f) / static_cast<float>(d);
  // The negated comparison also catches NaN, which arises from 0 / 0 when the scale is 0.
  if (!(q >= kMinQ)) q = d == 0 ? kMaxQ : kMinQ;
  return std::min(q, kMaxQ);
}

int UIEqualizer::qHandleOffset(float q) const {
  // Counterpart of qFromX, so a handle is drawn where dragging it yields the same q, up to
  // rounding. A q of 3 gives 27 pixels at 100 % and 40 at 150 %.
  float c = std::clamp(q, kMinQ, kMaxQ);
  float D = RoundF(81.0f / c) * static_cast<float>(Scale()) / 100.0f;
  return TruncToInt(D);
}

POINT UIEqualizer::clampToPlot(POINT p) const {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow; an inverted plot collapses to its left or top edge.
  return POINT{std::clamp(p.x, mPlot.left, std::max(mPlot.left, mPlot.right)),
               std::clamp(p.y, mPlot.top, std::max(mPlot.top, mPlot.bottom))};
}

// ---------------------------------------------------------------- geometry

RECT UIEqualizer::bandRect(POINT pt) const {
  RECT r;
  Span(pt.x, mPlot.left, mPlot.right, Pct(8), Pct(16), r.left, r.right);
  Span(pt.y, mPlot.top, mPlot.bottom, Pct(8), Pct(16), r.top, r.bottom);
  return r;
}

RECT UIEqualizer::valueTextRect(POINT pt) const {
  RECT r;
  // The box is three times as wide when all directions can be dragged, because the text then
  // carries frequency and Q besides the gain.
  if (mDragAllDirection) Span(pt.x, mPlot.left, mPlot.right, Pct(75), Pct(150), r.left, r.right);
  else Span(pt.x, mPlot.left, mPlot.right, Pct(25), Pct(50), r.left, r.right);
  const int T = mPlot.top, B = mPlot.bottom, y = pt.y;
  // The text normally sits below the point, moves above it near the bottom, and stops following it
  // at either edge. For a plot from 0 to 300 at 100 %, y = 100 gives 114..129, y = 280 gives
  // 251..266, y = 295 gives 263..278 and y = 5 gives 22..37.
  if (y < T + Pct(14)) {
    r.top = T + Pct(22);
    r.bottom = T + Pct(37);
  } else if (B - Pct(29) < y && y < B - Pct(10)) {
    r.top = y - Pct(29);
    r.bottom = y - Pct(14);
  } else if (y >= B - Pct(10)) {
    r.top = B - Pct(37);
    r.bottom = B - Pct(22);
  } else {
    r.top = y + Pct(14);
    r.bottom = y + Pct(29);
  }
  return r;
}

void UIEqualizer::qHandleRects(POINT pt, float q, RECT out[2]) const {
  const int D = qHandleOffset(q), h = Pct(4);
  const int T = mPlot.top, B = mPlot.bottom, y = pt.y;
  LONG top, bottom;
  // These zones must stay the same as in valueTextRect, so that the handles fit between the point
  // and its text: for y = 100 at 100 % the handles take 104..112 and the text starts at 114.
  if (y < T + Pct(14)) {
    top = T + Pct(12);
    bottom = T + Pct(20);
  } else if (B - Pct(29) < y && y < B - Pct(10)) {
    top = y - Pct(12);
    bottom = y - Pct(4);
  } else if (y >= B - Pct(10)) {
    top = B - Pct(20);
    bottom = B - Pct(12);
  } else {
    top = y + Pct(4);
    bottom = y + Pct(12);
  }
  out[0] = RECT{pt.x - D - h, top, pt.x - D + h, bottom};
  out[1] = RECT{pt.x + D - h, top, pt.x + D + h, bottom};
}

RECT UIEqualizer::crossoverRect(int freq, bool lowPass) const {
  RECT r;
  // The two handles hang at different gain levels, so they can stay apart even when their
  // frequencies are close.
  r.top = yFromGain(lowPass ? -11.0f : -8.0f);
  r.bottom = r.top + Pct(10);
  const int x = xFromFreq(static_cast<float>(freq));
  const int L = mPlot.left, R = mPlot.right;
  LONG l = x - Pct(7), rr = x + Pct(7);
  // Each test reads an edge before that edge is clamped, and moves the opposite edge to keep the
  // width. With L = 0 and x = 3 at 100 %, -4..10 becomes 0..14.
  if (l < L) rr = L + Pct(14);
  l = std::max<LONG>(l, L);
  if (rr > R) l = R - Pct(14);
  rr = std::min<LONG>(rr, R);
  r.left = l;
  r.right = rr;
  return r;
}

// ---------------------------------------------------------------- layout

void UIEqualizer::RefreshPlot() {
  mPlot = GetPos();
  mPlotW = mPlot.right - mPlot.left;
  mPlotH = mPlot.bottom - mPlot.top;
  // The zero line divides the height by the gain range: a maximum of 12 and a minimum of -18 put
  // it 120 pixels below the top of a 300 pixel plot.
  mZeroLine = static_cast<float>(mPlot.top + (mPlotH * mGainMax) / (mGainMax - mGainMin));
}

void UIEqualizer::LayoutSelection() {
  // Emptied rectangles cannot be hit, so no handle of a former selection stays active.
  if (!HasSelection()) {
    mValueText.clear();
    mValueRect = RECT{};
    mQRects[0] = mQRects[1] = RECT{};
    return;
  }
  const EqBand& b = mBands[mCurrentControlIndex];
  const POINT pt = mBandPoints[mCurrentControlIndex];
  if (mDragAllDirection) {
    mValueText = fmt16::FormatW(u"%d Hz %s Q %.1f dB", b.freq, fmt16::FormatW(u"%0.2f", b.q), b.gain);
    mValueRect = valueTextRect(pt);
    qHandleRects(pt, b.q, mQRects);
  } else {
    mValueText = fmt16::FormatW(u"%.1f dB", b.gain);
    mValueRect = valueTextRect(pt);
    mQRects[0] = mQRects[1] = RECT{};
  }
}

void UIEqualizer::LayoutCrossovers() {
  // A frequency out of range, such as the -1 of a hidden filter, gets an empty rectangle that is
  // neither hit nor dragged.
  mHpRect = (mHpFreq >= kMinFreq && mHpFreq <= kMaxFreq) ? crossoverRect(mHpFreq, false) : RECT{};
  mLpRect = (mLpFreq >= kMinFreq && mLpFreq <= kMaxFreq) ? crossoverRect(mLpFreq, true) : RECT{};
}

void UIEqualizer::updateLayout() {
  // The plot comes first because the scales below read its edges and zero line, and the points
  // must exist before LayoutSelection places text and handles around them.
  RefreshPlot();
  if (mPlotW != 0 && mPlotH != 0 && mZeroLine != 0.0f) mLayoutValid = true;
  for (int i = 0; i < mBandCount; ++i) {
    mBandPoints[i] = POINT{xFromFreq(static_cast<float>(mBands[i].freq)), yFromGain(mBands[i].gain)};
    mBandRects[i] = bandRect(mBandPoints[i]);
  }
  LayoutSelection();
  LayoutCrossovers();
}

void UIEqualizer::updateSelectionLayout() {
  // The selected point is taken as it stands and not recomputed from the band's values, so the
  // position set by a drag is kept.
  if (HasSelection()) mBandRects[mCurrentControlIndex] = bandRect(mBandPoints[mCurrentControlIndex]);
  LayoutSelection();
  LayoutCrossovers();
}

// ---------------------------------------------------------------- setters

void UIEqualizer::setEqData(const EqBand* bands, int count, int selected) {
  RefreshPlot();
  // A null array or a negative count clears the bands, and bands beyond kMaxBands are dropped.
  if (!bands || count < 0) count = 0;
  count = std::min(count, static_cast<int>(kMaxBands));
  mBandCount = count;
  bool flat = true;
  for (int i = 0; i < count; ++i) {
    mBands[i].gain = bands[i].gain;
    mBands[i].q = bands[i].q;
    mBands[i].freq = bands[i].freq;
    mBands[i].enable = bands[i].enable;
    if (bands[i].gain != 0.0f) flat = false;
  }
  // Only the gains decide this, not the enable flags; an empty set counts as flat too.
  mAllBypass = flat;
  mCurrentControlIndex = (selected >= 0 && selected < count) ? selected : -1;
  updateLayout();
}

void UIEqualizer::setCurEqHpLp(int hpFreq, int lpFreq) {
  auto inRange = [](int f) { return f >= kMinFreq && f <= kMaxFreq; };
  // Here -1 means no handle, and the drag code reads it as no limit from that side. The rectangles
  // use the plot as last refreshed.
  mHpFreq = inRange(hpFreq) ? hpFreq : -1;
  mHpRect = inRange(hpFreq) ? crossoverRect(hpFreq, false) : RECT{};
  mLpFreq = inRange(lpFreq) ? lpFreq : -1;
  mLpRect = inRange(lpFreq) ? crossoverRect(lpFreq, true) : RECT{};
}

void UIEqualizer::setResponseCurves(const double* x, const double* y, int count, int current,
                                    const std::int32_t* visible, int /*unused*/) {
  // A count of 0 or less keeps the present curves; it does not clear them.
  if (count <= 0) return;
  count = std::min(count, static_cast<int>(kMaxCurves));
  mCurveCount = count;
  // The loop covers the full capacity, so curves beyond count are hidden and zeroed instead of
  // keeping old data.
  for (int i = 0; i < kMaxCurves; ++i) {
    mCurveVisible[i] = (i < count && visible && visible[i] != 0) ? 1 : 0;
    // Curves not given are all zero. A curve whose values stay (NaN never does) keeps its
    // revision, and with it the points drawn from it.
    const bool given = x && y && i < count;
    // The curves lie one after another, so x and y must each hold kCurvePoints values for every
    // curve up to the clamped count.
    const double* nx = given ? x + kCurvePoints * i : nullptr;
    const double* ny = given ? y + kCurvePoints * i : nullptr;
    auto zero = [](double v) { return v == 0.0; };
    const bool same = given ? std::equal(nx, nx + kCurvePoints, mCurveX[i]) &&
                                  std::equal(ny, ny + kCurvePoints, mCurveY[i])
                            : std::all_of(std::begin(mCurveX[i]), std::end(mCurveX[i]), zero) &&
                                  std::all_of(std::begin(mCurveY[i]), std::end(mCurveY[i]), zero);
    if (same) continue;
    ++mCurveRevision[i];
    if (given) {
      std::copy(nx, nx + kCurvePoints, mCurveX[i]);
      std::copy(ny, ny + kCurvePoints, mCurveY[i]);
    } else {
      std::fill(std::begin(mCurveX[i]), std::end(mCurveX[i]), 0.0);
      std::fill(std::begin(mCurveY[i]), std::end(mCurveY[i]), 0.0);
    }
  }
  mCurrentCurve = (current >= 0 && current < count) ? current : -1;
  InvalidateChanged();
}

// ---------------------------------------------------------------- input

void UIEqualizer::SetCursorShape(UiCursor c) {
  mLastCursor = c;
  if (m_pManager) m_pManager->SetCursor(c);
}

void UIEqualizer::Notify(DuiStr type) {
  if (m_pManager) m_pManager->SendNotify(this, type, 0, 0);
}

void UIEqualizer::SetUserIndex(int i) { SetUserData(fmt16::FormatW(u"%d", i)); }

int UIEqualizer::BandAt(POINT p) const {
  // Where points overlap, the lowest index wins.
  for (int i = 0; i < mBandCount; ++i)
    if (PtInRect(mBandRects[i], p)) return i;
  return -1;
}

bool UIEqualizer::InQHandle(POINT p) const {
  return mDragAllDirection && HasSelection() && (PtInRect(mQRects[0], p) || PtInRect(mQRects[1], p));
}

void UIEqualizer::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      return;
    case UIEVENT_BUTTONDOWN:
      // Without a plot there is no scale to map the pointer with.
      if (PlotHasSize()) OnButtonDown(event.ptMouse);
      // A handle taken or let go changes colour after the receiver has pushed its values.
      if (mShown.known) InvalidateChanged();
      CControlUI::DoEvent(event);
      return;
    case UIEVENT_MOUSEMOVE:
      if (PlotHasSize()) OnMouseMove(event.ptMouse);
      return;
    case UIEVENT_BUTTONUP:
      if (PlotHasSize()) OnButtonUp(event.ptMouse);
      if (mShown.known) InvalidateChanged();
      CControlUI::DoEvent(event);
      return;
    default:
      CControlUI::DoEvent(event);
      return;
  }
}

void UIEqualizer::OnButtonDown(POINT p) {
  mPressPoint = p;
  mMovedSincePress = false;
  // The Q handles are tested first and therefore win over a point or crossover handle beneath
  // them.
  if (InQHandle(p)) {
    SetCursorShape(UiCursor::SizeWE);
    mCaptureState = FACTOR_CAPTURED;
  }
  if (mCaptureState != FACTOR_CAPTURED) {
    int i = BandAt(p);
    // A press selects and captures but sends no notification itself; that comes with a move or the
    // release. Points win over the crossover handles, and a press on empty plot leaves selection
    // and state alone.
    if (i >= 0) {
      SetCursorShape(mDragAllDirection ? UiCursor::SizeAll : UiCursor::SizeNS);
      mCurrentControlIndex = i;
      mCaptureState = INDEX_CAPTURED;
      SetUserIndex(i);
    } else if (PtInRect(mHpRect, p)) {
      SetCursorShape(UiCursor::SizeWE);
      mCurrentControlIndex = -1;
      mCaptureState = HP_CAPTURED;
    } else if (PtInRect(mLpRect, p)) {
      SetCursorShape(UiCursor::SizeWE);
      mCurrentControlIndex = -1;
      mCaptureState = LP_CAPTURED;
    }
  }
  OutputDebugStringW(fmt16::FormatW(u"UIEqualizer down (%d,%d) state %d band %d\n", p.x, p.y, mCaptureState,
                                    mCurrentControlIndex));
}

void UIEqualizer::OnMouseMove(POINT p) {
  if (mCaptureState == IDLE) {
    int i = BandAt(p);
    if (i >= 0) {
      SetCursorShape(UiCursor::Hand);
      // Hovering alone selects a band. The user index is set before the notification so that the
      // receiver can read it, and staying on the same band sends nothing more.
      if (i != mCurrentControlIndex) {
        mCurrentControlIndex = i;
        SetUserIndex(i);
        Notify(u"equalizer_eq");
        Invalidate();
      }
    }
    if (PtInRect(mHpRect, p) || PtInRect(mLpRect, p)) SetCursorShape(UiCursor::SizeWE);
  }
  if (InQHandle(p)) SetCursorShape(UiCursor::SizeWE);
  // Once set, this stays set until the next press, so a drag that returns to its starting pixel is
  // not taken for a click.
  if (mCaptureState != IDLE && (p.x != mPressPoint.x || p.y != mPressPoint.y)) mMovedSincePress = true;

  switch (mCaptureState) {
    case INDEX_CAPTURED: {
      if (!HasSelection()) return;
      const int sel = mCurrentControlIndex;
      const POINT c = clampToPlot(p);
      // The point follows the pointer at once, even when the value changes too little to be
      // reported. Without free dragging, x and the frequency stay put.
      if (mDragAllDirection) mBandPoints[sel].x = c.x;
      mBandPoints[sel].y = c.y;
      const int f = freqFromX(c.x);
      const float g = gainFromY(c.y);
      EqBand& b = mBands[sel];
      bool changed = false;
      const float diff = b.gain - g;
      // The tolerance keeps float noise from sending a notification on every mouse move.
      if (std::fabs(static_cast<double>(diff)) > 0.001) {
        b.gain = g;
        changed = true;
      }
      if (mDragAllDirection && b.freq != f) {
        b.freq = f;
        changed = true;
      }
      if (changed) Notify(u"equalizer_eq");
      return;
    }
    case FACTOR_CAPTURED: {
      if (!HasSelection()) return;
      const float q = qFromX(clampToPlot(p).x);
      EqBand& b = mBands[mCurrentControlIndex];
      // Steps below 0.01 are skipped while dragging; the release stores the final q without this
      // limit.
      if (std::fabs(static_cast<double>(b.q - q)) >= 0.01) {
        b.q = q;
        Notify(u"equalizer_eq");
      }
      return;
    }
    case HP_CAPTURED: {
      const int f = freqFromX(clampToPlot(p).x);
      // Only a shown low-pass handle limits the high-pass one.
      const bool belowLp = mLpFreq == -1 || f < mLpFreq;
      // The comparison is strict, so the filters never meet here: with the low-pass at 1000 Hz, a
      // pointer at 1000 or beyond leaves the high-pass at its last accepted value.
      if (belowLp && f != mHpFreq) {
        mHpFreq = f;
        Notify(u"equalizer_hp");
      }
      return;
    }
    case LP_CAPTURED: {
      const int f = freqFromX(clampToPlot(p).x);
      // Mirror of the high-pass rule: a hidden high-pass handle sets no lower limit.
      const bool aboveHp = mHpFreq == -1 || f > mHpFreq;
      if (aboveHp && f != mLpFreq) {
        mLpFreq = f;
        Notify(u"equalizer_lp");
      }
      return;
    }
    default:
      return;
  }
}

void UIEqualizer::OnButtonUp(POINT p) {
  // Kept for the log line at the end, since the cases reset mCaptureState.
  const int state = mCaptureState;
  // A click on a point or a handle selects it and changes nothing: the pointer's pixel
  // maps back to values near, but not always equal to, the stored ones.
  const bool click = !mMovedSincePress && p.x == mPressPoint.x && p.y == mPressPoint.y;
  switch (state) {
    case INDEX_CAPTURED:
      if (HasSelection()) {
        const int sel = mCurrentControlIndex;
        const POINT c = clampToPlot(p);
        if (!click) {
          if (mDragAllDirection) {
            mBandPoints[sel].x = c.x;
            mBands[sel].freq = freqFromX(c.x);
          }
          // The release stores the final position without the tolerance used while moving, and
          // refreshes the hit box so that hovering finds the point at its new place.
          mBandPoints[sel].y = c.y;
          mBands[sel].gain = gainFromY(c.y);
          mBandRects[sel] = bandRect(mBandPoints[sel]);
        }
        // Sent after a plain click too, so the receiver learns of the selection even though no
        // value changed.
        Notify(u"equalizer_eq");
        SetCursorShape(UiCursor::Hand);
      }
      // A selection withdrawn during the drag (setEqData with -1) still ends the drag,
      // so that hovering works again.
      mCaptureState = IDLE;
      break;
    case FACTOR_CAPTURED:
      if (HasSelection()) {
        if (!click) mBands[mCurrentControlIndex].q = qFromX(clampToPlot(p).x);
        Notify(u"equalizer_eq");
        SetCursorShape(UiCursor::Arrow);
      }
      mCaptureState = IDLE;
      break;
    case HP_CAPTURED: {
      const int f = freqFromX(clampToPlot(p).x);
      // A release past the low-pass frequency keeps the last accepted value, yet the notification
      // still goes out to mark the end of the drag.
      if (!click && (mLpFreq == -1 || f < mLpFreq)) mHpFreq = f;
      Notify(u"equalizer_hp");
      SetCursorShape(UiCursor::Arrow);
      mCaptureState = IDLE;
      break;
    }
    case LP_CAPTURED: {
      const int f = freqFromX(clampToPlot(p).x);
      // Same rule as for the high-pass, with the limit on the other side.
      if (!click && (mHpFreq == -1 || f > mHpFreq)) mLpFreq = f;
      Notify(u"equalizer_lp");
      SetCursorShape(UiCursor::Arrow);
      mCaptureState = IDLE;
      break;
    }
    default:
      return;
  }
  OutputDebugStringW(fmt16::FormatW(u"UIEqualizer up (%d,%d) after state %d band %d\n", p.x, p.y, state,
                                    mCurrentControlIndex));
}
