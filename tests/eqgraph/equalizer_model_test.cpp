// The curve control's setters, attributes and painting rules.
#include <gtest/gtest.h>

#include <limits>

#include "curve_fixture.h"
#include "toolkit/resources.h"

namespace eqtest {
namespace {

// Drives a hosted UIEqualizer through its setters and string attributes, then reads the result
// back through accessors or from the pixels of a painted image. Each test builds its own Host,
// while table-driven tests may run several cases on one control, so a later case also shows that
// values from an earlier call do not linger. The painting tests set a background and feed the data
// before they paint, and several compare two pictures so that the difference isolates one element.
// The text resolver lives in the shared CResourceManager instance and outlasts the Host.
TEST(EqualizerModel, AllBypassFollowsTheGainsPassedIn) {
  Host<UIEqualizer> h;
  auto bands = ThirdOctaveBands();
  h->setEqData(bands.data(), 31, -1);
  EXPECT_TRUE(h->allBypass());
  bands[4].gain = 0.1f;
  h->setEqData(bands.data(), 31, -1);
  EXPECT_FALSE(h->allBypass());
  h->setEqData(bands.data(), 4, -1);  // band 4 not among those passed
  EXPECT_TRUE(h->allBypass());
  h->setEqData(bands.data(), 0, -1);
  EXPECT_TRUE(h->allBypass());
}

TEST(EqualizerModel, BandCountAndSelectionStayInsideTheBands) {
  Host<UIEqualizer> h;
  // Forty real elements back the largest count, so clamping 40 to 31 is tested without a read past
  // the array.
  std::vector<EqBand> many(40, EqBand(1.0f, 2.0f, 1000, true));
  // The count is clamped to 0..31 first, and the selection is then checked against the clamped
  // count. With {40, 35}, band 35 is among those passed but not among the 31 kept, so the
  // selection becomes -1; {31, 30} keeps the last valid index.
  struct Case { int count, selected, wantCount, wantSelected; } cases[] = {
      {40, 35, 31, -1}, {31, 30, 31, 30}, {31, 31, 31, -1}, {5, 7, 5, -1}, {5, -1, 5, -1},
      {5, -9, 5, -1},   {-3, 0, 0, -1},   {0, 0, 0, -1}};
  for (auto c : cases) {
    h->setEqData(many.data(), c.count, c.selected);
    EXPECT_EQ(h->bandCount(), c.wantCount) << c.count;
    EXPECT_EQ(h->mCurrentControlIndex, c.wantSelected) << c.count << " " << c.selected;
  }
}

TEST(EqualizerModel, ResponseCurveCountsAndFlags) {
  Host<UIEqualizer> h;
  CurveSet set = EightChannelCurves();
  // The zero sits at index 1, so the hidden curve shows that flags are matched to curves by
  // position.
  const std::int32_t eight[8] = {1, 0, 1, 1, 1, 1, 1, 1};
  // Both arrays hold the curves one after another, 512 points each: sample 100 of curve 7 is
  // element 7 * 512 + 100.
  h->setResponseCurves(set.x.data(), set.y.data(), 8, 3, eight, 0);
  EXPECT_EQ(h->curveCount(), 8);
  EXPECT_EQ(h->currentCurve(), 3);
  EXPECT_FALSE(h->curveVisible(1));
  EXPECT_TRUE(h->curveVisible(7));

  // Count 0 keeps everything.
  h->setResponseCurves(set.x.data(), set.y.data(), 0, 1, eight, 0);
  EXPECT_EQ(h->curveCount(), 8);
  EXPECT_EQ(h->curveY(7)[100], set.y[7 * 512 + 100]);

  // Two curves with two flags: the flags of curves 2..7 are not read, and those curves
  // are cleared.
  const std::int32_t two[2] = {0, 1};
  h->setResponseCurves(set.x.data(), set.y.data(), 2, 1, two, 0);
  EXPECT_EQ(h->curveCount(), 2);
  EXPECT_FALSE(h->curveVisible(0));
  EXPECT_TRUE(h->curveVisible(1));
  for (int i = 2; i < 8; ++i) {
    EXPECT_FALSE(h->curveVisible(i));
    EXPECT_EQ(h->curveX(i)[300], 0.0);
    EXPECT_EQ(h->curveY(i)[300], 0.0);
  }

  // Six curves with six flags (the manager's call), current outside them: no current.
  const std::int32_t six[6] = {1, 1, 1, 1, 1, 1};
  // Index 6 is the first one outside six curves, which pins the boundary of the range check; -1 in
  // the next call is the explicit way to have no current curve.
  h->setResponseCurves(set.x.data(), set.y.data(), 6, 6, six, 0);
  EXPECT_EQ(h->currentCurve(), -1);
  h->setResponseCurves(set.x.data(), set.y.data(), 6, -1, six, 0);
  EXPECT_EQ(h->currentCurve(), -1);
}

TEST(EqualizerModel, MoreThanEightCurvesKeepsEight) {
  Host<UIEqualizer> h;
  std::vector<double> x(12 * 512, 1000.0), y(12 * 512, 1.0);
  std::vector<std::int32_t> vis(12, 1);
  // Curve 10 exists among the twelve passed but not among the eight kept, so the current index is
  // judged after the count is cut.
  h->setResponseCurves(x.data(), y.data(), 12, 10, vis.data(), 0);
  EXPECT_EQ(h->curveCount(), 8);
  EXPECT_EQ(h->currentCurve(), -1);
}

TEST(EqualizerAttributes, CurveColorLists) {
  // The # is optional and digits are hexadecimal. Malformed entries become 0 and hold a place
  // instead of being dropped: three zeros stand between the two valid colours of the third case.
  // An empty value still yields one entry, and the last case passes fourteen colours of which
  // twelve are kept.
  struct Case {
    std::u16string value;
    std::vector<DWORD> colors;
  } cases[] = {
      {u"#FF00FF00 #FFFF0000", {0xFF00FF00, 0xFFFF0000}},
      {u"FF112233", {0xFF112233}},
      {u"#FF112233 # #zz #FF445566", {0xFF112233, 0, 0, 0xFF445566}},
      {u"", {0}},
      {u"#1 #2 #3 #4 #5 #6 #7 #8 #9 #a #b #c #d #e", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const auto& c : cases) {
    Host<UIEqualizer> h;
    h->SetAttribute(u"CurveColor", c.value);
    // A fatal check, because the loop below indexes the control's list by the expected size.
    ASSERT_EQ(h->curveColorCount(), static_cast<int>(c.colors.size()));
    for (size_t i = 0; i < c.colors.size(); ++i) EXPECT_EQ(h->curveColor(static_cast<int>(i)), c.colors[i]);
  }
}

TEST(EqualizerAttributes, PenColoursAndWidths) {
  CurveSet set = EightChannelCurves();
  const std::int32_t vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // A curve takes the list colour at its own index. Past the end of the list, the current curve
  // falls back to 0xff00c000 and the others to 0xff646464. Widths scale with the DPI and drop the
  // fraction: 3 at 150 % is 4.5 and gives 4. A 0 in the column of the current curve is a filler
  // that the loop skips.
  struct Case {
    const char16_t* colors;
    int current;
    int scale;
    DWORD c0, c1, c2, cur;
    float otherWidth, curWidth;
  } cases[] = {
      {u"#FF00FF00 #FFFF0000", 0, 100, 0, 0xFFFF0000, 0xff646464, 0xFF00FF00, 2, 2},
      {u"#FF00FF00 #FFFF0000", 5, 100, 0xFF00FF00, 0xFFFF0000, 0xff646464, 0xff00c000, 3, 2},
      {nullptr, 2, 100, 0xff646464, 0xff646464, 0, 0xff00c000, 3, 2},
      {nullptr, 2, 150, 0xff646464, 0xff646464, 0, 0xff00c000, 4, 3},
  };
  for (const auto& c : cases) {
    Host<UIEqualizer> h(c.scale);
    if (c.colors) h->SetAttribute(u"curvecolor", c.colors);
    h->setResponseCurves(set.x.data(), set.y.data(), 8, c.current, vis, 0);
    DWORD want[3] = {c.c0, c.c1, c.c2};
    for (int i = 0; i < 3; ++i) {
      // The current curve has its own expectations after the loop. With current 5, nothing is
      // skipped and all three columns are compared.
      if (i == c.current) continue;
      EXPECT_EQ(h->curvePenColor(i), want[i]) << i;
      EXPECT_EQ(h->curvePenWidth(i), c.otherWidth);
    }
    EXPECT_EQ(h->curvePenColor(c.current), c.cur);
    EXPECT_EQ(h->curvePenWidth(c.current), c.curWidth);
  }
}

TEST(EqualizerAttributes, LabelStyleFlags) {
  Host<UIEqualizer> h;
  // 37 is DT_CENTER (1) + DT_VCENTER (4) + DT_SINGLELINE (32).
  EXPECT_EQ(h->GetTextStyle(), 37u);
  // The rows build on each other, so their order matters: each expected style includes what
  // earlier rows left behind. Turning wordbreak on swaps DT_SINGLELINE for DT_WORDBREAK and
  // DT_EDITCONTROL; the later valign brings DT_SINGLELINE back and removes DT_WORDBREAK, but
  // DT_EDITCONTROL stays. Left and top add no bit, since DT_LEFT and DT_TOP are 0.
  struct Case { const char16_t* name; const char16_t* value; UINT style; } cases[] = {
      {u"align", u"left", DT_VCENTER | DT_SINGLELINE},
      {u"align", u"right", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
      {u"VALIGN", u"bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
      {u"wordbreak", u"TRUE", DT_RIGHT | DT_BOTTOM | DT_WORDBREAK | DT_EDITCONTROL},
      {u"valign", u"top", DT_RIGHT | DT_SINGLELINE | DT_EDITCONTROL},
      {u"endellipsis", u"true", DT_RIGHT | DT_SINGLELINE | DT_EDITCONTROL | DT_END_ELLIPSIS},
      {u"noprefix", u"true", DT_RIGHT | DT_SINGLELINE | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_NOPREFIX},
  };
  for (auto c : cases) {
    h->SetAttribute(c.name, c.value);
    EXPECT_EQ(h->GetTextStyle(), c.style) << std::u16string(c.name).size();
  }
  h->SetAttribute(u"font", u"3");
  h->SetAttribute(u"bypassfont", u"2");
  h->SetAttribute(u"textcolor", u"#FF123456");
  h->SetAttribute(u"textpadding", u"1,2,3,4");
  h->SetAttribute(u"curvelogo", u"logo.png");
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  h->SetAttribute(u"name", u"equalizer");
  EXPECT_EQ(h->GetFont(), 3);
  EXPECT_EQ(h->GetBypassFont(), 2);
  EXPECT_EQ(h->GetTextColor(), 0xFF123456u);
  EXPECT_EQ(h->GetTextPadding(), (RECT{1, 2, 3, 4}));
  EXPECT_EQ(h->GetCurveLogo(), u"logo.png");
  EXPECT_EQ(h->GetBkColor(), 0xFF252A33u);
  EXPECT_EQ(h->GetName(), u"equalizer");
  EXPECT_EQ(h->GetInterface(u"Curve"), h.control.get());
  EXPECT_EQ(std::u16string(h->GetClass()), u"UIEqualizer");
  EXPECT_EQ(h->GetControlFlags(), UIFLAG_SETCURSOR);
  h->SetEnabled(false);
  EXPECT_EQ(h->GetControlFlags(), 0u);
}

// ---------------------------------------------------------------- painting

constexpr QRgb kBg = 0xff252a33;

TEST(EqualizerPaint, NothingOutsideTheControl) {
  // The plot leaves a margin of 50 pixels on each side of the 400 x 400 image, where stray drawing
  // would show.
  Host<UIEqualizer> h(100, RECT{50, 50, 350, 350});
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  auto bands = ThirdOctaveBands();
  // Gains at both ends of the axis, on the first and last bands, push the band boxes into opposite
  // corners; selecting band 30 adds its value text there too.
  bands[0].gain = 12.0f;
  bands[30].gain = -18.0f;
  h->setEqData(bands.data(), 31, 30);
  h->setCurEqHpLp(20, 20000);
  CurveSet set = EightChannelCurves();
  for (double& v : set.y) v *= 5.0;  // far beyond the axes
  const std::int32_t vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  h->setResponseCurves(set.x.data(), set.y.data(), 8, 0, vis, 0);
  QImage img = h.Paint(400, 400, 0xff000000);
  int outside = 0;
  // The right and bottom edges are exclusive, so column 350 and row 350 already count as outside.
  // The mask ignores alpha.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if ((x < 50 || x >= 350 || y < 50 || y >= 350) && (img.pixel(x, y) & 0xffffff) != 0) ++outside;
  EXPECT_EQ(outside, 0);
}

TEST(EqualizerPaint, AllZeroCurveDrawsNothing) {
  Host<UIEqualizer> h;
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  h->setEqData(nullptr, 0, -1);
  h->SetAttribute(u"curvelogo", u"none.png");  // no all-bypass text either
  QImage bare = h.Paint(300, 300);
  std::vector<double> zeros(8 * 512, 0.0);
  const std::int32_t vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // All curves are flagged visible and curve 0 is current, so an unchanged picture comes from the
  // zero points and not from hidden curves.
  h->setResponseCurves(zeros.data(), zeros.data(), 8, 0, vis, 0);
  EXPECT_EQ(h.Paint(300, 300), bare);
}

// A point whose frequency or level is not finite (in single precision) is left out of its
// curve. With level lines, leaving a point out changes no pixel: the picture equals the
// one of the same curves with every point valid. A point drawn at a clamped or wrapped
// position would put a spike into its column.
TEST(EqualizerPaint, NonFinitePointsAreSkipped) {
  Host<UIEqualizer> h;
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  h->setEqData(nullptr, 0, -1);
  CurveSet clean = EightChannelCurves();
  // Eight separate levels from -12 to 9 dB, all within the axis of -18 to 12 dB.
  for (int c = 0; c < 8; ++c)
    for (int i = 0; i < 512; ++i) clean.y[c * 512 + i] = -12.0 + 3.0 * c;
  const std::int32_t vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  h->setResponseCurves(clean.x.data(), clean.y.data(), 8, 0, vis, 0);
  const QImage reference = h.Paint(300, 300);
  CurveSet set = clean;
  // 1e300 is finite as a double but overflows to infinity as a float, so a check made before the
  // conversion would let it through.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e300, -1e300};
  // Six points of each curve, all inside the drawn range, so that each curve keeps a point
  // count that the Bezier call takes (3k + 1).
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 3; ++k) {
      // The y indices (250, 290, 330) and x indices (270, 310, 350), each shifted by c, do not
      // meet, so six different points are lost. Taking away 6 = 2 * 3 points keeps the form 3k +
      // 1. Curve 0 gets bad values 0, 1, 2 in y and 2, 3, 4 in x.
      set.y[c * 512 + 250 + 40 * k + c] = bad[(k + c) % 5];
      set.x[c * 512 + 270 + 40 * k + c] = bad[(k + c + 2) % 5];
    }
  h->setResponseCurves(set.x.data(), set.y.data(), 8, 0, vis, 0);
  const QImage painted = h.Paint(300, 300);
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) differing += painted.pixel(x, y) != reference.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST(EqualizerPaint, BypassTextOrLogo) {
  // The resolver is global state, so the test clears it at the end to keep it from reaching later
  // tests. Other ids come back unchanged.
  CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
    return id == u"${all_bypass}" ? CDuiString(u"ALL BYPASS") : CDuiString(id);
  });
  Host<UIEqualizer> h;
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  h->setEqData(nullptr, 0, -1);
  ASSERT_TRUE(h->allBypass());
  QImage withText = h.Paint(300, 300);
  h->SetAttribute(u"curvelogo", u"missing.png");  // a logo replaces the text, whatever the gains
  QImage withLogo = h.Paint(300, 300);
  // The text, in 0x77777777, lies from 40 pixels below the top of the plot.
  int above = 0, below = 0;
  // Both pictures share everything but the text or logo, so differing pixels locate the text
  // without depending on its font or exact shape.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x)
      if (withText.pixel(x, y) != withLogo.pixel(x, y)) ++(y < 40 ? above : below);
  EXPECT_EQ(above, 0);
  EXPECT_GT(below, 20);
  CResourceManager::GetInstance()->SetTextResolver(nullptr);
}

TEST(EqualizerPaint, SelectedBandAndHandlesUseTheSelectionColour) {
  Host<UIEqualizer> h;
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  auto bands = ThirdOctaveBands();
  bands[17] = EqBand(3.0f, 5.8f, 1000, true);
  h->setDragAllDirection(true);
  h->setEqData(bands.data(), 31, 17);
  QImage img = h.Paint(300, 300);
  // The handle rectangle is read once and reused after the colour change, which does not move the
  // layout.
  RECT q = h->qHandleRectOf(0);
  // Red is the selection colour in effect until selectcolor is set.
  EXPECT_EQ(img.pixel(q.left, q.top + 3) & 0xffffff, 0xff0000u);  // frame of a Q handle
  EXPECT_GT(CountColor(img, 0xffff0000, 60, QRect(h->valueTextRectOf().left, h->valueTextRectOf().top, 150, 15)), 5);
  h->SetAttribute(u"selectcolor", u"#FF19B3C7");
  img = h.Paint(300, 300);
  EXPECT_EQ(img.pixel(q.left, q.top + 3) & 0xffffff, 0x19b3c7u);
}

}  // namespace
}  // namespace eqtest
