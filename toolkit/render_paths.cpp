#include "toolkit/render_paths.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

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

}  // namespace DuiLib
