// The selectable button, the circular progress and the controls no window creates.
#include <gtest/gtest.h>

#include <QBuffer>

#include "curve_fixture.h"
#include "curve_window.h"
#include "eqgraph/chart_view.h"
#include "eqgraph/circle_progress.h"
#include "eqgraph/my_combo.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/wnd_ui.h"
#include "toolkit/resources.h"

namespace eqtest {
namespace {

using driver::UiDriver;

// Registers a strip image of `parts` solid colours, each `w` x 10 pixels.
void AddStrip(const std::u16string& name, int parts, int w) {
  // Part p fills columns p * w to (p + 1) * w - 1 in red, green or blue, so one sampled pixel
  // tells which part a control has drawn.
  QImage img(parts * w, 10, QImage::Format_ARGB32);
  const QRgb colors[3] = {0xffff0000, 0xff00ff00, 0xff0000ff};
  for (int p = 0; p < parts; ++p)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(p * w + x, y, colors[p % 3]);
  // The strip is encoded as PNG in memory because the cache is handed the bytes of an image file,
  // not pixels.
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  CImageCache::GetInstance()->AddImage(name, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       static_cast<size_t>(bytes.size()), 0);
}

// Runs strips of three, two and one parts. With two parts the pushed look shares the hot part;
// with one part there is neither a hot nor a pushed image. The image strings are read after the
// first paint.
TEST(SButton, StripIsCutOnceIntoSelectedHotAndPushed) {
  struct Case {
    int parts, width;
    const char16_t *sel, *hot, *pushed;
  } cases[] = {
      {3, 30, u"source='0,0,30,10'", u"source='30,0,60,10'", u"source='60,0,90,10'"},
      {2, 30, u"source='0,0,30,10'", u"source='30,0,60,10'", u"source='30,0,60,10'"},
      {1, 40, u"source='0,0,40,10'", u"", u""},
  };
  for (const auto& c : cases) {
    // Each case has its own image name, so the strips stay apart in the shared cache. The
    // single-character digit limits the part counts to 0 .. 9.
    const std::u16string name = u"strip" + std::u16string(1, char16_t(u'0' + c.parts)) + u".png";
    AddStrip(name, c.parts, c.width);
    Host<CSButtonUI> h(100, RECT{0, 0, 30, 10});
    h->SetAttribute(u"SelectedStateImage", u"file='" + name + u"'");
    h->SetAttribute(u"selectedstatecount", std::u16string(1, char16_t(u'0' + c.parts)));
    h->SetSelected(true);
    QImage img = h.Paint(30, 10);
    const std::u16string prefix = u"res='" + name + u"' restype='' dest='0,0,0,0' ";
    EXPECT_EQ(h->GetSelectedImage(), prefix + c.sel);
    EXPECT_EQ(h->GetSelectedHotImage(), *c.hot ? prefix + c.hot : u"");
    EXPECT_EQ(h->GetSelectedPushedImage(), *c.pushed ? prefix + c.pushed : u"");
    EXPECT_EQ(img.pixel(15, 5), 0xffff0000u);  // the selected part
    h->SetState(h->GetState() | UISTATE_HOT);
    // Part 1 is green. A one-part strip has no hot image, so its hot look is not sampled.
    if (c.parts > 1) {
      EXPECT_EQ(h.Paint(30, 10).pixel(15, 5), 0xff00ff00u);
    }
  }
}

// The explicit image names the third part, columns 60 to 89, which is blue. A cut of the strip
// would have put the red first part there and filled in a hot image.
TEST(SButton, ExplicitSelectedImageIsNeverCut) {
  AddStrip(u"strip3b.png", 3, 30);
  Host<CSButtonUI> h(100, RECT{0, 0, 30, 10});
  h->SetAttribute(u"selectedimage", u"file='strip3b.png' source='60,0,90,10'");
  h->SetAttribute(u"selectedstateimage", u"strip3b.png");
  h->SetAttribute(u"selectedstatecount", u"3");
  h->SetAttribute(u"selected", u"True");
  QImage img = h.Paint(30, 10);
  EXPECT_EQ(h->GetSelectedImage(), u"file='strip3b.png' source='60,0,90,10'");
  EXPECT_TRUE(h->GetSelectedHotImage().empty());
  EXPECT_EQ(img.pixel(15, 5), 0xff0000ffu);
}

TEST(SButton, SelectedWithoutLookDrawsNoBackground) {
  Host<CSButtonUI> h(100, RECT{0, 0, 40, 20});
  h->SetAttribute(u"bkcolor", u"#FF808080");
  EXPECT_EQ(h.Paint(40, 20).pixel(20, 10), 0xff808080u);
  h->SetSelected(true);
  // Black is the fill that Host::Paint gives the image, so the selected button has painted nothing
  // here, not even its own bkcolor.
  EXPECT_EQ(h.Paint(40, 20).pixel(20, 10), 0xff000000u);
  h->SetAttribute(u"selectedbkcolor", u"#FF19B3C7");
  EXPECT_EQ(h.Paint(40, 20).pixel(20, 10), 0xff19b3c7u);
}

TEST(SButton, SelectedTextColours) {
  Host<CSButtonUI> h(100, RECT{0, 0, 60, 20});
  // U+2588 is the full block: it covers its cell with solid text colour, which leaves far more
  // matching pixels than the thin, blended strokes of letters.
  h->SetText(u"\u2588\u2588\u2588\u2588");
  h->SetAttribute(u"textcolor", u"#FF0000FF");
  h->SetAttribute(u"selectedtextcolor", u"#FF00FF00");
  h->SetAttribute(u"selectedhottextcolor", u"#FFFF0000");
  // Every call paints again, so each check sees the state set just before it.
  auto has = [&](QRgb c) { return CountColor(h.Paint(60, 20), c, 30) > 10; };
  EXPECT_TRUE(has(0xff0000ff));
  h->SetSelected(true);
  EXPECT_TRUE(has(0xff00ff00));
  h->SetState(h->GetState() | UISTATE_HOT);
  EXPECT_TRUE(has(0xffff0000));
  EXPECT_EQ(h->GetTextColor(), 0xFF0000FFu);  // unchanged by painting
}

TEST(SButton, ClickRaisesClickAndKeepsTheSelection) {
  CurveWindow w(uR"(<Window size="200,100"><VerticalLayout>
      <SButton name="btn_connect" height="30" text="connect"/></VerticalLayout></Window>)");
  w.Open();
  auto* b = w.Get<CSButtonUI>(u"btn_connect");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::u16string(b->GetClass()), u"SButtonUI");
  EXPECT_EQ(b->GetInterface(u"SButton"), b);
  EXPECT_NE(b->GetInterface(u"Button"), nullptr);
  b->SetSelected(true);
  // Selecting from code is silent: nothing at all has been recorded since the window opened.
  EXPECT_TRUE(w.seen.empty());
  EXPECT_EQ(b->GetState() & UISTATE_SELECTED, UISTATE_SELECTED);
  UiDriver::Click(b);
  EXPECT_TRUE(b->IsSelected());
  auto clicks = [&] {
    int n = 0;
    for (auto& x : w.seen) n += x.type == u"click";
    return n;
  };
  EXPECT_EQ(clicks(), 1);
  EXPECT_TRUE(b->Activate());
  EXPECT_TRUE(b->IsSelected());
  // Counts all notifications, not only clicks, so that deselecting is shown to raise none of any
  // type.
  const size_t before = w.seen.size();
  b->SetSelected(false);
  EXPECT_EQ(w.seen.size(), before);
  // One click came from the driver and one from Activate().
  EXPECT_EQ(clicks(), 2);
  w.DestroyWindow();
  UiDriver::Pump();
}

TEST(SButton, DisablingKeepsOnlyTheSelectedState) {
  Host<CSButtonUI> h;
  h->SetSelected(true);
  h->SetState(h->GetState() | UISTATE_HOT | UISTATE_PUSHED | UISTATE_FOCUSED);
  h->SetEnabled(false);
  // The whole mask is compared, so hot, pushed and focused must be gone, and no other bit may
  // stand for being disabled.
  EXPECT_EQ(h->GetState(), UISTATE_SELECTED);
  h->SetEnabled(true);
  h->SetSelected(false);
  // SetState replaces the mask, so hot is the only bit left to lose and the result must be 0.
  h->SetState(UISTATE_HOT);
  h->SetEnabled(false);
  EXPECT_EQ(h->GetState(), 0u);
}

// The sweep is 360 * (value - min) / (max - min) in whole degrees: 20 .. 120 at 70 gives 360 * 50
// / 100 = 180, and 0 .. 7 at 1 gives 51 from 51.4. An empty range gives 0.
TEST(CircleProgress, SweepOfTheValue) {
  struct Case { int min, max, value, sweep; } cases[] = {
      {0, 100, 25, 90}, {0, 100, 0, 0}, {20, 120, 70, 180}, {0, 100, 100, 360}, {0, 3, 1, 120},
      {0, 7, 1, 51}, {5, 5, 5, 0}};
  for (auto c : cases) {
    Host<CCircleProgressUI> h;
    h->SetMinValue(c.min);
    h->SetMaxValue(c.max);
    h->SetValue(c.value);
    EXPECT_EQ(h->SweepDegrees(), c.sweep) << c.min << " " << c.max << " " << c.value;
  }
}

TEST(CircleProgress, RingGrowsClockwiseFromTheBottom) {
  Host<CCircleProgressUI> h(100, RECT{0, 0, 100, 100});
  h->SetAttribute(u"bkcolor", u"#FF404040");
  h->SetAttribute(u"forecolor", u"#FF19B3C7");
  // No range is set, so the test relies on the default one making 25 a quarter turn. Clockwise
  // from the bottom, (35, 95) lies at about 18 degrees and (4, 60) at about 78, both within 90;
  // (65, 95) lies at about 342.
  h->SetValue(25);
  QImage img = h.Paint(100, 100);
  EXPECT_EQ(img.pixel(35, 95), 0xff19b3c7u);  // bottom, just left of centre: inside the sweep
  EXPECT_EQ(img.pixel(4, 60), 0xff19b3c7u);   // left side, below the middle
  EXPECT_EQ(img.pixel(65, 95), 0xff404040u);  // bottom right: not yet
  EXPECT_EQ(img.pixel(50, 3), 0xff404040u);   // top
  EXPECT_EQ(img.pixel(50, 50), 0xffffffffu);  // inner disc
  // An empty range draws no pie, and nothing fails.
  h->SetMaxValue(0);
  // The range is now 0 .. 0 while the value was left at 25; the ring must fall back to the
  // background colour.
  h->SetMinValue(0);
  img = h.Paint(100, 100);
  EXPECT_EQ(img.pixel(35, 95), 0xff404040u);
  Host<CCircleProgressUI> tiny(100, RECT{0, 0, 15, 15});
  // Nothing is compared: painting a control this small only has to finish.
  tiny.Paint(20, 20);
}

// An index may equal the current size, which appends: the list goes a, then b a, then b a c. With
// three items, 4 and -1 are refused and leave the list as it is.
TEST(ChartView, ItemsInsertOnlyWithinTheList) {
  Host<CChartViewUI> h;
  EXPECT_TRUE(h->Add(u"a", 1));
  EXPECT_TRUE(h->AddAt(u"b", 2, 0));
  EXPECT_TRUE(h->AddAt(u"c", 3, 2));
  EXPECT_FALSE(h->AddAt(u"d", 4, 4));
  EXPECT_FALSE(h->AddAt(u"e", 5, -1));
  ASSERT_EQ(h->Items().size(), 3u);
  EXPECT_EQ(h->Items()[0].name, u"b");
  EXPECT_EQ(h->Items()[2].name, u"c");
}

TEST(ChartView, AttributesAreCaseSensitive) {
  Host<CChartViewUI> h;
  h->SetAttribute(u"view", u"histpgram");
  EXPECT_EQ(h->GetView(), CChartViewUI::kHistogram);
  h->SetAttribute(u"view", u"Pie");
  // The view was moved off pie first, so a wrongly accepted "Pie" would show.
  EXPECT_EQ(h->GetView(), CChartViewUI::kHistogram);
  h->SetAttribute(u"view", u"pie");
  EXPECT_EQ(h->GetView(), CChartViewUI::kPie);
  h->SetAttribute(u"showtext", u"TRUE");
  EXPECT_FALSE(h->IsShowText());
  h->SetAttribute(u"pillarimagewidth", u"12");
  h->SetAttribute(u"bkcolor", u"#FF010203");
  EXPECT_EQ(h->GetPillarImageWidth(), 12);
  EXPECT_EQ(h->GetBkColor(), 0xFF010203u);
}

TEST(ChartView, PieAndHistogramGeometry) {
  Host<CChartViewUI> h(100, RECT{0, 0, 310, 210});
  h->Add(u"one", 1);
  h->Add(u"three", 3);
  QImage img = h.Paint(310, 210);
  // d = min(310 - 110, 210 - 10) = 200, centred in that area 5 pixels in.
  EXPECT_EQ(h->LastPieRect(), (RECT{5, 5, 205, 205}));
  // Value 1 of a total of 4 spans 0 to 90 degrees, the lower right quarter as y grows downwards.
  // From the centre (105, 105) this pixel lies at about 6 degrees; (60, 60) lies at 225, in the
  // second slice.
  EXPECT_EQ(img.pixel(150, 110), 0xff3f96f5u);  // first slice, from 0 degrees clockwise
  EXPECT_EQ(img.pixel(60, 60), 0xffff5a01u);    // second slice
  h->SetView(CChartViewUI::kHistogram);
  h->SetAttribute(u"pillarimagewidth", u"31");
  // The columns are those of the latest paint, so the new view has to be painted before they are
  // read.
  h.Paint(310, 210);
  ASSERT_EQ(h->LastColumns().size(), 2u);
  // gap = 2 * (310 / 31) = 20; heights (210 - 25) * v / 3.
  EXPECT_EQ(h->LastColumns()[0], (RECT{20, 185 - 61, 51, 185}));
  // The second column starts one gap after the first ends, 51 + 20 = 71. Heights scale to the
  // largest value, so 3 takes the full 185 and reaches row 0, while 1 gets 61 of 61.7.
  EXPECT_EQ(h->LastColumns()[1], (RECT{71, 0, 102, 185}));
}

TEST(ChartView, DegenerateChartsDrawNothing) {
  Host<CChartViewUI> h(100, RECT{0, 0, 300, 200});
  QImage blank = h.Paint(300, 200);
  h->Add(u"zero", 0.0);
  h->Add(u"nil", 0.0);
  EXPECT_EQ(h.Paint(300, 200), blank);
  EXPECT_TRUE(IsRectEmpty(h->LastPieRect()));
  h->SetView(CChartViewUI::kHistogram);
  h->SetAttribute(u"pillarimagewidth", u"20");
  EXPECT_EQ(h.Paint(300, 200).pixel(150, 190), blank.pixel(150, 190));
  EXPECT_TRUE(h->LastColumns().empty());
  // With a value above zero in the list, only the zero pillar width can be what keeps the columns
  // away.
  h->Add(u"one", 1.0);
  h->SetAttribute(u"pillarimagewidth", u"0");
  h.Paint(300, 200);
  EXPECT_TRUE(h->LastColumns().empty());
}

TEST(MyCombo, BackgroundIsAnEllipse) {
  Host<CMyComboUI> h(100, RECT{0, 0, 100, 40});
  EXPECT_EQ(std::u16string(h->GetClass()), u"MyCombo");
  h->SetAttribute(u"bkcolor", u"#FF19B3C7");
  QImage img = h.Paint(100, 40);
  EXPECT_EQ(img.pixel(50, 20), 0xff19b3c7u);
  // The corner lies outside the ellipse inscribed in 100 x 40 and keeps the image's fill; a
  // rectangular background would have coloured it.
  EXPECT_EQ(img.pixel(1, 1), 0xff000000u);
}

TEST(WndControl, CarriesItsWindowOverItself) {
  CurveWindow host(uR"(<Window size="300,200"><VerticalLayout><Control height="50"/>
      <Control name="slot"/></VerticalLayout></Window>)");
  host.Open();
  CurveWindow child(uR"(<Window size="10,10"><VerticalLayout/></Window>)");
  child.Open();
  CWndUI* wnd = new CWndUI;
  EXPECT_EQ(std::u16string(wnd->GetClass()), u"Wnd");
  wnd->SetManager(&host.PM(), nullptr, true);
  wnd->SetPos(RECT{20, 50, 120, 150}, false);
  // Attaching moves the child to the control's rectangle, converted from the host's client area to
  // the screen, and sizes it 100 x 100 in place of its own 10 x 10.
  wnd->Attach(child.GetHWND());
  RECT r = child.GetWindowRect();
  POINT origin = host.ClientToScreen(POINT{20, 50});
  EXPECT_EQ(r.left, origin.x);
  EXPECT_EQ(r.top, origin.y);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 100);
  wnd->SetVisible(false);
  EXPECT_FALSE(child.IsWindowVisible());
  wnd->SetVisible(true);
  EXPECT_TRUE(child.IsWindowVisible());
  // The control was never added to the host's layout, so the test owns it. It goes first, while
  // both the manager it points to and the attached window still exist.
  delete wnd;
  child.DestroyWindow();
  host.DestroyWindow();
  UiDriver::Pump();
}

}  // namespace
}  // namespace eqtest
