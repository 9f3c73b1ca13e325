// Pieces both curve controls share: the label-like members and their attributes, safe
// float-to-pixel conversions, and the point lists that become the drawn curves.
#pragma once

#include <cmath>
#include <cstdint>

#include "toolkit/render_paths.h"
#include "toolkit/uidefs.h"

namespace curves {

using DuiLib::DuiStr;

// Truncation toward zero that never sees a value an int cannot hold: NaN gives 0, and
// values beyond +-1e8 (far outside any screen) are clamped first.
inline int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v > 1e8) v = 1e8;
  if (v < -1e8) v = -1e8;
  return static_cast<int>(v);
}
// Nearest integer, halves away from zero, with the same guard.
inline int RoundToInt(double v) { return TruncToInt(std::round(v)); }
inline float RoundF(float v) { return std::round(v); }

// One axis of a box of size F centred on v, kept within [lo, hi]: h is half of F.
inline void Span(int v, int lo, int hi, int h, int F, LONG& a, LONG& b) {
  if (v < lo + h) {
    a = lo;
    b = lo + F;
  } else if (v > hi - h) {
    a = hi - F;
    b = hi;
  } else {
    a = v - h;
    b = v + h;
  }
}

// Label-like members of a curve control: only the font and the text style affect its
// painting; the colours and the padding serve the accessors.
struct CurveTextStyle {
  explicit CurveTextStyle(UINT style) : textStyle(style) {}
  DWORD disabledTextColor = 0;
  int font = -1;
  UINT textStyle;
  RECT textPadding{};
  bool autoCalcWidth = false;
  DWORD textColor = 0xff444444;

  enum class Result { NotMine, Stored, StoredRepaint };
  // `name` in lower case. Handles "align", "valign", "endellipsis", "wordbreak",
  // "noprefix", "font", "textcolor", "disabledtextcolor", "textpadding", "autocalcwidth".
  Result Apply(DuiStr name, DuiStr value);
};

// A "curvecolor" value: hexadecimal ARGB colours, the first optionally preceded by "#",
// the others separated by " #". The value is cut at every " #" (empty parts included);
// part i gives colour i (0 for an empty or non-hexadecimal part). At most `most` are
// stored; returns the number of parts stored.
int ParseCurveColors(DuiStr value, DWORD* out, int most);

// A curve's point lists. Points come from the highest frequency to the lowest; a point is
// used when lo <= x <= hi, x != 0 and both values are finite. The scale callbacks map a
// frequency and a level to pixels.
struct PixelMap {
  virtual ~PixelMap() = default;
  virtual float X(double freq) const = 0;
  virtual float Y(double level) const = 0;
  float left = 0.0f;  // the plot's left edge, for the smoothed form
};

// (nint(X), nint(Y)) per used point. Returns the count written (at most n).
int RawPoints(const double* x, const double* y, int n, double lo, double hi, const PixelMap& map, POINT* out);
// Each used point averaged with the running point (start (20000, 20000)); points left of
// the plot keep the running point. Returns the count written.
int SmoothedPoints(const double* x, const double* y, int n, double lo, double hi, const PixelMap& map, POINT* out);

// Turns a cardinal spline through n points into 3(n-1)+1 Bezier points (end tangents
// from the repeated end points). Returns the count written; n < 2 writes nothing.
int CardinalToBezier(const POINT* pts, int n, float tension, DuiLib::PointF* out);

}  // namespace curves
