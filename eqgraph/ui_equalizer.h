// The equaliser curve control ("Curve"): the 31 band points of the current output over
// 20 Hz .. 20 kHz and +12 .. -18 dB, the crossover handles "H" and "L", the selected
// band's Q handles and up to eight response curves. Dragging edits the control's own copy
// of the values and raises "equalizer_eq", "equalizer_hp" or "equalizer_lp"; the receiver
// reads the new values from the public members below and pushes the new state back with
// setEqData, setCurEqHpLp and setResponseCurves.
//
// Sizes are in percent of the paint manager's DPI scale S: "n % of S" is S * n / 100,
// truncated.
#pragma once

#include <cstdint>
#include <vector>

#include "eqgraph/curve_support.h"
#include "eqgraph/eq_band.h"
#include "toolkit/control.h"
#include "toolkit/render_layer.h"
#include "toolkit/render_paths.h"

class UIEqualizer : public DuiLib::CControlUI {
 public:
  static constexpr int kMaxBands = 31;
  static constexpr int kMaxCurves = 8;
  static constexpr int kCurvePoints = 512;
  static constexpr int kMaxCurveColors = 12;
  static constexpr int kMinFreq = 20;
  static constexpr int kMaxFreq = 20000;
  static constexpr float kMinQ = 0.5f;
  static constexpr float kMaxQ = 9.0f;

  enum CaptureState { IDLE = 0, INDEX_CAPTURED = 1, FACTOR_CAPTURED = 2, HP_CAPTURED = 3, LP_CAPTURED = 4 };

  UIEqualizer();
  ~UIEqualizer() override;
  // Creates a control for a builder callback.
  static DuiLib::CControlUI* CreateInstance();

  DuiLib::LPCTSTR GetClass() const override;
  void* GetInterface(DuiLib::DuiStr name) override;
  UINT GetControlFlags() const override;
  void SetText(DuiLib::DuiStr text) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::DuiStr name, DuiLib::DuiStr value) override;
  SIZE EstimateSize(SIZE szAvailable) override;
  bool DoPaint(DuiLib::HDC hDC, const RECT& rcPaint, DuiLib::CControlUI* pStopControl) override;
  void Invalidate() override;
  virtual bool GetAutoCalcWidth() const { return mText.autoCalcWidth; }
  virtual void SetAutoCalcWidth(bool b) { mText.autoCalcWidth = b; }

  // ---- setters used by the equaliser manager ----
  // Copies up to 31 bands; `selected` outside them selects none. Lays out, no repaint.
  void setEqData(const EqBand* bands, int count, int selected);
  // A frequency within 20 .. 20000 shows its handle, anything else hides it (-1).
  void setCurEqHpLp(int hpFreq, int lpFreq);
  // Up to 8 curves of 512 points, curve i at x[512 i ..] and y[512 i ..]; visible[i] is
  // read for i < count only. `current` outside the curves means no current curve.
  // count <= 0 changes nothing. Repaints what changed since the last paint or report:
  // the curves' changed stretches and the marks that moved or changed.
  void setResponseCurves(const double* x, const double* y, int count, int current, const std::int32_t* visible,
                         int unused);
  // Parametric mode: band points move in both directions and the selected band has Q
  // handles. No layout, no repaint.
  void setDragAllDirection(bool parametric) { mDragAllDirection = parametric; }

  // ---- scales (plot rectangle of the last full layout) ----
  int xFromFreq(float f) const;
  int freqFromX(int x) const;
  int yFromGain(float g) const;
  float gainFromY(int y) const;
  float qFromX(int x) const;      // Q for a handle at x, from the selected band's point
  int qHandleOffset(float q) const;
  POINT clampToPlot(POINT p) const;

  // ---- geometry ----
  RECT bandRect(POINT pt) const;
  RECT valueTextRect(POINT pt) const;
  void qHandleRects(POINT pt, float q, RECT out[2]) const;
  RECT crossoverRect(int freq, bool lowPass) const;
  void updateLayout();
  void updateSelectionLayout();

  // ---- state, for the receiver and for tests ----
  RECT plotRect() const { return mPlot; }
  float zeroLine() const { return mZeroLine; }
  bool layoutValid() const { return mLayoutValid; }
  int bandCount() const { return mBandCount; }
  POINT bandPoint(int i) const { return mBandPoints[i]; }
  RECT bandRectOf(int i) const { return mBandRects[i]; }
  const DuiLib::CDuiString& bandLabel(int i) const { return mBandLabels[i]; }
  const DuiLib::CDuiString& valueText() const { return mValueText; }
  RECT valueTextRectOf() const { return mValueRect; }
  // Where the last paint drew band i's number (beside its point, off the current curve
  // and apart from the other numbers), the selected band's readout with its backing, and
  // the all-bypass text.
  RECT bandLabelRectOf(int i) const { return mLabelRects[i]; }
  RECT valueBoxOf() const { return mValueBox; }
  RECT bypassTextRectOf() const { return mShown.grid.bypassRect; }
  RECT qHandleRectOf(int i) const { return mQRects[i]; }
  RECT hpRect() const { return mHpRect; }
  RECT lpRect() const { return mLpRect; }
  int captureState() const { return mCaptureState; }
  bool allBypass() const { return mAllBypass; }
  bool dragAllDirection() const { return mDragAllDirection; }
  int curveCount() const { return mCurveCount; }
  int currentCurve() const { return mCurrentCurve; }
  bool curveVisible(int i) const { return mCurveVisible[i] != 0; }
  const double* curveX(int i) const { return mCurveX[i]; }
  const double* curveY(int i) const { return mCurveY[i]; }
  int curveColorCount() const { return mCurveColorCount; }
  DWORD curveColor(int i) const { return mCurveColors[i]; }
  // The colour and pen width a curve is drawn with (0 colour: not drawn as "other").
  DWORD curvePenColor(int i) const;
  float curvePenWidth(int i) const;
  DuiLib::UiCursor lastCursor() const { return mLastCursor; }

  // ---- label-like accessors ----
  DWORD GetTextColor() const { return mText.textColor; }
  void SetTextColor(DWORD c) { mText.textColor = c; Invalidate(); }
  DWORD GetDisabledTextColor() const { return mText.disabledTextColor; }
  void SetDisabledTextColor(DWORD c) { mText.disabledTextColor = c; Invalidate(); }
  int GetFont() const { return mText.font; }
  void SetFont(int index) { mText.font = index; Invalidate(); }
  RECT GetTextPadding() const { return mText.textPadding; }
  void SetTextPadding(RECT rc) { mText.textPadding = rc; Invalidate(); }
  UINT GetTextStyle() const { return mText.textStyle; }
  void SetTextStyle(UINT style) { mText.textStyle = style; Invalidate(); }
  int GetBypassFont() const { return mBypassFont; }
  const DuiLib::CDuiString& GetCurveLogo() const { return mCurveLogo; }
  void SetCurveLogo(DuiLib::DuiStr logo) { mCurveLogo = DuiLib::CDuiString(logo); }
  // Layers (on by default) keep the background with its grid, and the curves other than
  // the current one, between paints; they are drawn again only when what they show
  // changes. Off, every paint draws everything. Both give the same pixels.
  void setLayerCache(bool on);

  // Width and height of a text in the control's font and style (from a 20 x 20 box).
  SIZE MeasureText(DuiLib::DuiStr text) const;

  // ---- values the receiver reads after a notification ----
  EqBand mBands[kMaxBands];
  std::int32_t mHpFreq = -1;
  std::int32_t mLpFreq = -1;
  std::int32_t mCaptureState = IDLE;
  std::int32_t mCurrentControlIndex = -1;
  bool mDragAllDirection = false;

 private:
  int Scale() const;
  int Pct(int n) const { return Scale() * n / 100; }
  bool HasSelection() const { return mCurrentControlIndex >= 0 && mCurrentControlIndex < mBandCount; }
  bool PlotHasSize() const { return mPlotW > 0 && mPlotH > 0; }
  void RefreshPlot();
  void LayoutSelection();
  void LayoutCrossovers();
  void SetCursorShape(DuiLib::UiCursor c);
  void Notify(DuiLib::DuiStr type);
  void SetUserIndex(int i);
  int BandAt(POINT p) const;
  bool InQHandle(POINT p) const;
  void OnButtonDown(POINT p);
  void OnMouseMove(POINT p);
  void OnButtonUp(POINT p);
  // Painting steps.
  void PaintGrid(DuiLib::HDC hDC, int w);
  void PaintOtherCurves(DuiLib::HDC hDC);
  void PaintCurrentCurve(DuiLib::HDC hDC);
  void PaintLayered(DuiLib::HDC hDC, int w);
  void PaintMarks(DuiLib::HDC hDC, int w);
  // Places the band numbers and the readout's box for the current curve's points.
  void PlaceMarks(const POINT* curve, int n);
  // Where the all-bypass text stands: below the 0 dB line while the current curve is
  // flat, above it once the crossovers have shaped the curve (they only cut).
  RECT bypassTextRect() const;
  // Lays out as a paint does before it draws.
  void LayOutForPaint();
  // Marks dirty only what differs from what was last painted or marked dirty.
  void InvalidateChanged();
  // How far beyond its points any curve's stroke reaches.
  int strokeReach() const;

  curves::CurveTextStyle mText;
  // Where the button went down, and whether the pointer has moved since: a release at
  // the press point without a move in between is a click, which keeps the values.
  POINT mPressPoint{};
  bool mMovedSincePress = false;
  DWORD mLineColor = 0xff444444;
  float mZeroLine = 0.0f;
  std::int32_t mCurrentCurve = 0;
  RECT mPlot{};
  double mCurveX[kMaxCurves][kCurvePoints] = {};
  double mCurveY[kMaxCurves][kCurvePoints] = {};
  unsigned char mCurveVisible[kMaxCurves] = {};
  unsigned mCurveRevision[kMaxCurves] = {};  // counts the changes of each curve's values
  std::int32_t mCurveCount = 0;
  std::int32_t mGainMax = 12;
  std::int32_t mGainMin = -18;
  std::int32_t mPlotW = 0;
  std::int32_t mPlotH = 0;
  int mBypassFont = -1;
  int mCurveColorCount = 0;
  DWORD mCurveColors[kMaxCurveColors] = {};
  // Colours of this skin beyond the fixed ones: 0 keeps the fixed rule.
  DWORD mCurrentCurveColor = 0;
  DWORD mSelectColor = 0xffff0000;
  bool mLayoutValid = false;
  std::int32_t mBandCount = 0;
  POINT mBandPoints[kMaxBands] = {};
  RECT mBandRects[kMaxBands] = {};
  DuiLib::CDuiString mBandLabels[kMaxBands];

  // What the layers show, to tell when they must be drawn again.
  struct GridKey {
    RECT plot{};
    float zeroLine = 0.0f;
    int scale = 0;
    DWORD back = 0, line = 0;
    DuiLib::CDuiString logo, bypassText;
    bool allBypass = false;
    int bypassFont = -1;
    UINT textStyle = 0;
    RECT bypassRect{};
    bool operator==(const GridKey&) const = default;
  };
  struct CurveKey {
    int count = -1, current = -1;
    unsigned char visible[kMaxCurves] = {};
    DWORD colors[kMaxCurves] = {};
    float widths[kMaxCurves] = {};
    bool operator==(const CurveKey&) const = default;
  };
  bool mLayerCache = true;
  DuiLib::CRenderLayer mGridLayer;   // background and grid
  DuiLib::CRenderLayer mCurveLayer;  // the grid layer with the other curves on it
  DuiLib::CStrokeCache mOtherStrokes[kMaxCurves];  // each other curve's stroke, kept
  GridKey mGridKey;
  CurveKey mCurveKey;
  // The other curves' points as the curve layer shows them (count 0: not drawn).
  POINT mLayerPts[kMaxCurves][kCurvePoints] = {};
  int mLayerCount[kMaxCurves] = {};
  // What the control shows: each curve's points as drawn (the current one unsmoothed, a
  // hidden other one with no points) and the marks, beside what decides the rest of the
  // picture. A change that keeps the rest repaints only the changed curves' stretches and
  // the changed marks.
  struct Mark {
    RECT rc{};
    DuiLib::CDuiString text;
    DWORD color = 0;
    bool operator==(const Mark&) const = default;
  };
  struct Shown {
    bool known = false;
    RECT item{};
    GridKey grid;
    CurveKey curves;
    DWORD currentColor = 0;
    float currentWidth = 0.0f;
    int font = -1;
    UINT textStyle = 0;
    int count[kMaxCurves] = {};
    unsigned revision[kMaxCurves] = {};  // of the curve's values the points come from
    POINT pts[kMaxCurves][kCurvePoints] = {};
    std::vector<Mark> marks;
  };
  // Takes what the control shows now; points of curves whose values, scale and form are
  // those of `prev` are copied from it.
  void TakeShown(Shown& s, const Shown& prev);
  static std::vector<RECT> Changes(const Shown& before, const Shown& now, int reach, bool& all);
  Shown mShown;  // as last painted, or as last marked dirty
  Shown mNow;
  RECT mValueRect{};
  RECT mValueBox{};
  RECT mLabelRects[kMaxBands] = {};
  DuiLib::CDuiString mValueText;
  RECT mQRects[2] = {};
  DuiLib::CDuiString mCurveLogo;
  RECT mHpRect{};
  RECT mLpRect{};
  bool mAllBypass = false;
  DuiLib::UiCursor mLastCursor = DuiLib::UiCursor::Arrow;
};
