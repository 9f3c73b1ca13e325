// The auto-calibration view: scales, point selection, setters and what it draws; and
// the spline conversion behind its spectra.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "curve_fixture.h"
#include "eqgraph/curve_support.h"
#include "eqgraph/ui_equalizer_ac.h"

namespace eqtest {
namespace {

TEST(CurveAc, ScalesOnA400PixelPlot) {
  Host<UIEqualizerAc> h(100, RECT{0, 0, 600, 400});
  h->RefreshPlot();
  EXPECT_EQ(h->zeroLine(), 200.0f);
  EXPECT_EQ(h->yFromGain(20.0f), 0.0f);
  EXPECT_EQ(h->yFromGain(-20.0f), 400.0f);
  EXPECT_EQ(h->yFromGain(0.0f), 200.0f);
  EXPECT_EQ(h->yFromGain(10.0f), 100.0f);
  EXPECT_NEAR(h->xFromFreq(20.0f), 0.0f, 1e-3);
  EXPECT_NEAR(h->xFromFreq(20000.0f), 600.0f, 1e-3);
  EXPECT_NEAR(h->xFromFreq(1000.0f), 339.794f, 1e-2);  // not truncated
}

TEST(CurveAc, SpectrumPointsOutsideTheAxesAreLeftOut) {
  Host<UIEqualizerAc> h(100, RECT{0, 0, 600, 400});
  h->RefreshPlot();
  std::vector<double> x(121, 1000.0), y(121, 0.0);
  x[0] = 15.0;      // left out
  x[1] = 20.0;      // kept
  x[119] = 20000.0; // kept
  x[120] = 20500.0; // left out
  const unsigned char vis[1] = {1};
  h->setSpectrumCurves(x.data(), y.data(), 1, 0, vis);
  POINT pts[512];
  int n = h->spectrumPixels(0, pts);
  EXPECT_EQ(n, 119);
  EXPECT_EQ(pts[0], (POINT{600, 200}));  // walked from the highest frequency down
  EXPECT_EQ(pts[n - 1], (POINT{0, 200}));
}

// Levels far outside the +-20 dB of the plot, as a reply can carry them, are drawn from
// points held just outside the plot (the pen's reach and two pixels); levels inside it
// keep their pixels.
TEST(CurveAc, SpectrumPointsAreHeldJustOutsideThePlot) {
  Host<UIEqualizerAc> h(100, RECT{0, 50, 600, 450});
  h->RefreshPlot();
  std::vector<double> x(121), y(121);
  for (int i = 0; i < 121; ++i) {
    x[i] = 20.0 * std::pow(1000.0, i / 120.0);
    y[i] = (i % 4 == 0) ? 100.0 : (i % 4 == 1) ? -100.0 : (i % 4 == 2) ? 1e9 : -7.5;
  }
  const unsigned char vis[1] = {1};
  h->setSpectrumCurves(x.data(), y.data(), 1, 0, vis);
  POINT pts[512];
  const int n = h->spectrumPixels(0, pts);
  ASSERT_EQ(n, 121);
  for (int k = 0; k < n; ++k) {
    const int i = 120 - k;  // walked from the highest frequency down
    const LONG expected = (i % 4 == 0 || i % 4 == 2) ? 50 - 4 : (i % 4 == 1) ? 450 + 4 : h->yFromGain(-7.5f) + 0.5f;
    EXPECT_EQ(pts[k].y, expected) << i;
  }
}

// Spectra of 121 points over the view's frequency range, one shape for all channels
// (shifted per channel so that the lines do not lie on each other).
enum class Shape { Room, Noise, ZigZag100 };
void Spectra(Shape shape, int channels, std::vector<double>& x, std::vector<double>& y) {
  x.assign(channels * 121, 0.0);
  y.assign(channels * 121, 0.0);
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0.0, 3.0);
  for (int c = 0; c < channels; ++c)
    for (int k = 0; k < 121; ++k) {
      const double f = 20.0 * std::pow(1000.0, k / 120.0);
      x[121 * c + k] = f;
      double v = 0.0;
      switch (shape) {
        case Shape::Room: v = 4.0 * std::sin(std::log(f) * 2.1 + c) + 2.0 * std::sin(std::log(f) * 5.3) - 2 * c; break;
        case Shape::Noise: v = noise(rng) + 3 * c - 9; break;
        case Shape::ZigZag100: v = ((k + c) & 1) ? 100.0 : -100.0; break;
      }
      y[121 * c + k] = v;
    }
}

// What the painter's own anti-aliased stroke of the same spline draws: the view's grid
// with each visible spectrum stroked as one path, width 2, round ends.
QImage PainterStroked(Host<UIEqualizerAc>& h, int w, int hh) {
  Host<UIEqualizerAc> grid(100, h->GetPos());
  grid->SetAttribute(u"bkcolor", u"#FF252A33");
  QImage img = grid.Paint(w, hh);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const RECT pos = h->GetPos();
  p.setClipRect(QRect(pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top));
  for (int i = 0; i < h->spectrumCount(); ++i) {
    if (!h->spectrumVisible(i)) continue;
    POINT pts[121];
    DuiLib::PointF bez[3 * 120 + 1];
    const int m = curves::CardinalToBezier(pts, h->spectrumPixels(i, pts), 0.5f, bez);
    QPainterPath path(QPointF(bez[0].x, bez[0].y));
    for (int k = 1; k + 2 < m; k += 3)
      path.cubicTo(QPointF(bez[k].x, bez[k].y), QPointF(bez[k + 1].x, bez[k + 1].y), QPointF(bez[k + 2].x, bez[k + 2].y));
    const DWORD c = h->color(8 + i);
    QPen pen(QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    pen.setWidthF(2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(path);
  }
  return img;
}

struct Difference {
  int largest = 0;  // the largest difference of one channel of one pixel
  int marked = 0;   // pixels differing by more than a quarter of the range
  int drawn = 0;    // pixels the reference changed from the grid
};
Difference Compare(const QImage& a, const QImage& b, const QImage& grid) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
      d.largest = std::max(d.largest, diff);
      if (diff > 64) ++d.marked;
      if (b.pixel(x, y) != grid.pixel(x, y)) ++d.drawn;
    }
  return d;
}

// Measured spectra look as the painter's own stroke draws them, at 100 and 150 %: each
// channel alone (where lines of two colours cross, the blend of their edges differs more)
// differs from it by no more than a small share of the colour range in any pixel, and
// by more than a quarter in hardly any.
TEST(CurveAc, SpectraLookAsThePaintersStrokeDrawsThem) {
  for (Shape shape : {Shape::Room, Shape::Noise})
    for (int scale : {100, 150}) {
      const int w = 860 * scale / 100, hh = 300 * scale / 100;
      Host<UIEqualizerAc> h(scale, RECT{0, 0, w, hh});
      h->SetAttribute(u"bkcolor", u"#FF252A33");
      const QImage grid = h.Paint(w, hh);
      std::vector<double> x, y;
      Spectra(shape, 8, x, y);
      const std::string name = std::string(shape == Shape::Room ? "room" : "noise") + "_" + std::to_string(scale);
      for (int c = 0; c < 8; ++c) {
        unsigned char vis[8] = {};
        vis[c] = 1;
        h->setSpectrumCurves(x.data(), y.data(), 8, 0, vis);
        const Difference d = Compare(h.Paint(w, hh), PainterStroked(h, w, hh), grid);
        EXPECT_GT(d.drawn, w) << name << " channel " << c;
        EXPECT_LE(d.largest, 128) << name << " channel " << c;
        EXPECT_LE(d.marked, d.drawn / 200) << name << " channel " << c << " drawn " << d.drawn;
      }
      const unsigned char all[8] = {1, 1, 1, 1, 1, 1, 1, 1};
      h->setSpectrumCurves(x.data(), y.data(), 8, 0, all);
      h.Paint(w, hh).save(QString::fromStdString(RenderPath("ac_spectra_" + name + ".png")));
      PainterStroked(h, w, hh).save(QString::fromStdString(RenderPath("ac_spectra_" + name + "_ref.png")));
    }
}

// A zig-zag between +100 and -100 dB from one point to the next, as a reply can carry:
// every channel's lines run from the top row of the plot to its bottom row, and nothing
// is drawn outside the control.
TEST(CurveAc, ZigZagFarBeyondThePlotIsDrawnAcrossItAndNotOutside) {
  for (int scale : {100, 150}) {
    const int w = 860 * scale / 100, hh = 300 * scale / 100;
    Host<UIEqualizerAc> h(scale, RECT{20, 30, 20 + w, 30 + hh});
    h->SetAttribute(u"bkcolor", u"#FF252A33");
    std::vector<double> x, y;
    Spectra(Shape::ZigZag100, 8, x, y);
    const unsigned char vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    h->setSpectrumCurves(x.data(), y.data(), 8, 0, vis);
    const QImage img = h.Paint(w + 40, hh + 60);
    EXPECT_EQ(CountNot(img, 0xff000000, QRect(0, 0, w + 40, 30)), 0) << scale;
    EXPECT_EQ(CountNot(img, 0xff000000, QRect(0, 30 + hh, w + 40, 30)), 0) << scale;
    EXPECT_EQ(CountNot(img, 0xff000000, QRect(0, 0, 20, hh + 60)), 0) << scale;
    EXPECT_EQ(CountNot(img, 0xff000000, QRect(20 + w, 0, 20, hh + 60)), 0) << scale;
    for (int c = 0; c < 8; ++c) {
      unsigned char one[8] = {};
      one[c] = 1;
      h->setSpectrumCurves(x.data(), y.data(), 8, 0, one);
      const QImage alone = h.Paint(w + 40, hh + 60);
      const QRgb colour = h->color(8 + c) | 0xff000000;
      // One line up and one down per point, from the top row to the bottom row.
      EXPECT_GT(CountColor(alone, colour, 10, QRect(20, 30, w, 1)), 50) << scale << " channel " << c << " top";
      EXPECT_GT(CountColor(alone, colour, 10, QRect(20, 30 + hh - 1, w, 1)), 50) << scale << " channel " << c;
      EXPECT_GT(CountColor(alone, colour, 10, QRect(20, 30 + hh / 2, w, 1)), 100) << scale << " channel " << c;
    }
    img.save(QString::fromStdString(RenderPath("ac_zigzag_" + std::to_string(scale) + ".png")));
  }
}

TEST(CurveAc, SettersClearTheirOwnKindOnly) {
  Host<UIEqualizerAc> h;
  std::vector<double> ex(8 * 512, 1000.0), ey(8 * 512, 3.0), sx(8 * 121, 500.0), sy(8 * 121, -3.0);
  const unsigned char vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  h->setEqCurves(ex.data(), ey.data(), 8, 0, vis);
  h->setSpectrumCurves(sx.data(), sy.data(), 8, 0, vis);
  const unsigned char two[2] = {1, 0};
  h->setSpectrumCurves(sx.data(), sy.data(), 2, 0, two);
  EXPECT_EQ(h->spectrumCount(), 2);
  EXPECT_TRUE(h->spectrumVisible(0));
  EXPECT_FALSE(h->spectrumVisible(1));
  for (int i = 2; i < 8; ++i) {
    EXPECT_FALSE(h->spectrumVisible(i));
    EXPECT_EQ(h->spectrumX(i)[60], 0.0);
  }
  EXPECT_EQ(h->eqCurveCount(), 8);
  EXPECT_EQ(h->eqX(7)[100], 1000.0);
  h->setEqCurves(ex.data(), ey.data(), 0, 0, vis);  // count 0: nothing
  EXPECT_EQ(h->eqCurveCount(), 8);
  h->setEqCurves(ex.data(), ey.data(), 20, 0, vis);
  EXPECT_EQ(h->eqCurveCount(), 8);
}

TEST(CurveAc, GridOnlyBeforeAnySetterAndHiddenChannelsDrawNothing) {
  Host<UIEqualizerAc> h(100, RECT{0, 0, 400, 300});
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  QImage grid = h.Paint(400, 300);
  CurveSet set = EightChannelCurves();
  std::vector<double> sx(6 * 121), sy(6 * 121);
  for (int c = 0; c < 6; ++c)
    for (int k = 0; k < 121; ++k) {
      sx[121 * c + k] = 20.0 * std::pow(1000.0, k / 120.0);
      sy[121 * c + k] = 3.0 * std::sin(k / 9.0 + c);
    }
  const unsigned char hidden[6] = {0, 0, 0, 0, 0, 0};
  h->setSpectrumCurves(sx.data(), sy.data(), 6, 0, hidden);
  h->setEqCurves(set.x.data(), set.y.data(), 6, 0, hidden);
  EXPECT_EQ(h.Paint(400, 300), grid);
  const unsigned char one[6] = {0, 0, 1, 0, 0, 0};
  h->setSpectrumCurves(sx.data(), sy.data(), 6, 0, one);
  QImage img = h.Paint(400, 300);
  EXPECT_GT(CountColor(img, h->color(8 + 2) | 0xff000000, 30), 100);
  EXPECT_EQ(CountColor(img, h->color(8 + 3) | 0xff000000, 10), 0);
}

TEST(CurveAc, IdentityAndAttributes) {
  Host<UIEqualizerAc> h;
  EXPECT_EQ(std::u16string(h->GetClass()), u"UIEqualizerAc");
  EXPECT_EQ(h->GetInterface(u"Curve"), h.control.get());
  EXPECT_EQ(h->GetTextStyle(), 36u);
  h->SetAttribute(u"Align", u"center");
  EXPECT_EQ(h->GetTextStyle(), 37u);
  EXPECT_EQ(h->color(0), 0xffff0000u);
  EXPECT_EQ(h->color(15), 0xffe00068u);
  // The skin's channel hues: the corrections take them, the spectra the same hues
  // fainter; channels the list leaves out keep their fixed colours.
  h->SetAttribute(u"curvecolor", u"#FFF5A524 #FF46A758");
  EXPECT_EQ(h->color(0), 0xfff5a524u);
  EXPECT_EQ(h->color(1), 0xff46a758u);
  EXPECT_EQ(h->color(8), 0x99f5a524u);
  EXPECT_EQ(h->color(9), 0x9946a758u);
  EXPECT_EQ(h->color(2), 0xffffff37u);
  EXPECT_EQ(h->color(10), 0xffefef27u);
}

TEST(CardinalSpline, PassesThroughItsPointsWithTensionHalf) {
  const POINT pts[4] = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
  DuiLib::PointF out[10];
  ASSERT_EQ(curves::CardinalToBezier(pts, 4, 0.5f, out), 10);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[3 * i].x, pts[i].x);
    EXPECT_EQ(out[3 * i].y, pts[i].y);
  }
  // Inner control points: P1 + (P2 - P0) / 6 and P2 - (P3 - P1) / 6.
  EXPECT_FLOAT_EQ(out[4].x, 10.0f + 20.0f / 6.0f);
  EXPECT_FLOAT_EQ(out[4].y, 10.0f);
  EXPECT_FLOAT_EQ(out[5].x, 20.0f - 20.0f / 6.0f);
  EXPECT_FLOAT_EQ(out[5].y, 0.0f);
  // Ends take their tangent from the neighbour alone.
  EXPECT_FLOAT_EQ(out[1].x, 10.0f / 6.0f);
  EXPECT_EQ(curves::CardinalToBezier(pts, 1, 0.5f, out), 0);
}

TEST(CurvePoints, SmoothedFormAveragesFromTheTop) {
  struct Map : curves::PixelMap {
    float X(double f) const override { return static_cast<float>(f); }
    float Y(double g) const override { return static_cast<float>(g); }
  } map;
  map.left = 12.0f;
  const double x[5] = {11, 20, 30, 40, 0};
  const double y[5] = {50, 8, 4, 0, 99};
  POINT out[5];
  int n = curves::SmoothedPoints(x, y, 5, 10, 20100, map, out);
  ASSERT_EQ(n, 4);  // x = 0 is never used
  EXPECT_EQ(out[0], (POINT{40, 0}));
  EXPECT_EQ(out[1], (POINT{35, 2}));
  EXPECT_EQ(out[2], (POINT{28, 5}));   // (20 + 35) / 2 = 27.5 -> 28, (8 + 2) / 2
  EXPECT_EQ(out[3], (POINT{28, 5}));   // left of the plot: the running point stays
  n = curves::RawPoints(x, y, 5, 10, 20100, map, out);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(out[3], (POINT{11, 50}));
}

}  // namespace
}  // namespace eqtest
