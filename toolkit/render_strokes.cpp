#include "toolkit/render_strokes.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "toolkit/render_layer.h"

namespace DuiLib {

namespace {
// x / 255 rounded, for x up to 255 * 255.
inline std::uint32_t Div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}
// Lines longer than this many widths of the area are drawn in the column form.
constexpr double kExactLengthInWidths = 5.0;
// Floor and ceiling to int for values well inside the int range (points are held there).
inline int FloorInt(float v) {
  const int i = static_cast<int>(v);
  return i - static_cast<int>(static_cast<float>(i) > v);
}
inline int CeilInt(float v) {
  const int i = static_cast<int>(v);
  return i + static_cast<int>(static_cast<float>(i) < v);
}
}  // namespace

struct CStrokeBatch::Impl {
  HDC target = nullptr;
  RECT area{};
  int w = 0, h = 0;
  bool own = false;  // rasterised here (else the painter strokes)
  QImage layer;      // premultiplied ARGB of the area, transparent where nothing was drawn
  std::vector<std::uint8_t> cov;         // coverage of the polyline being stroked, row by row
  std::vector<std::uint64_t> blocks;     // per row, the blocks of blockW pixels it touched
  int blockW = 64;
  std::vector<float> colLo, colHi;       // the column form's spans (lo > hi: none)
  unsigned char* bits = nullptr;         // the layer's pixels
  std::size_t stride = 0;                // bytes per layer row
  std::uint32_t ca = 0, cr = 0, cg = 0, cb = 0;  // the colour being stroked
  int dirtyTop = 1 << 30, dirtyBottom = -1;      // the layer rows drawn on
  bool shared = false;                           // the buffers are the thread's kept ones
  std::vector<PointF> flat;
  std::vector<PointF> clean;  // a polyline's usable points, repeats dropped

  // Marks pixels xa..xb of row y as covered: their blocks of the row's mask.
  void Touch(int y, int xa, int xb) {
    const int b0 = xa / blockW, b1 = xb / blockW;
    blocks[y] |= (b1 >= 63 ? ~0ull : ((1ull << (b1 + 1)) - 1)) & ~((1ull << b0) - 1);
  }

  // Coverage of the band along the segment a-b (area coordinates), reaching e0 before a
  // and e1 beyond b: a pixel centre at distance d from the segment's line takes
  // r + 1/2 - d. Only the pixels of the band are visited, so consecutive segments of a
  // line share almost none; the round ends and sharp turns come from Segment.
  void Band(float ax, float ay, float bx, float by, float r, float e0, float e1) {
    const float ro = r + 0.5f;
    float ux = bx - ax, uy = by - ay;
    const float len = std::sqrt(ux * ux + uy * uy);
    if (len < 1e-6f) return;
    ux /= len;
    uy /= len;
    const float ny = ux * ro;
    const float sy = ay - e0 * uy, fy = by + e1 * uy;
    const float top = std::min({sy - ny, sy + ny, fy - ny, fy + ny});
    const float bottom = std::max({sy - ny, sy + ny, fy - ny, fy + ny});
    const int y0 = std::max(0, FloorInt(top)), y1 = std::min(h - 1, CeilInt(bottom));
    constexpr float kEps = 1e-6f;
    const float big = 1e9f;
    const bool acrossX = std::abs(uy) > kEps, alongX = std::abs(ux) > kEps;
    const float invUy = acrossX ? 1.0f / uy : 0.0f, invUx = alongX ? 1.0f / ux : 0.0f;
    for (int y = y0; y <= y1; ++y) {
      const float dy = static_cast<float>(y) + 0.5f - ay;
      float lo = -big, hi = big;
      // Within ro of the line: |dx uy - dy ux| <= ro.
      if (acrossX) {
        const float p1 = (dy * ux - ro) * invUy, p2 = (dy * ux + ro) * invUy;
        lo = std::max(lo, std::min(p1, p2));
        hi = std::min(hi, std::max(p1, p2));
      } else if (std::abs(dy * ux) > ro) {
        continue;
      }
      // Along the segment: -e0 <= dx ux + dy uy <= len + e1.
      if (alongX) {
        const float q1 = (-e0 - dy * uy) * invUx, q2 = (len + e1 - dy * uy) * invUx;
        lo = std::max(lo, std::min(q1, q2));
        hi = std::min(hi, std::max(q1, q2));
      } else if (dy * uy < -e0 || dy * uy > len + e1) {
        continue;
      }
      const int xa = std::max(0, CeilInt(ax + lo - 0.5f));
      const int xb = std::min(w - 1, FloorInt(ax + hi - 0.5f));
      if (xa > xb) continue;
      std::uint8_t* row = cov.data() + static_cast<std::size_t>(y) * w;
      auto* pix = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * stride);
      const float dyx = dy * ux;
      for (int x = xa; x <= xb; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - ax;
        const float a = std::min(std::max(ro - std::abs(dx * uy - dyx), 0.0f), 1.0f);
        Raise(row + x, pix + x, static_cast<std::uint32_t>(a * 255.0f + 0.5f));
      }
      Touch(y, xa, xb);
    }
  }

  // Coverage of the segment a-b (area coordinates) for a pen of radius r: each pixel
  // centre's distance d to the segment gives r + 1/2 - d, clamped to [0, 1]; the pixel
  // keeps the largest of its segments' (Raise).
  void Segment(float ax, float ay, float bx, float by, float r) {
    const float ro = r + 0.5f;
    float ux = bx - ax, uy = by - ay;
    const float len = std::sqrt(ux * ux + uy * uy);
    if (len > 1e-6f) {
      ux /= len;
      uy /= len;
    } else {
      ux = 1.0f;
      uy = 0.0f;
    }
    const int y0 = std::max(0, FloorInt(std::min(ay, by) - ro));
    const int y1 = std::min(h - 1, CeilInt(std::max(ay, by) + ro));
    const float xMin = std::min(ax, bx) - ro, xMax = std::max(ax, bx) + ro;
    const bool slanted = std::abs(uy) > 1e-6f;
    const float invUy = slanted ? 1.0f / uy : 0.0f, reach = slanted ? ro / std::abs(uy) : 0.0f;
    for (int y = y0; y <= y1; ++y) {
      const float dy = static_cast<float>(y) + 0.5f - ay;
      // The columns this row can reach: within ro of the segment's line (when it is not
      // horizontal) and within its bounding box.
      float lo = xMin, hi = xMax;
      if (slanted) {
        const float c = ax + dy * ux * invUy;
        lo = std::max(lo, c - reach);
        hi = std::min(hi, c + reach);
      }
      const int xa = std::max(0, CeilInt(lo - 0.5f));
      const int xb = std::min(w - 1, FloorInt(hi - 0.5f));
      if (xa > xb) continue;
      std::uint8_t* row = cov.data() + static_cast<std::size_t>(y) * w;
      auto* pix = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * stride);
      const float dyu = dy * uy;
      // Along the middle of the segment a pixel's distance is its distance to the line,
      // which changes linearly along the row; near the ends it is the distance to the
      // nearer end point (t: the pixel centre's place along the segment, held to its ends).
      const float dxa = static_cast<float>(xa) + 0.5f - ax, dxb = static_cast<float>(xb) + 0.5f - ax;
      const float ta = dxa * ux + dyu, tb = dxb * ux + dyu;
      if (std::min(ta, tb) >= 0.0f && std::max(ta, tb) <= len) {
        const float base = ro + dy * ux;  // ro - |dx * uy - dy * ux| = base - dx * uy when dx*uy >= dy*ux
        for (int x = xa; x <= xb; ++x) {
          const float dx = static_cast<float>(x) + 0.5f - ax;
          const float a = std::min(std::max(ro - std::abs(dx * uy - (base - ro)), 0.0f), 1.0f);
          Raise(row + x, pix + x, static_cast<std::uint32_t>(a * 255.0f + 0.5f));
        }
      } else {
        for (int x = xa; x <= xb; ++x) {
          const float dx = static_cast<float>(x) + 0.5f - ax;
          const float t = std::min(std::max(dx * ux + dyu, 0.0f), len);
          const float ex = dx - t * ux, ey = dy - t * uy;
          const float a = std::min(std::max(ro - std::sqrt(ex * ex + ey * ey), 0.0f), 1.0f);
          Raise(row + x, pix + x, static_cast<std::uint32_t>(a * 255.0f + 0.5f));
        }
      }
      Touch(y, xa, xb);
    }
  }

  // The column form for a line that crosses the plot many times: each pixel column takes
  // the span of the line within the pen's horizontal reach of its centre, widened by the
  // pen's radius above and below, with partial coverage at the span's two ends. Its cost
  // follows the columns and the line's rise and fall, not its length times the pen.
  void ColumnSegment(float ax, float ay, float bx, float by, float r) {
    if (ax > bx) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    const int c0 = std::max(0, FloorInt(ax - r)), c1 = std::min(w - 1, FloorInt(bx + r));
    const float dx = bx - ax, slope = dx > 1e-6f ? (by - ay) / dx : 0.0f;
    for (int c = c0; c <= c1; ++c) {
      const float xc = static_cast<float>(c) + 0.5f;
      const float l = std::clamp(xc - r, ax, bx), rr = std::clamp(xc + r, ax, bx);
      float y1, y2;
      if (dx > 1e-6f) {
        y1 = ay + (l - ax) * slope;
        y2 = ay + (rr - ax) * slope;
      } else {
        y1 = ay;
        y2 = by;
      }
      colLo[c] = std::min(colLo[c], std::min(y1, y2));
      colHi[c] = std::max(colHi[c], std::max(y1, y2));
    }
  }

  void BlendColumns(float r) {
    const std::uint32_t solid = 0xFF000000u | cr << 16 | cg << 8 | cb;
    for (int c = 0; c < w; ++c) {
      if (colLo[c] > colHi[c]) continue;
      const float top = colLo[c] - r, bottom = colHi[c] + r;
      colLo[c] = std::numeric_limits<float>::max();
      colHi[c] = std::numeric_limits<float>::lowest();
      const int y0 = std::max(0, FloorInt(top)), y1 = std::min(h - 1, FloorInt(bottom));
      if (y0 > y1) continue;
      dirtyTop = std::min(dirtyTop, y0);
      dirtyBottom = std::max(dirtyBottom, y1);
      // Rows wholly inside the span take the colour as it is; the rows at its ends (and
      // a colour that is not opaque) are blended by the share of the row the span covers.
      auto* p = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y0) * stride) + c;
      const std::size_t step = stride / 4;
      for (int y = y0; y <= y1; ++y, p += step) {
        const float fy = static_cast<float>(y);
        if (ca == 255 && fy >= top && fy + 1.0f <= bottom) {
          *p = solid;
          continue;
        }
        const float cover = std::min(bottom, fy + 1.0f) - std::max(top, fy);
        if (cover <= 0.0f) continue;
        const std::uint32_t k = cover >= 1.0f ? 255u : static_cast<std::uint32_t>(cover * 255.0f + 0.5f);
        Over(p, Div255(k * ca));
      }
    }
  }

  // The colour blended over one layer pixel with alpha a.
  void Over(std::uint32_t* p, std::uint32_t a) const {
    const std::uint32_t ia = 255 - a, q = *p;
    *p = (a + Div255(((q >> 24) & 0xFF) * ia)) << 24 | (Div255(cr * a) + Div255(((q >> 16) & 0xFF) * ia)) << 16 |
         (Div255(cg * a) + Div255(((q >> 8) & 0xFF) * ia)) << 8 | (Div255(cb * a) + Div255((q & 0xFF) * ia));
  }

  // Clears the polyline's coverage for the next one.
  void Blend() {
    for (int y = 0; y < h; ++y) {
      std::uint64_t mask = blocks[y];
      if (!mask) continue;
      blocks[y] = 0;
      dirtyTop = std::min(dirtyTop, y);
      dirtyBottom = std::max(dirtyBottom, y);
      std::uint8_t* row = cov.data() + static_cast<std::size_t>(y) * w;
      for (; mask; mask &= mask - 1) {
        const int b = std::countr_zero(mask);
        const int end = std::min(w, (b + 1) * blockW);
        std::memset(row + b * blockW, 0, end - b * blockW);
      }
    }
  }

  // Raises a pixel's coverage to v when that is more than it has: blending the colour
  // over it with alpha (A(v) - A(c)) / (1 - A(c)) gives what one blend with A(v) over its
  // old value would (A: coverage times the colour's alpha).
  void Raise(std::uint8_t* c, std::uint32_t* p, std::uint32_t v) {
    if (v <= *c) return;
    const std::uint32_t before = Div255(*c * ca), after = Div255(v * ca);
    *c = static_cast<std::uint8_t>(v);
    if (after <= before) return;
    if (after == 255) {
      *p = 0xFF000000u | cr << 16 | cg << 8 | cb;
      return;
    }
    Over(p, before == 0 ? after : ((after - before) * 255 + (255 - before) / 2) / (255 - before));
  }
};

namespace {
// The layer and coverage buffers, kept between batches on the painting thread: a paint
// then neither allocates them nor clears more than the previous batch drew.
struct Buffers {
  QImage layer;                   // transparent outside `dirty`
  std::vector<std::uint8_t> cov;  // all 0 between polylines
};
thread_local Buffers tBuffers;
thread_local bool tBuffersInUse = false;
}  // namespace

CStrokeBatch::CStrokeBatch(HDC target, const RECT& area) : d_(std::make_unique<Impl>()) {
  d_->target = target;
  d_->area = area;
  d_->w = std::max(0, static_cast<int>(area.right - area.left));
  d_->h = std::max(0, static_cast<int>(area.bottom - area.top));
  if (!target || !target->Painter() || d_->w == 0 || d_->h == 0) return;
  d_->own = CRenderLayer::Usable(target);
  if (!d_->own) return;
  d_->shared = !tBuffersInUse;
  if (d_->shared) {
    tBuffersInUse = true;
    d_->layer.swap(tBuffers.layer);
    d_->cov.swap(tBuffers.cov);
  }
  if (d_->layer.width() != d_->w || d_->layer.height() != d_->h) {
    d_->layer = QImage(d_->w, d_->h, QImage::Format_ARGB32_Premultiplied);
    d_->layer.fill(Qt::transparent);
    d_->cov.assign(static_cast<std::size_t>(d_->w) * d_->h, 0);
  }
  d_->blocks.assign(d_->h, 0);
  d_->blockW = std::max(8, (d_->w + 63) / 64);
  d_->colLo.assign(d_->w, std::numeric_limits<float>::max());
  d_->colHi.assign(d_->w, std::numeric_limits<float>::lowest());
  d_->bits = d_->layer.bits();
  d_->stride = static_cast<std::size_t>(d_->layer.bytesPerLine());
}

CStrokeBatch::~CStrokeBatch() {
  if (!d_->own) return;
  Impl& d = *d_;
  if (d.dirtyTop <= d.dirtyBottom) {
    QPainter* p = d.target->Painter();
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect part(0, d.dirtyTop, d.w, d.dirtyBottom - d.dirtyTop + 1);
    p->drawImage(QPoint(d.area.left, d.area.top + d.dirtyTop), d.layer, part);
    p->restore();
    for (int y = d.dirtyTop; y <= d.dirtyBottom; ++y) std::memset(d.bits + static_cast<std::size_t>(y) * d.stride, 0, 4 * d.w);
  }
  if (d.shared) {
    tBuffers.layer.swap(d.layer);
    tBuffers.cov.swap(d.cov);
    tBuffersInUse = false;
  }
}

void CStrokeBatch::Polyline(const PointF* pts, int n, DWORD color, float width) {
  if (!pts || n < 1 || d_->w == 0 || d_->h == 0 || !d_->target || !d_->target->Painter()) return;
  const float r = std::max(width, 1.0f) * 0.5f;
  if (!d_->own) {
    QPainter* p = d_->target->Painter();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>(color & 0xFF), static_cast<int>((color >> 24) & 0xFF)));
    pen.setWidthF(2.0f * r);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    std::vector<QPointF> line(n);
    for (int i = 0; i < n; ++i) line[i] = QPointF(pts[i].x, pts[i].y);
    p->drawPolyline(line.data(), n);
    p->restore();
    return;
  }
  const float ox = static_cast<float>(d_->area.left), oy = static_cast<float>(d_->area.top);
  // Points far outside the area cannot reach it; they are held a little outside, which
  // keeps the parts of the line that can reach it where they were.
  const float lim = 1e6f;
  auto at = [&](int i) {
    return PointF{std::clamp(pts[i].x - ox, -lim, lim), std::clamp(pts[i].y - oy, -lim, lim)};
  };
  d_->ca = (color >> 24) & 0xFF;
  d_->cr = (color >> 16) & 0xFF;
  d_->cg = (color >> 8) & 0xFF;
  d_->cb = color & 0xFF;
  // A line up to a few times the area's width long is drawn from each pixel's distance
  // to it; a longer one (a noisy or zig-zag line rising and falling across the plot many
  // times) in the column form, which costs a bounded amount per column.
  double length = 0.0;
  for (int i = 1; i < n; ++i) {
    const PointF p = at(i - 1), q = at(i);
    const float dx = q.x - p.x, dy = q.y - p.y;
    length += std::sqrt(dx * dx + dy * dy);
  }
  const bool columns = length > kExactLengthInWidths * d_->w;
  if (columns) {
    PointF a = at(0);
    if (n == 1) d_->ColumnSegment(a.x, a.y, a.x, a.y, r);
    for (int i = 1; i < n; ++i) {
      const PointF b = at(i);
      if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))
        d_->ColumnSegment(a.x, a.y, b.x, b.y, r);
      a = b;
    }
    d_->BlendColumns(r);
    return;
  }
  // Bands along the segments, each reaching half a pixel past an inner joint so that the
  // outer side of a gentle turn has no gap; round discs at the two ends and at turns
  // sharper than 30 degrees, where half a pixel does not close it.
  std::vector<PointF>& q = d_->clean;
  q.clear();
  for (int i = 0; i < n; ++i) {
    const PointF p = at(i);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (!q.empty() && std::abs(p.x - q.back().x) < 1e-4f && std::abs(p.y - q.back().y) < 1e-4f) continue;
    q.push_back(p);
  }
  if (q.empty()) return;
  const int m = static_cast<int>(q.size());
  d_->Segment(q[0].x, q[0].y, q[0].x, q[0].y, r);
  if (m > 1) d_->Segment(q[m - 1].x, q[m - 1].y, q[m - 1].x, q[m - 1].y, r);
  for (int i = 0; i + 1 < m; ++i) {
    d_->Band(q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, r, i > 0 ? 0.5f : 0.0f, i + 2 < m ? 0.5f : 0.0f);
    if (i > 0) {
      const float ux = q[i].x - q[i - 1].x, uy = q[i].y - q[i - 1].y, vx = q[i + 1].x - q[i].x, vy = q[i + 1].y - q[i].y;
      const float dot = ux * vx + uy * vy, norms = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
      if (dot < 0.866f * norms) d_->Segment(q[i].x, q[i].y, q[i].x, q[i].y, r);
    }
  }
  d_->Blend();
}

bool CStrokeBatch::Beziers(const PointF* pts, int count, DWORD color, float width) {
  if (!pts || count < 4 || (count - 1) % 3 != 0) return false;
  std::vector<PointF>& line = d_->flat;
  line.clear();
  line.push_back(pts[0]);
  for (int i = 0; i + 3 < count; i += 3) {
    const PointF p0 = pts[i], p1 = pts[i + 1], p2 = pts[i + 2], p3 = pts[i + 3];
    // Uniform steps of a cubic stay within M * 3 / (4 n^2) of it, M the larger second
    // difference of its control points: a quarter of a pixel here.
    const float ax = p0.x - 2 * p1.x + p2.x, ay = p0.y - 2 * p1.y + p2.y;
    const float bx = p1.x - 2 * p2.x + p3.x, by = p1.y - 2 * p2.y + p3.y;
    const double m = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(m * 3.0))), 1, 256);
    for (int k = 1; k <= n; ++k) {
      const double t = static_cast<double>(k) / n, u = 1.0 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      line.push_back(PointF{static_cast<float>(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x),
                            static_cast<float>(b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y)});
    }
  }
  Polyline(line.data(), static_cast<int>(line.size()), color, width);
  return true;
}

}  // namespace DuiLib
