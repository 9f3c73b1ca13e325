#include "toolkit/render_paths.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/render_layer.h"

namespace DuiLib {

CRenderClip::CRenderClip(HDC hDC, const RECT& rc) : hDC_(hDC) {
  if (!hDC_) return;
  hDC_->Painter()->save();
  hDC_->Painter()->setClipRect(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top), Qt::IntersectClip);
}

CRenderClip::~CRenderClip() {
  if (hDC_) hDC_->Painter()->restore();
}

namespace {
template <typename P>
bool StrokeBeziers(HDC hDC, const P* pts, int count, DWORD color, float width, bool antialias) {
  if (!hDC || !pts || count < 4 || (count - 1) % 3 != 0) return false;
  QPainterPath path(QPointF(pts[0].x, pts[0].y));
  for (int i = 1; i + 2 < count; i += 3)
    path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y), QPointF(pts[i + 2].x, pts[i + 2].y));
  QPainter* p = hDC->Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, antialias);
  QPen pen(QColor(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>(color & 0xFF), static_cast<int>((color >> 24) & 0xFF)));
  pen.setWidthF(width);
  // Round ends; bevel joins cost least for the many short segments of a curve.
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::BevelJoin);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  p->drawPath(path);
  p->restore();
  return true;
}
}  // namespace

bool CRenderPaths::DrawBeziers(HDC hDC, const PointF* pts, int count, DWORD color, float width, bool antialias) {
  return StrokeBeziers(hDC, pts, count, color, width, antialias);
}

bool CRenderPaths::DrawBeziers(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias) {
  return StrokeBeziers(hDC, pts, count, color, width, antialias);
}

int CRenderPaths::Reach(float width) { return static_cast<int>(std::ceil(std::max(1.0f, width))) + 2; }

namespace {
// The painter's filler slows down far faster than the outline grows (a whole curve of
// some hundred segments costs tens of times what ten pieces of it do), so a stroke is
// drawn in vertical slabs of this width, each clipped to its slab and given only the
// segments that reach it.
constexpr int kSlabWidth = 128;

void StrokeWithin(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias, const RECT& area) {
  // A segment left out lies, with everything its pen reaches, in the half-plane left (or
  // right) of the area; so do the end of the shortened stroke and the join it replaces.
  // The outline left out then winds around no pixel of the area, and the area's pixels
  // come out as the whole stroke gives them.
  const int reach = CRenderPaths::Reach(width);
  const int segments = (count - 1) / 3;
  auto outside = [&](int k) {
    bool left = true, right = true;
    for (int i = 3 * k; i <= 3 * k + 3; ++i) {
      left = left && pts[i].x + reach < area.left;
      right = right && pts[i].x - reach >= area.right;
    }
    return left || right;
  };
  int first = 0, last = segments - 1;
  while (first <= last && outside(first)) ++first;
  while (last >= first && outside(last)) --last;
  if (first > last) return;  // nothing of the stroke reaches the area
  QPainter* p = hDC->Painter();
  p->save();
  p->setClipRect(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top), Qt::IntersectClip);
  StrokeBeziers(hDC, pts + 3 * first, 3 * (last - first + 1) + 1, color, width, antialias);
  p->restore();
}
}  // namespace

bool CRenderPaths::DrawBeziersWithin(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias,
                                     const RECT& area) {
  if (!hDC || !pts || count < 4 || (count - 1) % 3 != 0) return false;
  for (LONG x = area.left; x < area.right; x += kSlabWidth)
    StrokeWithin(hDC, pts, count, color, width, antialias,
                 RECT{x, area.top, std::min<LONG>(x + kSlabWidth, area.right), area.bottom});
  return true;
}

struct CStrokeCache::Impl {
  std::vector<POINT> pts;
  DWORD color = 0;
  float width = -1.0f;
  bool antialias = false;
  QImage image;  // the stroke's part inside `target`, premultiplied, its top left at `origin`
  QPoint origin;
  QRect target;  // the target's area when the image was made
};

CStrokeCache::CStrokeCache() : d_(std::make_unique<Impl>()) {}
CStrokeCache::~CStrokeCache() = default;

void CStrokeCache::Clear() {
  d_->pts.clear();
  d_->image = QImage();
  d_->width = -1.0f;
}

bool CStrokeCache::DrawBeziers(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias) {
  if (!hDC || !pts || count < 4 || (count - 1) % 3 != 0) return false;
  QPainter* p = hDC->Painter();
  if ((color >> 24) != 0xFF || !CRenderEngine::CachingEnabled() || !CRenderLayer::Usable(hDC) ||
      p->opacity() != 1.0 || p->compositionMode() != QPainter::CompositionMode_SourceOver) {
    Clear();
    return CRenderPaths::DrawBeziers(hDC, pts, count, color, width, antialias);
  }
  Impl& d = *d_;
  // Only what the target can show is kept: a curve diving far beyond it (a steep filter's
  // floor) would otherwise ask for an image of any size.
  const QRect target =
      p->deviceTransform().inverted().mapRect(QRect(0, 0, p->device()->width(), p->device()->height()));
  const bool same = !d.image.isNull() && d.target == target && d.color == color && d.width == width &&
                    d.antialias == antialias && d.pts.size() == static_cast<size_t>(count) &&
                    std::equal(pts, pts + count, d.pts.begin(),
                               [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; });
  if (!same) {
    // A cubic lies inside the hull of its points; the pen, its round ends and the
    // anti-aliased edge reach at most the width plus two pixels beyond.
    LONG l = std::numeric_limits<LONG>::max(), t = l, r = std::numeric_limits<LONG>::min(), b = r;
    for (int i = 0; i < count; ++i) {
      l = std::min(l, pts[i].x), r = std::max(r, pts[i].x);
      t = std::min(t, pts[i].y), b = std::max(b, pts[i].y);
    }
    const int margin = CRenderPaths::Reach(width);
    const QRect box = QRect(QPoint(l - margin, t - margin), QPoint(r + margin, b + margin)) & target;
    if (box.isEmpty()) {
      Clear();
      return true;
    }
    if (d.image.size() != box.size()) d.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    d.image.fill(Qt::transparent);
    d.origin = box.topLeft();
    QPainter q(&d.image);
    q.setRenderHints(p->renderHints());
    q.translate(-box.left(), -box.top());
    UIRenderContext ctx(&q);
    CRenderPaths::DrawBeziersWithin(&ctx, pts, count, color, width, antialias,
                                    RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1});
    q.end();
    d.pts.assign(pts, pts + count);
    d.target = target;
    d.color = color;
    d.width = width;
    d.antialias = antialias;
  }
  // Only the part inside the clip is handed over: the painter's clipped image path costs
  // what the whole image has rows and spans, however little of it shows.
  QRect part(d.origin, d.image.size());
  if (p->hasClipping()) part &= p->clipBoundingRect().toAlignedRect();
  if (!part.isEmpty()) p->drawImage(part.topLeft(), d.image, part.translated(-d.origin));
  return true;
}

}  // namespace DuiLib
