// The curve's readouts: each band's number beside its point, off the current curve and
// apart from the other numbers; the selected band's value text on a backing the curve
// does not cross; the all-bypass text kept off a curve the crossovers have shaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "eqgraph/response_engine.h"
#include "tests/eqgraph/curve_fixture.h"
#include "toolkit/resources.h"

namespace eqtest {
namespace {

constexpr RECT kPlot{0, 0, 860, 230};

// The current curve of a channel with these bands and crossovers, as the manager hands it
// over: one curve of 512 points.
void ChannelCurve(const std::vector<EqBand>& bands, FilterMath::CrossoverFilter hp, FilterMath::CrossoverFilter lp,
                  std::vector<double>& x, std::vector<double>& y) {
  using namespace FilterMath;
  const ResponseGrid& grid = ResponseGrid::Standard();
  std::vector<PeakingBand> pb;
  for (const EqBand& b : bands)
    if (b.gain != 0.0f) pb.push_back({static_cast<double>(b.freq), b.gain, b.q});
  x.assign(grid.frequencies(), grid.frequencies() + 512);
  y.assign(512, 0.0);
  ChannelResponse(grid, hp, lp, pb.data(), static_cast<int>(pb.size()), nullptr, nullptr, y.data());
}

struct Shown {
  Host<UIEqualizer> h{100, kPlot};
  std::vector<double> x, y;
  QImage image;

  Shown(const std::vector<EqBand>& bands, int selected, bool parametric, FilterMath::CrossoverFilter hp,
        FilterMath::CrossoverFilter lp) {
    h->SetAttribute(u"bkcolor", u"#FF161A1F");
    h->SetAttribute(u"currentcurvecolor", u"#FF19B3C7");
    h->SetAttribute(u"selectcolor", u"#FF19B3C7");
    h->setDragAllDirection(parametric);
    ChannelCurve(bands, hp, lp, x, y);
    std::vector<EqBand> shown = bands;
    h->setEqData(shown.data(), 31, selected);
    h->setCurEqHpLp(hp.bypass ? -1 : hp.freq, lp.bypass ? -1 : lp.freq);
    const std::int32_t vis[1] = {1};
    h->setResponseCurves(x.data(), y.data(), 1, 0, vis, 0);
    image = h.Paint(kPlot.right, kPlot.bottom);
  }

  // The current curve's drawn pixels, from its values.
  std::vector<POINT> CurvePixels() {
    std::vector<POINT> out;
    for (int k = 0; k < 512; ++k)
      if (x[k] >= 20 && x[k] <= 20000)
        out.push_back(POINT{h->xFromFreq(static_cast<float>(x[k])), h->yFromGain(static_cast<float>(y[k]))});
    return out;
  }
  bool CurveCrosses(const RECT& r) {
    // Between neighbouring points the curve covers every y from one to the other.
    auto pts = CurvePixels();
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      const int x0 = std::min(pts[k].x, pts[k + 1].x), x1 = std::max(pts[k].x, pts[k + 1].x);
      const int y0 = std::min(pts[k].y, pts[k + 1].y), y1 = std::max(pts[k].y, pts[k + 1].y);
      if (x1 >= r.left && x0 < r.right && y1 >= r.top && y0 < r.bottom) return true;
    }
    return false;
  }
};

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const FilterMath::CrossoverFilter kOff{20, 1, 1, true};
const FilterMath::CrossoverFilter kOffLp{20000, 1, 1, true};

TEST(Readouts, BandNumbersStandOffTheCurveAndApart) {
  struct Case {
    const char* what;
    std::vector<EqBand> bands;
    bool parametric;
  };
  auto third = ThirdOctaveBands();
  auto boosted = third;
  boosted[8].gain = 6.7f;
  boosted[20].gain = -4.0f;
  // Bands that share a frequency (parametric mode lets them meet).
  auto shared = third;
  for (int i : {14, 15, 16, 17}) shared[i].freq = 1000;
  shared[16].gain = 3.0f;
  const Case cases[] = {{"flat", third, false}, {"boost and cut", boosted, false}, {"shared frequency", shared, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown s(c.bands, -1, c.parametric, kOff, kOffLp);
    for (int i = 0; i < 31; ++i) {
      const RECT r = s.h->bandLabelRectOf(i);
      EXPECT_FALSE(s.CurveCrosses(r)) << "band " << i + 1;
      EXPECT_TRUE(r.left >= kPlot.left && r.right <= kPlot.right && r.top >= kPlot.top && r.bottom <= kPlot.bottom);
      for (int j = 0; j < i; ++j) EXPECT_FALSE(Overlap(r, s.h->bandLabelRectOf(j))) << i + 1 << " and " << j + 1;
    }
    // The numbers are drawn where they were placed: white glyph pixels in each.
    for (int i = 0; i < 31; ++i)
      EXPECT_GT(CountColor(s.image, qRgb(255, 255, 255), 60, [&] {
                  const RECT r = s.h->bandLabelRectOf(i);
                  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
                }()), 1)
          << "band " << i + 1;
  }
}

TEST(Readouts, TheValueTextHasABackingTheCurveDoesNotCross) {
  auto bands = ThirdOctaveBands();
  bands[11].gain = 6.7f;  // 250 Hz
  bands[11].freq = 302;
  for (bool parametric : {false, true}) {
    SCOPED_TRACE(parametric ? "parametric" : "graphic");
    Shown s(bands, 11, parametric, kOff, kOffLp);
    const RECT box = s.h->valueBoxOf();
    ASSERT_LT(box.left, box.right);
    EXPECT_FALSE(s.CurveCrosses(box));
    EXPECT_FALSE(Overlap(box, s.h->bandLabelRectOf(11)));
    // The backing: the panel colour fills the box around the text, and the box holds the
    // whole text.
    const QRect q(box.left, box.top, box.right - box.left, box.bottom - box.top);
    EXPECT_GT(CountColor(s.image, qRgb(0x25, 0x2a, 0x33), 6, q), q.width() * q.height() / 3);
    EXPECT_GT(CountColor(s.image, qRgb(0x19, 0xb3, 0xc7), 40, q), 20);  // the text
    const SIZE text = s.h->MeasureText(s.h->valueText());
    EXPECT_GE(box.right - box.left, text.cx);
    if (parametric) {
      EXPECT_EQ(s.h->valueText(), u"302 Hz 5.80 Q 6.7 dB");
    }
  }
}

TEST(Readouts, TheAllBypassTextKeepsOffACurveTheCrossoversShaped) {
  CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
    return id == u"${all_bypass}" ? CDuiString(u"EQ flat") : CDuiString(id);
  });
  struct Case {
    const char* what;
    FilterMath::CrossoverFilter hp, lp;
  } cases[] = {{"no crossover", kOff, kOffLp},
               {"high-pass at 300 Hz", {300, 4, 2, false}, kOffLp},
               // Its slope runs through the middle of the plot, below the 0 dB line.
               {"high-pass at 640 Hz", {640, 4, 2, false}, kOffLp},
               {"band-pass 200 Hz .. 2 kHz", {200, 4, 2, false}, {2000, 4, 2, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown s(ThirdOctaveBands(), -1, false, c.hp, c.lp);
    ASSERT_TRUE(s.h->allBypass());
    // Where the glyphs are: the picture with the text against the one without.
    const QImage with = s.image;
    CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
      return id == u"${all_bypass}" ? CDuiString() : CDuiString(id);
    });
    s.h->Invalidate();
    const QImage without = s.h.Paint(kPlot.right, kPlot.bottom);
    CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
      return id == u"${all_bypass}" ? CDuiString(u"EQ flat") : CDuiString(id);
    });
    RECT glyphs{10000, 10000, -1, -1};
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixel(x, y) != without.pixel(x, y)) {
          glyphs.left = std::min<LONG>(glyphs.left, x);
          glyphs.top = std::min<LONG>(glyphs.top, y);
          glyphs.right = std::max<LONG>(glyphs.right, x + 1);
          glyphs.bottom = std::max<LONG>(glyphs.bottom, y + 1);
        }
    ASSERT_LT(glyphs.left, glyphs.right) << "the text is drawn";
    EXPECT_FALSE(s.CurveCrosses(glyphs));
  }
  CResourceManager::GetInstance()->SetTextResolver(nullptr);
}

}  // namespace
}  // namespace eqtest
