// The auto-calibration curve view ("CurveAc"): display only. Over a grid from 20 Hz to
// 20 kHz and +20 dB to -20 dB it draws up to eight measured spectra (121 points each, as
// cardinal splines) and over them up to eight equaliser correction curves (512 points,
// smoothed Bezier paths), one colour per channel. Every paint re-reads the control's
// position. A "curvecolor" list (as the main curve's) gives the channels' hues: the
// correction curves take them, the spectra take them fainter.
#pragma once

#include <cstdint>

#include "eqgraph/curve_support.h"
#include "toolkit/control.h"

class UIEqualizerAc : public DuiLib::CControlUI {
 public:
  static constexpr int kMaxCurves = 8;
  static constexpr int kCurvePoints = 512;
  static constexpr int kSpectrumPoints = 121;

  UIEqualizerAc();
  ~UIEqualizerAc() override;
  static DuiLib::CControlUI* CreateInstance();

  DuiLib::LPCTSTR GetClass() const override;
  void* GetInterface(DuiLib::DuiStr name) override;
  UINT GetControlFlags() const override;
  void SetText(DuiLib::DuiStr text) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::DuiStr name, DuiLib::DuiStr value) override;
  SIZE EstimateSize(SIZE szAvailable) override;
  bool DoPaint(DuiLib::HDC hDC, const RECT& rcPaint, DuiLib::CControlUI* pStopControl) override;
  virtual bool GetAutoCalcWidth() const { return mText.autoCalcWidth; }
  virtual void SetAutoCalcWidth(bool b) { mText.autoCalcWidth = b; }

  // Up to 8 correction curves, curve i at x[512 i ..]; visible[i] read for i < count.
  // count <= 0 changes nothing; other curves are cleared. Repaints.
  void setEqCurves(const double* x, const double* y, int count, int unused, const unsigned char* visible);
  // The same for spectra of 121 points.
  void setSpectrumCurves(const double* x, const double* y, int count, int unused, const unsigned char* visible);

  // Scales of the current plot (the control's position).
  float xFromFreq(float f) const;
  float yFromGain(float g) const;
  RECT plotRect() const { return mPlot; }
  float zeroLine() const { return mZeroLine; }
  void RefreshPlot();

  int eqCurveCount() const { return mEqCount; }
  int spectrumCount() const { return mSpecCount; }
  bool eqVisible(int i) const { return mEqVisible[i] != 0; }
  bool spectrumVisible(int i) const { return mSpecVisible[i] != 0; }
  const double* eqX(int i) const { return mEqX[i]; }
  const double* spectrumX(int i) const { return mSpecX[i]; }
  const double* spectrumY(int i) const { return mSpecY[i]; }
  DWORD color(int i) const { return mColors[i]; }
  // The pixel points of spectrum i as drawn (before the spline), held within a few pixels
  // above and below the plot; returns the count.
  int spectrumPixels(int i, POINT* out) const;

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
  SIZE MeasureText(DuiLib::DuiStr text) const;

 private:
  curves::CurveTextStyle mText;
  DWORD mLineColor = 0xff444444;
  float mZeroLine = 0.0f;
  RECT mPlot{};
  std::int32_t mPlotW = 0;
  std::int32_t mPlotH = 0;
  DWORD mColors[16];
  double mEqX[kMaxCurves][kCurvePoints] = {};
  double mEqY[kMaxCurves][kCurvePoints] = {};
  unsigned char mEqVisible[kMaxCurves] = {};
  std::int32_t mEqCount = 0;
  double mSpecX[kMaxCurves][kSpectrumPoints] = {};
  double mSpecY[kMaxCurves][kSpectrumPoints] = {};
  unsigned char mSpecVisible[kMaxCurves] = {};
  std::int32_t mSpecCount = 0;
  std::int32_t mGainMax = 20;
  std::int32_t mGainMin = -20;
};
