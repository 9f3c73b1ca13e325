// The auto-calibration view: scales, point selection, setters and what it draws; and
// the spline conversion behind its spectra.
#include <gtest/gtest.h>

#include <cmath>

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
  h->SetAttribute(u"curvecolor", u"#FF000000");  // not an attribute of this view
  EXPECT_EQ(h->color(0), 0xffff0000u);
  EXPECT_EQ(h->color(15), 0xffe00068u);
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
