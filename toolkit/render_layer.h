// A layer: an offscreen copy of part of a control's paint, kept between paints so that
// what did not change (a grid, curves a drag leaves alone) is copied instead of drawn
// again. It is drawn with the same render functions at the same coordinates as the
// window, so copying it gives the same pixels as drawing directly.
#pragma once

#include <memory>

#include "toolkit/render.h"

namespace DuiLib {

class CRenderLayer {
 public:
  CRenderLayer();
  ~CRenderLayer();
  CRenderLayer(const CRenderLayer&) = delete;
  CRenderLayer& operator=(const CRenderLayer&) = delete;

  // Whether the target can take layers: its painter draws at whole-pixel positions (no
  // scaling or rotation).
  static bool Usable(HDC target);
  // Starts drawing the layer over rc (window coordinates), from nothing (transparent) or
  // from another layer's pixels. The returned context draws at window coordinates; it is
  // valid until End.
  HDC Begin(HDC target, const RECT& rc);
  HDC BeginFrom(HDC target, const CRenderLayer& base);
  // Starts drawing part of the layer again: the pixels of `part` become the base layer's,
  // and the returned context draws only inside `part`. Null unless both layers hold the
  // same area.
  HDC BeginPart(HDC target, const CRenderLayer& base, const RECT& part);
  void End();
  // Copies the layer's pixels that lie inside `clip` onto the target.
  void Blit(HDC target, const RECT& clip) const;
  bool IsEmpty() const;
  void Clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace DuiLib
