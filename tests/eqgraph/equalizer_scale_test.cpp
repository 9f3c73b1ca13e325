// Scales, geometry and layout of the curve control on a 300 x 300 plot at (0, 0).
#include <gtest/gtest.h>

#include "curve_fixture.h"

namespace eqtest {
namespace {

// Checks how the control maps gain and frequency to pixels and back, and where it puts band boxes,
// handles and value text. Most tests call setEqData before reading geometry, even with no bands,
// because that call lays the control out once the plot has a size. EqScale passes the DPI scale to
// QHandleLimits; the other tests choose scale and plot through Host.
class EqScale : public ::testing::TestWithParam<int> {};

TEST(EqualizerScale, ZeroLineAndGainEnds) {
  Host<UIEqualizer> h;
  h->setEqData(nullptr, 0, -1);
  // The axis runs from 12 dB at the top to -18 dB at the bottom, so 300 pixels give 10 per dB and
  // 0 dB lies at 12 * 10 = 120.
  EXPECT_EQ(h->zeroLine(), 120.0f);
  EXPECT_EQ(h->yFromGain(12.0f), 0);
  EXPECT_EQ(h->yFromGain(-18.0f), 300);
  EXPECT_EQ(h->yFromGain(0.0f), 120);
  EXPECT_EQ(h->gainFromY(0), 12.0f);
  EXPECT_EQ(h->gainFromY(300), -18.0f);
  EXPECT_EQ(h->gainFromY(120), 0.0f);
  EXPECT_FLOAT_EQ(h->gainFromY(60), 6.0f);
  EXPECT_FLOAT_EQ(h->gainFromY(210), -9.0f);
}

TEST(EqualizerScale, FrequencyAxis) {
  Host<UIEqualizer> h;
  h->setEqData(nullptr, 0, -1);
  // The axis is logarithmic, 100 pixels per decade from 20 Hz, and x is truncated: log10(1000 /
  // 20) * 100 = 169.9 gives 169. The way back is therefore not exact: x 169 is 20 * 10^1.69 =
  // 979.6, rounded to 980.
  struct Case { float f; int x; } toX[] = {{1000.0f, 169}, {20.0f, 0}, {100.0f, 69}, {10000.0f, 269}};
  for (auto c : toX) EXPECT_EQ(h->xFromFreq(c.f), c.x) << c.f;
  struct Back { int x; int f; } toF[] = {{169, 980}, {170, 1002}, {0, 20}, {300, 20000}};
  for (auto c : toF) EXPECT_EQ(h->freqFromX(c.x), c.f) << c.x;
}

TEST(EqualizerScale, ScalesFollowThePlotPosition) {
  Host<UIEqualizer> h(100, RECT{50, 40, 350, 340});
  h->setEqData(nullptr, 0, -1);
  EXPECT_EQ(h->zeroLine(), 160.0f);
  EXPECT_EQ(h->xFromFreq(1000.0f), 219);
  EXPECT_EQ(h->freqFromX(219), 980);
  EXPECT_EQ(h->yFromGain(12.0f), 40);
  EXPECT_EQ(h->yFromGain(-18.0f), 340);
  // The right and bottom edges belong to the clamped range, so y 500 becomes 340 and not 339.
  EXPECT_EQ(h->clampToPlot(POINT{0, 500}), (POINT{50, 340}));
}

// Q from the distance to the selected band point: 3 % of S or nearer gives 9.0, 162 % or
// farther 0.5, and 81 % gives 1.
TEST_P(EqScale, QHandleLimits) {
  const int S = GetParam();
  Host<UIEqualizer> h(S);
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, 17);  // 1000 Hz, x 169
  const int x0 = h->bandPoint(17).x;
  ASSERT_EQ(x0, 169);
  // Negative distances check that the side of the point does not matter. Integer division shortens
  // some distances (81 % of 80 is 64, not 64.8), hence the tolerance on Q.
  struct Case { int dx; float q; } cases[] = {
      {0, 9.0f}, {S * 3 / 100, 9.0f}, {S * 81 / 100, 1.0f}, {-(S * 81 / 100), 1.0f},
      {S * 162 / 100, 0.5f}, {S * 2, 0.5f}};
  for (auto c : cases) EXPECT_NEAR(h->qFromX(x0 + c.dx), c.q, 0.02) << "S " << S << " dx " << c.dx;
  // The offset is inversely proportional to Q: at S 100, Q 1 gives 81, Q 9 gives 9 and Q 0.5 gives
  // 162.
  EXPECT_EQ(h->qHandleOffset(1.0f), 81 * S / 100);
  EXPECT_EQ(h->qHandleOffset(100.0f), 9 * S / 100);   // Q clamped to 9
  EXPECT_EQ(h->qHandleOffset(0.1f), 162 * S / 100);   // Q clamped to 0.5
}

INSTANTIATE_TEST_SUITE_P(Scales, EqScale, ::testing::Values(80, 100, 150, 200));

TEST(EqualizerScale, CrossoverHandlesHiddenAndShown) {
  Host<UIEqualizer> h;
  h->setEqData(nullptr, 0, -1);
  // Both values lie outside 20..20000 Hz, which hides the handles: frequency -1 and an empty
  // rectangle. The ends themselves are valid, as the next call shows.
  h->setCurEqHpLp(10, 25000);
  EXPECT_EQ(h->mHpFreq, -1);
  EXPECT_EQ(h->mLpFreq, -1);
  EXPECT_TRUE(IsRectEmpty(h->hpRect()));
  EXPECT_TRUE(IsRectEmpty(h->lpRect()));
  h->setCurEqHpLp(20, 20000);
  EXPECT_EQ(h->mHpFreq, 20);
  EXPECT_EQ(h->mLpFreq, 20000);
  // "H" at -8 dB (y 200), "L" at -11 dB (y 230), 10 % high, 14 % wide, kept in the plot.
  EXPECT_EQ(h->hpRect(), (RECT{0, 200, 14, 210}));
  EXPECT_EQ(h->lpRect(), (RECT{286, 230, 300, 240}));
  // x 169 with 7 pixels on each side gives 162..176. The 19 hides the handle that the previous
  // call had shown.
  h->setCurEqHpLp(1000, 19);
  EXPECT_EQ(h->hpRect(), (RECT{162, 200, 176, 210}));
  EXPECT_EQ(h->mLpFreq, -1);
}

TEST(EqualizerGeometry, BandBoxesStayInsideThePlot) {
  Host<UIEqualizer> h;
  h->setEqData(nullptr, 0, -1);
  // Near an edge the box is shifted, not cut, and keeps its 16 pixels: (3, 3) would start at -5
  // and moves to 0.
  struct Case { POINT p; RECT r; } cases[] = {
      {{150, 150}, {142, 142, 158, 158}}, {{3, 3}, {0, 0, 16, 16}},
      {{299, 298}, {284, 284, 300, 300}}, {{8, 292}, {0, 284, 16, 300}}};
  for (auto c : cases) EXPECT_EQ(h->bandRect(c.p), c.r) << c.p.x << "," << c.p.y;
}

TEST(EqualizerGeometry, ValueTextAndQHandleRows) {
  Host<UIEqualizer> h;
  h->setEqData(nullptr, 0, -1);
  // The handles are 8 pixels high and the text 15, with 2 pixels between them in each row. At y
  // 150 the handles start 4 below the point; at 280 the order flips and they end 4 above it.
  struct Case { int y; LONG vt, vb, qt, qb; } rows[] = {
      {10, 22, 37, 12, 20},     // near the top: below the top edge
      {150, 164, 179, 154, 162},  // middle: below the point
      {280, 251, 266, 268, 276},  // just above the bottom band: above the point
      {295, 263, 278, 280, 288},  // at the bottom: pinned
  };
  for (auto c : rows) {
    RECT v = h->valueTextRect(POINT{150, c.y});
    EXPECT_EQ(v.top, c.vt) << c.y;
    EXPECT_EQ(v.bottom, c.vb) << c.y;
    RECT q[2];
    h->qHandleRects(POINT{150, c.y}, 1.0f, q);
    EXPECT_EQ(q[0].top, c.qt) << c.y;
    EXPECT_EQ(q[0].bottom, c.qb) << c.y;
    EXPECT_EQ(q[0].left, 150 - 81 - 4);
    EXPECT_EQ(q[1].right, 150 + 81 + 4);
  }
  EXPECT_EQ(h->valueTextRect(POINT{150, 150}).right - h->valueTextRect(POINT{150, 150}).left, 50);
  h->setDragAllDirection(true);
  // The wider text of this mode would span -65..85 around x 10 and is shifted to start at 0.
  EXPECT_EQ(h->valueTextRect(POINT{10, 150}), (RECT{0, 164, 150, 179}));
}

TEST(EqualizerLayout, ValueTextInBothModes) {
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  bands[17] = EqBand(3.0f, 5.8f, 1000, true);
  h->setEqData(bands.data(), 31, 17);
  EXPECT_EQ(h->valueText(), u"3.0 dB");
  h->setDragAllDirection(true);
  // The bands are passed again after the mode switch, before the new text and handles are read.
  h->setEqData(bands.data(), 31, 17);
  EXPECT_EQ(h->valueText(), u"1000 Hz 5.80 Q 3.0 dB");
  RECT q0 = h->qHandleRectOf(0), q1 = h->qHandleRectOf(1);
  const int D = h->qHandleOffset(5.8f);  // nint(81 / 5.8) = 14
  EXPECT_EQ(D, 14);
  EXPECT_EQ((q0.left + q0.right) / 2, 169 - D);
  EXPECT_EQ((q1.left + q1.right) / 2, 169 + D);
  EXPECT_EQ(h->bandLabel(0), u"1");
  EXPECT_EQ(h->bandLabel(30), u"31");
  EXPECT_EQ(h->bandPoint(17), (POINT{169, h->yFromGain(3.0f)}));
}

TEST(EqualizerLayout, SizesFollowTheDpiScale) {
  Host<UIEqualizer> h(150, RECT{0, 0, 450, 450});
  h->setEqData(nullptr, 0, -1);
  EXPECT_EQ(h->bandRect(POINT{200, 200}), (RECT{188, 188, 212, 212}));  // 16 % of 150 = 24
  h->setCurEqHpLp(1000, -1);
  RECT r = h->hpRect();
  // 7 % of 150 is 10.5, truncated per side before doubling, so the width is 20 and not 21.
  EXPECT_EQ(r.right - r.left, 20);   // 2 x 7 % of 150 (10 each side)
  EXPECT_EQ(r.bottom - r.top, 15);   // 10 % of 150
}

TEST(EqualizerLayout, LayoutBecomesValidOnlyWithAPlot) {
  Host<UIEqualizer> h(100, RECT{0, 0, 0, 0});
  h->setEqData(nullptr, 0, -1);
  EXPECT_FALSE(h->layoutValid());
  h->SetPos(RECT{0, 0, 300, 300}, false);
  // The data is set again once the plot has a size; the first call had nothing to lay out in.
  h->setEqData(nullptr, 0, -1);
  EXPECT_TRUE(h->layoutValid());
}

TEST(EqualizerLayout, APaintAfterAResizeLaysTheControlOutAgain) {
  Host<UIEqualizer> h(100, RECT{0, 0, 300, 300});
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  const POINT before = h->bandPoint(30);
  // No setter runs after the resize, so the new band position has to come from the paint. The 0 dB
  // line moves from y 120 to 180.
  h->SetPos(RECT{0, 0, 600, 450}, false);  // as after the window's DPI went to 150 %
  h.Paint(600, 450);
  const POINT after = h->bandPoint(30);
  EXPECT_GT(after.x, before.x);
  EXPECT_EQ(after, (POINT{h->xFromFreq(20000.0f), h->yFromGain(0.0f)}));
}

}  // namespace
}  // namespace eqtest
