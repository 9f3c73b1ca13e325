// Anti-aliased Bezier paths for curves that are redrawn on every edit (through pixel or
// sub-pixel points), and a clip guard for custom controls.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/render.h"

namespace DuiLib {

struct PointF {
  float x = 0.0f, y = 0.0f;
};

// Narrows the paint context's clip to a rectangle for its lifetime (the painter's state is
// saved and restored), so a control can confine everything it draws to itself.
class CRenderClip {
 public:
  CRenderClip(HDC hDC, const RECT& rc);
  ~CRenderClip();
  CRenderClip(const CRenderClip&) = delete;
  CRenderClip& operator=(const CRenderClip&) = delete;

 private:
  HDC hDC_;
};

class CRenderPaths {
 public:
  // Cubic Bezier segments through pts: pts[0], then three points per segment (count must
  // be 3k+1, k >= 1); false when rejected. A width of 0 draws the thinnest line.
  static bool DrawBeziers(HDC hDC, const PointF* pts, int count, DWORD color, float width, bool antialias);
  static bool DrawBeziers(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias);
  // The same stroke, drawn only inside `area`: the pixels there are those of the whole
  // stroke, the rest are left alone. It is drawn slab by slab across the area, each slab
  // with only the segments that reach it, so a long curve costs what its part in the area
  // costs, and much less than one stroke of it all.
  static bool DrawBeziersWithin(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias,
                                const RECT& area);
  // The pixels a stroke's pen, its round ends and its anti-aliased edge can reach beyond
  // the points' hull.
  static int Reach(float width);
};

// One curve's stroke kept between paints: drawn as CRenderPaths::DrawBeziers draws it, but
// onto a transparent image of the stroke's extent, which is then composed onto the target.
// An opaque colour on a transparent image leaves, per pixel, the colour weighted by the
// pen's coverage; composing that gives exactly the pixels of drawing directly. The image
// is stroked as DrawBeziersWithin strokes. A call with
// the same points, colour and width copies the image instead of stroking again. A
// see-through colour, a scaled or faded target or the caches switched off draw directly.
class CStrokeCache {
 public:
  CStrokeCache();
  ~CStrokeCache();
  CStrokeCache(const CStrokeCache&) = delete;
  CStrokeCache& operator=(const CStrokeCache&) = delete;

  bool DrawBeziers(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias);
  void Clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace DuiLib
