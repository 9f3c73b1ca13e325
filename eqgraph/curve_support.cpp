/*
 * Turns attribute text into text-style bits and colours, and curve samples into pixel points ready
 * for drawing. RawPoints and SmoothedPoints share one filter and walk the samples from last to
 * first, so ascending frequencies come out right to left. Either list can go to CardinalToBezier,
 * which expands it into Bezier segments. Output goes to arrays the caller owns and sizes; the
 * return value is the count written.
 */
#include "eqgraph/curve_support.h"

namespace curves {

using namespace DuiLib;

CurveTextStyle::Result CurveTextStyle::Apply(DuiStr name, DuiStr value) {
  // Substring match: a value with none of the known words leaves the style bits unchanged but is
  // still reported as Stored.
  auto has = [&](DuiStr w) { return value.find(w) != DuiStr::npos; };
  // Every word is tested, in this order, so a later one wins.
  if (name == u"align") {
    // DT_LEFT is zero, so left alignment can only be expressed by clearing the other two bits.
    if (has(u"left")) textStyle &= ~(DT_CENTER | DT_RIGHT);
    if (has(u"center")) { textStyle &= ~DT_RIGHT; textStyle |= DT_CENTER; }
    if (has(u"right")) { textStyle &= ~DT_CENTER; textStyle |= DT_RIGHT; }
    return Result::Stored;
  }
  if (name == u"valign") {
    // DT_TOP is zero too. DT_SINGLELINE is set because DrawText honours vertical centring and
    // bottom alignment only for single-line text.
    if (has(u"top")) { textStyle &= ~(DT_VCENTER | DT_BOTTOM | DT_WORDBREAK); textStyle |= DT_SINGLELINE; }
    if (has(u"vcenter")) { textStyle &= ~(DT_BOTTOM | DT_WORDBREAK); textStyle |= DT_VCENTER | DT_SINGLELINE; }
    if (has(u"bottom")) { textStyle &= ~(DT_VCENTER | DT_WORDBREAK); textStyle |= DT_BOTTOM | DT_SINGLELINE; }
    return Result::Stored;
  }
  if (name == u"endellipsis") {
    if (attr::IsTrue(value)) textStyle |= DT_END_ELLIPSIS;
    else textStyle &= ~DT_END_ELLIPSIS;
    return Result::Stored;
  }
  if (name == u"wordbreak") {
    if (attr::IsTrue(value)) { textStyle &= ~DT_SINGLELINE; textStyle |= DT_WORDBREAK | DT_EDITCONTROL; }
    else { textStyle &= ~(DT_WORDBREAK | DT_EDITCONTROL); textStyle |= DT_SINGLELINE; }
    return Result::Stored;
  }
  if (name == u"noprefix") {
    if (attr::IsTrue(value)) textStyle |= DT_NOPREFIX;
    else textStyle &= ~DT_NOPREFIX;
    return Result::Stored;
  }
  if (name == u"font") { font = attr::ToInt(value); return Result::StoredRepaint; }
  if (name == u"textcolor") { textColor = attr::ToColor(value); return Result::StoredRepaint; }
  if (name == u"disabledtextcolor") { disabledTextColor = attr::ToColor(value); return Result::StoredRepaint; }
  if (name == u"textpadding") { textPadding = attr::ToRect(value); return Result::StoredRepaint; }
  if (name == u"autocalcwidth") { autoCalcWidth = attr::IsTrue(value); return Result::Stored; }
  return Result::NotMine;
}

namespace {
bool Usable(double fx, double fy, double lo, double hi) {
  // Finite in single precision too: the scales work in float.
  return std::isfinite(static_cast<float>(fx)) && std::isfinite(static_cast<float>(fy)) && fx >= lo && fx <= hi &&
         fx != 0.0;
}
}  // namespace

int RawPoints(const double* x, const double* y, int n, double lo, double hi, const PixelMap& map, POINT* out) {
  int m = 0;
  for (int k = n - 1; k >= 0; --k) {
    if (!Usable(x[k], y[k], lo, hi)) continue;
    float X = map.X(x[k]);
    float Y = map.Y(y[k]);
    // Finite input can still map to a non-finite pixel, so the result is tested again before
    // rounding.
    if (!std::isfinite(X) || !std::isfinite(Y)) continue;
    out[m++] = POINT{RoundToInt(X), RoundToInt(Y)};
  }
  return m;
}

int SmoothedPoints(const double* x, const double* y, int n, double lo, double hi, const PixelMap& map,
                   POINT* out) {
  constexpr float kStart = 20000.0f;
  float px = kStart, py = kStart;
  int m = 0;
  for (int k = n - 1; k >= 0; --k) {
    if (!Usable(x[k], y[k], lo, hi)) continue;
    float X = map.X(x[k]);
    float Y = map.Y(y[k]);
    if (!std::isfinite(X) || !std::isfinite(Y)) continue;
    // A point left of the plot still emits an entry, repeating the running point. With left = 0, X
    // values 100, 90, 80 give 100, 95, 88: the running value stays an unrounded 87.5.
    if (X >= map.left) {
      // kStart marks "no point yet": the first point inside the plot is taken whole, not averaged
      // with 20000.
      if (px == kStart && py == kStart) {
        px = X;
        py = Y;
      } else {
        px = (X + px) * 0.5f;
        py = (Y + py) * 0.5f;
      }
    }
    out[m++] = POINT{RoundToInt(px), RoundToInt(py)};
  }
  return m;
}

int CardinalToBezier(const POINT* pts, int n, float tension, PointF* out) {
  if (n < 2) return 0;
  auto at = [&](int i) {
    // Clamping the index repeats the end points, so the first and last segments need no special
    // case.
    i = i < 0 ? 0 : (i >= n ? n - 1 : i);
    return PointF{static_cast<float>(pts[i].x), static_cast<float>(pts[i].y)};
  };
  const float f = tension / 3.0f;
  int m = 0;
  out[m++] = at(0);
  for (int i = 0; i + 1 < n; ++i) {
    PointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // With tension 0.5 and x = 0, 30, 60, f is 1/6 and the first segment gets controls 5 and 20,
    // then ends at 30.
    out[m++] = PointF{p1.x + f * (p2.x - p0.x), p1.y + f * (p2.y - p0.y)};
    out[m++] = PointF{p2.x - f * (p3.x - p1.x), p2.y - f * (p3.y - p1.y)};
    out[m++] = p2;
  }
  return m;
}

int ParseCurveColors(DuiStr value, DWORD* out, int most) {
  int count = 0;
  size_t pos = 0;
  bool first = true;
  while (true) {
    const size_t sep = value.find(u" #", pos);
    DuiStr part = value.substr(pos, sep == DuiStr::npos ? DuiStr::npos : sep - pos);
    if (!first && !part.empty() && part[0] == u'#') part = DuiStr();  // not hexadecimal
    // Parts past the limit are still scanned but dropped, so out never overruns.
    if (count < most) out[count++] = DuiLib::attr::ToColor(part);
    first = false;
    if (sep == DuiStr::npos) break;
    // Skips the separator, so later parts arrive without their "#". After a trailing separator pos
    // equals the length, which substr accepts, giving one last empty part.
    pos = sep + 2;
  }
  return count;
}

}  // namespace curves
