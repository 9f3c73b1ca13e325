// The curve controls in real windows: the event path from the window, and pictures of
// the main window's curve with eight curves at 100 % and 150 % and of the
// auto-calibration view with spectra (written as PNG files for a look).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <cmath>
#include <random>

#include "curve_window.h"
#include "eqgraph/response_engine.h"
#include "eqgraph/ui_equalizer_ac.h"
#include "toolkit/host_widget.h"
#include "toolkit/resources.h"

namespace eqtest {
namespace {

using driver::UiDriver;

// The look of the main window: dark panels, six channel hues and two more, the accent for
// the current curve and the selection.
const char16_t* kCurveLayout = uR"(<Window size="880,330">
  <Font id="0" size="12" default="true"/>
  <Font id="1" size="22" bold="true"/>
  <VerticalLayout bkcolor="#FF1B1E24" padding="0,0,0,0">
    <Curve name="equalizer" padding="10,10,10,10" bkcolor="#FF252A33" font="0" bypassfont="1"
      curvecolor="#FF4F8FF7 #FFF2994A #FF56C271 #FFE0598B #FFB48CF2 #FFE6C84F #FFFF7A6B #FFC0C6CF"
      currentcurvecolor="#FF19B3C7" selectcolor="#FF19B3C7"/>
  </VerticalLayout>
</Window>)";

const char16_t* kAcLayout = uR"(<Window size="720,400">
  <Font id="0" size="12" default="true"/>
  <VerticalLayout bkcolor="#FF1B1E24">
    <CurveAc name="curve_ac" padding="10,10,10,10" bkcolor="#FF252A33"/>
  </VerticalLayout>
</Window>)";

class CurveRender : public ::testing::Test {
 protected:
  void SetUp() override { UiDriver::Init(); }
  void TearDown() override {
    if (w && w->GetHWND()) w->DestroyWindow();
    UiDriver::Pump();
  }
  CurveWindow* Open(const char16_t* xml, int scale = 100) {
    w = std::make_unique<CurveWindow>(xml);
    w->Open();
    if (scale != 100) w->PM().SetDPI(static_cast<int>(std::lround(scale * 96 / 100.0)));
    UiDriver::Pump();
    w->PM().UpdateLayout();
    return w.get();
  }
  std::unique_ptr<CurveWindow> w;
};

// A channel's bands as the manager passes them: a few boosts and cuts, the rest flat.
std::vector<EqBand> DemoBands() {
  auto b = ThirdOctaveBands();
  b[3] = EqBand(4.5f, 2.0f, 40, true);
  b[8] = EqBand(-3.0f, 3.0f, 125, true);
  b[12] = EqBand(2.0f, 2.5f, 315, true);
  b[17] = EqBand(3.0f, 5.8f, 1000, true);
  b[22] = EqBand(-6.5f, 2.0f, 3150, true);
  b[27] = EqBand(5.0f, 1.5f, 10000, true);
  return b;
}

void Feed(UIEqualizer* eq, int current, bool parametric) {
  auto bands = DemoBands();
  eq->setDragAllDirection(parametric);
  eq->setEqData(bands.data(), 31, 17);
  eq->setCurEqHpLp(60, 16000);
  CurveSet set = EightChannelCurves();
  // The current channel's curve is the response of the bands and crossovers shown.
  std::vector<FilterMath::PeakingBand> pb;
  for (const EqBand& b : bands) pb.push_back({static_cast<double>(b.freq), b.gain, b.q});
  FilterMath::ChannelResponse(FilterMath::ResponseGrid::Standard(), {60, 2, 1, false}, {16000, 2, 1, false},
                              pb.data(), 31, nullptr, nullptr, set.y.data() + 512 * current);
  const std::int32_t vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  eq->setResponseCurves(set.x.data(), set.y.data(), 8, current, vis, 0);
}

TEST_F(CurveRender, EventsArriveThroughTheWindow) {
  Open(kCurveLayout);
  auto* eq = w->Get<UIEqualizer>(u"equalizer");
  ASSERT_NE(eq, nullptr);
  Feed(eq, 0, false);
  POINT p = eq->bandPoint(17);
  RECT pos = eq->GetPos();
  POINT at{p.x - pos.left, p.y - pos.top};
  UiDriver::Move(eq, at);
  UiDriver::Press(eq, at);
  EXPECT_EQ(eq->mCaptureState, UIEqualizer::INDEX_CAPTURED);
  UiDriver::Move(eq, POINT{at.x, at.y - 40}, true);
  UiDriver::Release(eq, POINT{at.x, at.y - 40});
  EXPECT_EQ(eq->mCaptureState, UIEqualizer::IDLE);
  EXPECT_GT(eq->mBands[17].gain, 3.0f);
  ASSERT_GE(w->seen.size(), 2u);
  EXPECT_EQ(w->seen.back(), (Seen{u"equalizer_eq", u"17"}));
}

class CurveRenderScale : public CurveRender, public ::testing::WithParamInterface<int> {};

TEST_P(CurveRenderScale, EightCurves) {
  const int scale = GetParam();
  Open(kCurveLayout, scale);
  auto* eq = w->Get<UIEqualizer>(u"equalizer");
  ASSERT_NE(eq, nullptr);
  Feed(eq, 2, true);
  RECT pos = eq->GetPos();
  EXPECT_EQ(pos.right - pos.left, 860 * scale / 100);
  const std::string file = RenderPath("equalizer_" + std::to_string(scale) + ".png");
  ASSERT_TRUE(UiDriver::RenderToPng(w.get(), file));
  QImage img(QString::fromStdString(file));
  ASSERT_FALSE(img.isNull());
  const QRect plot(pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top);
  EXPECT_GT(CountColor(img, 0xff19b3c7, 30, plot), 300 * scale / 100);  // current curve
  for (QRgb hue : {0xff4f8ff7u, 0xfff2994au, 0xffe0598bu}) EXPECT_GT(CountColor(img, hue, 30, plot), 100);
  EXPECT_EQ(CountColor(img, 0xff252a33, 0, QRect(0, 0, pos.left, img.height())), 0);  // plot stays inside
}

// The layers that keep the grid and the curves a drag leaves alone give the same pixels
// as drawing everything: the window is rendered both ways after each change a user or the
// manager makes, the layers warm from the step before.
TEST_P(CurveRenderScale, LayersGiveTheSamePixelsAsDrawingEverything) {
  const int scale = GetParam();
  Open(kCurveLayout, scale);
  auto* eq = w->Get<UIEqualizer>(u"equalizer");
  ASSERT_NE(eq, nullptr);
  CurveSet set = EightChannelCurves();
  std::int32_t vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  auto bands = DemoBands();
  int current = 2;
  auto push = [&](int selected) {
    eq->setEqData(bands.data(), 31, selected);
    eq->setCurEqHpLp(60, 16000);
    eq->setResponseCurves(set.x.data(), set.y.data(), 8, current, vis, 0);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"first paint", [&] { eq->setDragAllDirection(true); push(17); }},
      {"another band selected", [&] { push(5); }},
      {"a drag step changes the current curve",
       [&] {
         bands[5].gain += 2.0f;
         for (int i = 100; i < 300; ++i) set.y[512 * current + i] += 0.8;
         push(5);
       }},
      {"the next channel becomes current", [&] { current = 3; push(-1); }},
      {"a channel hidden", [&] { vis[6] = 0; push(-1); }},
      {"a channel's curve from the device", [&] { for (int i = 0; i < 512; ++i) set.y[512 * 0 + i] *= 0.5; push(-1); }},
      {"all bands flat: the bypass text",
       [&] {
         CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
           return id == u"${all_bypass}" ? CDuiString(u"EQ bypassed") : CDuiString(id);
         });
         bands = ThirdOctaveBands();
         push(-1);
       }},
      {"the other language", [&] {
         CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
           return id == u"${all_bypass}" ? CDuiString(u"均衡已旁路") : CDuiString(id);
         });
         eq->Invalidate();
       }},
  };
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // The window's own paint path, into memory.
    QWidget* host = w->GetHost();
    ASSERT_NE(host, nullptr);
    const QImage a = host->grab().toImage();
    eq->setLayerCache(false);
    const QImage b = host->grab().toImage();
    eq->setLayerCache(true);
    if (n++ == 6) a.save(QString::fromStdString(RenderPath("equalizer_layers_" + std::to_string(scale) + ".png")));
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
  CResourceManager::GetInstance()->SetTextResolver(nullptr);
}

// A paint of part of the control (a band's number under the pointer) copies that part of
// the layers: it matches a full paint drawn without them.
TEST(CurveLayers, APartialPaintMatchesAFullOne) {
  Host<UIEqualizer> h(150, RECT{0, 0, 600, 300});
  h->SetAttribute(u"bkcolor", u"#FF252A33");
  CurveSet set = EightChannelCurves();
  const std::int32_t vis[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  auto bands = DemoBands();
  h->setEqData(bands.data(), 31, -1);
  h->setResponseCurves(set.x.data(), set.y.data(), 8, 1, vis, 0);
  QImage img(600, 300, QImage::Format_ARGB32);
  img.fill(0xff000000);
  {
    QPainter p(&img);
    UIRenderContext ctx(&p);
    h->DoPaint(&ctx, RECT{0, 0, 600, 300}, nullptr);
  }
  h->setEqData(bands.data(), 31, 12);
  const RECT part{120, 40, 380, 220};
  {
    QPainter p(&img);
    UIRenderContext ctx(&p);
    h->DoPaint(&ctx, part, nullptr);
  }
  h->setLayerCache(false);
  const QImage full = h.Paint(600, 300);
  int differing = 0;
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x) differing += img.pixel(x, y) != full.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, CurveRenderScale, ::testing::Values(100, 150));

TEST_F(CurveRender, AllBypassAtFullSize) {
  CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
    return id == u"${all_bypass}" ? CDuiString(u"EQ bypassed") : CDuiString(id);
  });
  Open(kCurveLayout);
  auto* eq = w->Get<UIEqualizer>(u"equalizer");
  auto bands = ThirdOctaveBands();
  eq->setEqData(bands.data(), 31, -1);
  eq->setCurEqHpLp(20, 20000);
  std::vector<double> x(512), y(6 * 512, 0.0);
  std::copy(FilterMath::ResponseGrid::Standard().frequencies(), FilterMath::ResponseGrid::Standard().frequencies() + 512,
            x.begin());
  std::vector<double> xs;
  for (int c = 0; c < 6; ++c) xs.insert(xs.end(), x.begin(), x.end());
  const std::int32_t vis[6] = {1, 1, 1, 1, 1, 1};
  eq->setResponseCurves(xs.data(), y.data(), 6, 0, vis, 0);
  ASSERT_TRUE(eq->allBypass());
  const std::string file = RenderPath("equalizer_bypass.png");
  ASSERT_TRUE(UiDriver::RenderToPng(w.get(), file));
  const QImage withText(QString::fromStdString(file));
  // The same picture without the text: the text is what differs, below the plot's top
  // by 40 pixels and inside the plot.
  CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
    return id == u"${all_bypass}" ? CDuiString() : CDuiString(id);
  });
  eq->Invalidate();
  const std::string bare = RenderPath("equalizer_bypass_without_text.png");
  ASSERT_TRUE(UiDriver::RenderToPng(w.get(), bare));
  const QImage without(QString::fromStdString(bare));
  CResourceManager::GetInstance()->SetTextResolver(nullptr);
  ASSERT_EQ(withText.size(), without.size());
  const RECT pos = eq->GetPos();
  int inside = 0, outside = 0;
  for (int y = 0; y < without.height(); ++y)
    for (int x = 0; x < without.width(); ++x) {
      if (withText.pixel(x, y) == without.pixel(x, y)) continue;
      const bool in = x >= pos.left && x < pos.right && y >= pos.top + 40 && y < pos.bottom;
      ++(in ? inside : outside);
    }
  EXPECT_GT(inside, 200);  // the glyphs of "EQ bypassed"
  EXPECT_EQ(outside, 0);
}

// A measured room: a few broad resonances and dips around 0 dB, 121 points from 15 Hz to
// 22 kHz (the view leaves out those beyond 20 Hz .. 20 kHz).
void Spectra(std::vector<double>& x, std::vector<double>& y, int channels) {
  std::mt19937 rng(5);
  std::normal_distribution<double> n(0.0, 1.0);
  x.assign(121 * channels, 0.0);
  y.assign(121 * channels, 0.0);
  for (int c = 0; c < channels; ++c) {
    double phase = n(rng) * 3.0, walk = 0.0;
    for (int k = 0; k < 121; ++k) {
      double f = 15.0 * std::pow(22000.0 / 15.0, k / 120.0);
      walk = 0.9 * walk + 0.25 * n(rng);
      double room = 6.0 * std::exp(-std::pow(std::log10(f / (60.0 + 20 * c)) * 4.0, 2.0)) +
                    3.0 * std::sin(std::log10(f) * 5.0 + phase) - (f > 8000 ? (f - 8000) / 2000.0 : 0.0);
      x[121 * c + k] = f;
      y[121 * c + k] = room + walk + (c - 2.5);
    }
  }
}

TEST_F(CurveRender, AutoCalibrationViewWithSpectra) {
  Open(kAcLayout);
  auto* ac = w->Get<UIEqualizerAc>(u"curve_ac");
  ASSERT_NE(ac, nullptr);
  std::vector<double> sx, sy;
  Spectra(sx, sy, 6);
  // Correction curves: the inverse of each room's broad shape.
  const auto& grid = FilterMath::ResponseGrid::Standard();
  std::vector<double> ex(6 * 512), ey(6 * 512);
  for (int c = 0; c < 6; ++c) {
    FilterMath::PeakingBand bands[3] = {{60.0 + 20 * c, -6.0, 1.2}, {500.0 * (c + 1), 2.5, 1.5}, {9000.0, 3.0, 0.8}};
    FilterMath::ChannelResponse(grid, {20, 1, 1, true}, {20000, 1, 1, true}, bands, 3, nullptr, nullptr,
                                ey.data() + 512 * c);
    std::copy(grid.frequencies(), grid.frequencies() + 512, ex.data() + 512 * c);
  }
  const unsigned char vis[6] = {1, 1, 1, 1, 1, 1};
  ac->setSpectrumCurves(sx.data(), sy.data(), 6, 0, vis);
  ac->setEqCurves(ex.data(), ey.data(), 6, 0, vis);
  const std::string file = RenderPath("curve_ac.png");
  ASSERT_TRUE(UiDriver::RenderToPng(w.get(), file));
  QImage img(QString::fromStdString(file));
  RECT pos = ac->GetPos();
  const QRect plot(pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top);
  EXPECT_GT(CountColor(img, ac->color(8) | 0xff000000, 30, plot), 200);   // spectrum of channel 0
  EXPECT_GT(CountColor(img, ac->color(4) | 0xff000000, 30, plot), 200);   // correction of channel 4
}

}  // namespace
}  // namespace eqtest
