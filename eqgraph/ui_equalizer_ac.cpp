#include "eqgraph/ui_equalizer_ac.h"

#include <algorithm>
#include <cmath>

#include "platform/wstr.h"
#include "toolkit/manager.h"
#include "toolkit/render_paths.h"
#include "toolkit/render_strokes.h"

using namespace DuiLib;
using curves::TruncToInt;

namespace {
const double kLg20 = std::log10(20.0);
const double kLg20000 = std::log10(20000.0);

const int kFreqGrid[] = {20,   30,   40,   50,   60,   70,   80,   90,   100,  200,   300,  400,  500,  600,
                         700,  800,  900,  1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
// 0 dB is missing because DoPaint draws it separately, as a solid line at mZeroLine.
const float kGainGrid[] = {-15.0f, -10.0f, -5.0f, 5.0f, 10.0f, 15.0f};

// Channel colours: 0..7 the correction curves, 8..15 the spectra (a little darker).
const DWORD kColors[16] = {0xffff0000, 0xffff8040, 0xffffff37, 0xffb7ff4a, 0xff00aeae, 0xff0000e3,
                           0xff8600ff, 0xfff00078, 0xffef0000, 0xffef7030, 0xffefef27, 0xffa7ef3a,
                           0xff009e9e, 0xff0000d3, 0xff7600ef, 0xffe00068};

constexpr float kPenWidth = 2.0f;
constexpr DWORD kSpectrumAlpha = 0x99;
constexpr float kTension = 0.5f;

// Lets the shared curve helpers use this control's scales. It copies the plot's left edge when
// built and keeps a reference to the control, so build it after RefreshPlot and don't let it
// outlive the control.
class AcPixelMap : public curves::PixelMap {
 public:
  explicit AcPixelMap(const UIEqualizerAc& c) : c_(c) { left = static_cast<float>(c.plotRect().left); }
  float X(double f) const override { return c_.xFromFreq(static_cast<float>(f)); }
  float Y(double g) const override { return c_.yFromGain(static_cast<float>(g)); }

 private:
  const UIEqualizerAc& c_;
};

// Every slot is cleared before copying, so a shorter set leaves nothing of a longer one: with
// count 3, curves 3 to 7 become zero and hidden. A null `visible` hides all curves.
template <int N>
void StoreCurves(const double* x, const double* y, int count, const unsigned char* visible, double (&cx)[8][N],
                 double (&cy)[8][N], unsigned char (&vis)[8], std::int32_t& stored) {
  count = std::min(count, 8);
  stored = count;
  for (int i = 0; i < 8; ++i) {
    vis[i] = (i < count && visible) ? visible[i] : 0;
    std::fill(std::begin(cx[i]), std::end(cx[i]), 0.0);
    std::fill(std::begin(cy[i]), std::end(cy[i]), 0.0);
  }
  // With either array null the count and visibility are already stored, but all values stay zero.
  if (!x || !y) return;
  for (int i = 0; i < count; ++i) {
    std::copy(x + N * i, x + N * (i + 1), cx[i]);
    std::copy(y + N * i, y + N * (i + 1), cy[i]);
  }
}
}  // namespace

UIEqualizerAc::UIEqualizerAc() : mText(DT_VCENTER | DT_SINGLELINE) { std::copy(std::begin(kColors), std::end(kColors), mColors); }
UIEqualizerAc::~UIEqualizerAc() = default;
CControlUI* UIEqualizerAc::CreateInstance() { return new UIEqualizerAc; }

LPCTSTR UIEqualizerAc::GetClass() const { return u"UIEqualizerAc"; }

void* UIEqualizerAc::GetInterface(DuiStr name) {
  if (name == u"Curve") return this;
  return CControlUI::GetInterface(name);
}

UINT UIEqualizerAc::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR : 0; }

void UIEqualizerAc::SetText(DuiStr text) {
  CControlUI::SetText(text);
  if (mText.autoCalcWidth) NeedParentUpdate();
}

SIZE UIEqualizerAc::EstimateSize(SIZE szAvailable) { return CControlUI::EstimateSize(szAvailable); }

SIZE UIEqualizerAc::MeasureText(DuiStr text) const {
  RECT rc{0, 0, 20, 20};
  // DT_CALCRECT makes this a measurement that resizes rc and draws nothing.
  CRenderEngine::DrawText(nullptr, m_pManager, rc, text, mText.textColor, mText.font, mText.textStyle | DT_CALCRECT);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void UIEqualizerAc::DoEvent(TEventUI& event) {
  // Focus events only set the flag and end here; the base class does not see them.
  if (event.Type == UIEVENT_SETFOCUS) {
    m_bFocused = true;
    return;
  }
  if (event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = false;
    return;
  }
  CControlUI::DoEvent(event);
}

void UIEqualizerAc::SetAttribute(DuiStr name, DuiStr value) {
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
  if (lower == u"curvecolor") {
    // The skin's channel hues: channel i's correction curve in its hue, its measured
    // spectrum in the same hue, fainter, so the two kinds tell apart by more than shade.
    DWORD hues[kMaxCurves];
    const int n = curves::ParseCurveColors(value, hues, kMaxCurves);
    for (int i = 0; i < n; ++i) {
      mColors[i] = hues[i];
      mColors[8 + i] = (hues[i] & 0x00ffffffu) | (kSpectrumAlpha << 24);
    }
    Invalidate();
    return;
  }
  CControlUI::SetAttribute(lower, value);
}

void UIEqualizerAc::setEqCurves(const double* x, const double* y, int count, int, const unsigned char* visible) {
  if (count <= 0) return;
  StoreCurves(x, y, count, visible, mEqX, mEqY, mEqVisible, mEqCount);
  Invalidate();
}

void UIEqualizerAc::setSpectrumCurves(const double* x, const double* y, int count, int, const unsigned char* visible) {
  if (count <= 0) return;
  StoreCurves(x, y, count, visible, mSpecX, mSpecY, mSpecVisible, mSpecCount);
  Invalidate();
}

void UIEqualizerAc::RefreshPlot() {
  mPlot = GetPos();
  mPlotW = mPlot.right - mPlot.left;
  mPlotH = mPlot.bottom - mPlot.top;
  // Integer arithmetic puts the line on a whole pixel: top 100 and height 401 give 100 + 8020 / 40
  // = 300.
  mZeroLine = static_cast<float>(mPlot.top + (mGainMax * mPlotH) / (mGainMax - mGainMin));
}

// The axis spans three decades, each a third of the width: with width 900 and left 0, 200 Hz lands
// at 300. f must be above zero for the logarithm, and values outside the axis are not clamped.
float UIEqualizerAc::xFromFreq(float f) const {
  double v = static_cast<double>(static_cast<float>(std::log10(static_cast<double>(f))));
  return static_cast<float>((v - kLg20) * mPlotW / (kLg20000 - kLg20)) + static_cast<float>(mPlot.left);
}

float UIEqualizerAc::yFromGain(float g) const {
  const float y0 = mZeroLine;
  if (g > 0.0f) return y0 - (y0 - static_cast<float>(mPlot.top)) * g / 20.0f;
  if (g < 0.0f) return y0 + (static_cast<float>(mPlot.bottom) - y0) * g / -20.0f;
  return y0;
}

int UIEqualizerAc::spectrumPixels(int i, POINT* out) const {
  AcPixelMap map(*this);
  const int n = curves::RawPoints(mSpecX[i], mSpecY[i], kSpectrumPoints, 20.0, 20000.0, map, out);
  // A reply may carry any level: points beyond the plot are held just outside it (by more
  // than the pen reaches), so the stroke never runs thousands of pixels off the plot.
  const LONG margin = static_cast<LONG>(kPenWidth) + 2;
  // The margin is 4, so a plot from 100 to 500 keeps y within 96 to 504; x is left alone.
  for (int k = 0; k < n; ++k)
    out[k].y = std::clamp(out[k].y, static_cast<LONG>(mPlot.top - margin), static_cast<LONG>(mPlot.bottom + margin));
  return n;
}

bool UIEqualizerAc::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  CRenderClip clip(hDC, m_rcPaint);
  RefreshPlot();
  const int L = mPlot.left, T = mPlot.top, R = mPlot.right, B = mPlot.bottom;
  CRenderEngine::DrawColor(hDC, mPlot, m_dwBackColor);
  CRenderEngine::DrawRect(hDC, mPlot, 1, mLineColor);
  const int y0 = static_cast<int>(mZeroLine);
  CRenderEngine::DrawLine(hDC, RECT{L, y0, L + mPlotW, y0}, 1, mLineColor, PS_SOLID);
  for (float g : kGainGrid) {
    int y = TruncToInt(yFromGain(g));
    CRenderEngine::DrawLine(hDC, RECT{L, y, R, y}, 1, mLineColor, PS_DOT);
  }
  for (int f : kFreqGrid) {
    // 20 kHz maps to the plot's right edge, which the frame already marks.
    if (f == 20000) continue;
    int x = TruncToInt(xFromFreq(static_cast<float>(f)));
    CRenderEngine::DrawLine(hDC, RECT{x, T, x, B}, 1, mLineColor, PS_SOLID);
  }

  POINT pts[kCurvePoints];
  {
    // Measured spectra may be noisy or zig-zag: their strokes are rasterised at a cost
    // that follows the pixels they cover, not their crossings.
    RECT area{};
    IntersectRect(&area, mPlot, m_rcPaint);
    CStrokeBatch strokes(hDC, area);
    // Each of the 120 segments between 121 points takes three Bezier points, plus one start point:
    // 361.
    PointF bez[3 * (kSpectrumPoints - 1) + 1];
    for (int i = 0; i < mSpecCount; ++i) {
      if (!mSpecVisible[i]) continue;
      int n = spectrumPixels(i, pts);
      int m = curves::CardinalToBezier(pts, n, kTension, bez);
      strokes.Beziers(bez, m, mColors[8 + i], kPenWidth);
    }
  }
  AcPixelMap map(*this);
  for (int i = 0; i < mEqCount; ++i) {
    if (!mEqVisible[i]) continue;
    int n = curves::SmoothedPoints(mEqX[i], mEqY[i], kCurvePoints, 20.0, 20000.0, map, pts);
    // A Bezier path needs 3k + 1 points, so the last entry is left out: 512 points become 511 = 3
    // * 170 + 1.
    CRenderPaths::DrawBeziers(hDC, pts, n - 1, mColors[i], kPenWidth, true);
  }
  return true;
}
