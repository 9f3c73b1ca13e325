/*
 * Keeps painted pixels in an offscreen premultiplied image so they can be copied to a target
 * later. Begin, BeginFrom and BeginPart each close any open drawing, prepare the image and hand
 * out a context that takes window coordinates. End must follow before Blit, since an open layer
 * counts as empty. BeginPart also needs this layer to hold an image already, and a base of the
 * same area.
 */
#include "toolkit/render_layer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace DuiLib {

struct CRenderLayer::Impl {
  QImage image;
  RECT rc{};
  // Non-null exactly while drawing is open. Declared after image so that it is destroyed first.
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<UIRenderContext> ctx;
};

CRenderLayer::CRenderLayer() : d_(std::make_unique<Impl>()) {}
CRenderLayer::~CRenderLayer() { End(); }

bool CRenderLayer::Usable(HDC target) {
  if (!target || !target->Painter()) return false;
  const QTransform t = target->Painter()->deviceTransform();
  // A fractional shift such as 10.5 differs from its integer cast and is refused, since a copy
  // would no longer match pixel for pixel.
  return t.type() <= QTransform::TxTranslate && t.dx() == static_cast<int>(t.dx()) && t.dy() == static_cast<int>(t.dy());
}

HDC CRenderLayer::Begin(HDC target, const RECT& rc) {
  End();
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0 || !Usable(target)) return nullptr;
  // An image of the same size is reused, so the fill below is what removes the old pixels.
  if (d_->image.width() != w || d_->image.height() != h) d_->image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  d_->image.fill(Qt::transparent);
  d_->rc = rc;
  d_->painter = std::make_unique<QPainter>(&d_->image);
  d_->painter->setRenderHints(target->Painter()->renderHints());
  d_->painter->translate(-rc.left, -rc.top);
  d_->ctx = std::make_unique<UIRenderContext>(d_->painter.get());
  return d_->ctx.get();
}

HDC CRenderLayer::BeginFrom(HDC target, const CRenderLayer& base) {
  End();
  if (base.IsEmpty() || !Usable(target)) return nullptr;
  d_->image = base.d_->image.copy();
  d_->rc = base.d_->rc;
  d_->painter = std::make_unique<QPainter>(&d_->image);
  d_->painter->setRenderHints(target->Painter()->renderHints());
  d_->painter->translate(-d_->rc.left, -d_->rc.top);
  d_->ctx = std::make_unique<UIRenderContext>(d_->painter.get());
  return d_->ctx.get();
}

HDC CRenderLayer::BeginPart(HDC target, const CRenderLayer& base, const RECT& part) {
  End();
  if (IsEmpty() || base.IsEmpty() || !Usable(target) || !(d_->rc == base.d_->rc) ||
      d_->image.size() != base.d_->image.size() || d_->image.format() != base.d_->image.format() ||
      d_->image.depth() != 32)
    return nullptr;
  const RECT& rc = d_->rc;
  // With rc at (100, 50), a part starting at (120, 60) begins at pixel (20, 10); the intersection
  // keeps the row copy inside the image.
  const QRect local =
      QRect(part.left - rc.left, part.top - rc.top, part.right - part.left, part.bottom - part.top) & d_->image.rect();
  if (local.isEmpty()) return nullptr;
  // Both images have one format and size: the part is copied row by row.
  const int bytes = local.width() * 4;
  // QRect's bottom is the last row itself, hence <=.
  for (int y = local.top(); y <= local.bottom(); ++y)
    std::memcpy(d_->image.scanLine(y) + local.left() * 4, base.d_->image.constScanLine(y) + local.left() * 4,
                static_cast<size_t>(bytes));
  d_->painter = std::make_unique<QPainter>(&d_->image);
  d_->painter->setRenderHints(target->Painter()->renderHints());
  d_->painter->translate(-rc.left, -rc.top);
  d_->painter->setClipRect(local.translated(rc.left, rc.top));
  d_->ctx = std::make_unique<UIRenderContext>(d_->painter.get());
  return d_->ctx.get();
}

void CRenderLayer::End() {
  // The context points to the painter and the painter to the image, so they go in that order;
  // calling End again does nothing.
  d_->ctx.reset();
  if (d_->painter) d_->painter->end();
  d_->painter.reset();
}

void CRenderLayer::Blit(HDC target, const RECT& clip) const {
  if (!target || IsEmpty()) return;
  const RECT& rc = d_->rc;
  const int l = std::max(clip.left, rc.left), t = std::max(clip.top, rc.top);
  const int r = std::min(clip.right, rc.right), b = std::min(clip.bottom, rc.bottom);
  if (r <= l || b <= t) return;
  QPainter* p = target->Painter();
  p->save();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->drawImage(QPoint(l, t), d_->image, QRect(l - rc.left, t - rc.top, r - l, b - t));
  p->restore();
}

bool CRenderLayer::IsEmpty() const { return d_->image.isNull() || d_->painter != nullptr; }

void CRenderLayer::Clear() {
  // The painter must be gone before its image is replaced.
  End();
  d_->image = QImage();
}

}  // namespace DuiLib
