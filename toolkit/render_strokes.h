// Anti-aliased strokes of polylines with round joins and ends, rasterised here from each
// pixel's distance to the line instead of by the painter's path filler. The filler's cost
// grows with how many outline edges cross one pixel row, which a noisy or zig-zag line
// makes large (hundreds of milliseconds for a few curves); here the cost follows the
// pixels a stroke covers, so such a line costs about what a smooth one of the same length
// does. A polyline's coverage is the largest of its segments' (its joins and its own
// crossings are not blended twice, as with one path); polylines are blended in the order
// given. Where the target's painter is scaled or rotated the painter's own stroke is used.
#pragma once

#include <memory>

#include "toolkit/render_paths.h"

namespace DuiLib {

class CStrokeBatch {
 public:
  // Strokes land inside `area` (window coordinates) and within the target's clip.
  CStrokeBatch(HDC target, const RECT& area);
  ~CStrokeBatch();  // draws what was stroked onto the target
  CStrokeBatch(const CStrokeBatch&) = delete;
  CStrokeBatch& operator=(const CStrokeBatch&) = delete;

  // One polyline of n points; a width below 1 draws a 1-pixel line.
  void Polyline(const PointF* pts, int n, DWORD color, float width);
  // Cubic Bezier segments (pts[0], then three points per segment; count 3k+1, k >= 1)
  // flattened to within a quarter of a pixel, as one polyline. False when rejected.
  bool Beziers(const PointF* pts, int count, DWORD color, float width);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace DuiLib
