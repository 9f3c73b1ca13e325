// Anti-aliased Bezier paths for curves that are redrawn on every edit (through pixel or
// sub-pixel points), and a clip guard for custom controls.
#pragma once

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
};

}  // namespace DuiLib
