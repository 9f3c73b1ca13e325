// Strokes rasterised by the toolkit against the painter's own anti-aliased stroke of the
// same polyline, and the column form of lines that cross the area many times.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "toolkit/render_strokes.h"
#include "toolkit/testing/ui_driver.h"

namespace {

using namespace DuiLib;

// Draws the same polyline twice, once through CStrokeBatch and once with QPainter's anti-aliased
// pen, and compares the two images pixel by pixel. Batch and Painter must use the same background,
// colour, width and area, or the difference would measure the setup and not the rasteriser.
constexpr QRgb kBack = 0xff252a33;
constexpr DWORD kRed = 0xffef0000;

QImage Batch(const std::vector<PointF>& line, int w, int h, RECT area) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(kBack);
  QPainter p(&img);
  UIRenderContext ctx(&p);
  {
    // The inner scope destroys the batch before p.end(), so its destructor still has an active
    // painter.
    CStrokeBatch b(&ctx, area);
    b.Polyline(line.data(), static_cast<int>(line.size()), kRed, 2.0f);
  }
  p.end();
  return img;
}

QImage Painter(const std::vector<PointF>& line, int w, int h, RECT area) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(kBack);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
  QPen pen(QColor(0xef, 0, 0));
  pen.setWidthF(2.0);
  // Round caps and joins are part of the reference shape; other styles would change the line ends
  // and the sharp turns.
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  std::vector<QPointF> q;
  for (const PointF& pt : line) q.emplace_back(pt.x, pt.y);
  p.drawPolyline(q.data(), static_cast<int>(q.size()));
  p.end();
  return img;
}

// Both images must have the same size, since b is read at a's coordinates.
int Largest(const QImage& a, const QImage& b) {
  int d = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return d;
}

TEST(StrokeBatch, DrawsAsThePaintersStroke) {
  driver::UiDriver::Init();
  struct Case {
    const char* name;
    std::vector<PointF> line;
  };
  const Case cases[] = {
      {"level", {{10.3f, 40.5f}, {190.0f, 40.5f}}},
      {"between rows", {{10.0f, 40.0f}, {190.0f, 41.0f}}},
      {"upright", {{100.3f, 5.0f}, {100.3f, 75.0f}}},
      {"diagonal", {{10.0f, 5.0f}, {80.0f, 75.0f}}},
      {"steep", {{50.0f, 75.0f}, {60.0f, 5.0f}}},
      {"peak", {{20.0f, 70.0f}, {40.0f, 20.0f}, {44.0f, 12.0f}, {48.0f, 20.0f}, {70.0f, 70.0f}}},
      {"sharp turn", {{20.0f, 70.0f}, {30.0f, 10.0f}, {40.0f, 70.0f}}},
  };
  const RECT area{0, 0, 200, 80};
  for (const Case& c : cases) {
    const QImage mine = Batch(c.line, 200, 80, area), theirs = Painter(c.line, 200, 80, area);
    // Red goes from 0x25 to 0xef, a span of 202, so 64 allows about a third of a pixel's coverage
    // to differ, while a missing or extra full pixel fails.
    EXPECT_LE(Largest(mine, theirs), 64) << c.name;
  }
}

}  // namespace
