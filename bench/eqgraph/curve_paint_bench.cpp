// The curve control against the 16.7 ms of a 60 Hz frame, at its size in the main window
// (860 x 300 at 100 %, scaled at 150 %) with eight 512-point curves and 31 bands:
// - a full paint with new curves for every channel (as after a read from the device),
// - one step of a band drag (the pointer move, the channel's curve recomputed from its 31
//   bands and two crossovers, the three setters, and the repaint),
// - the floor: the strokes of the same eight curves alone, with the same pens, from
//   point lists made before the runs.
// The program prints each as a share of a frame, and the full paint against the floor,
// after the runs.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "eqgraph/curve_support.h"
#include "eqgraph/response_engine.h"
#include "eqgraph/ui_equalizer.h"
#include "toolkit/manager.h"
#include "toolkit/render_paths.h"
#include "bench/frame_reporter.h"
#include "toolkit/testing/ui_driver.h"

namespace {

using namespace DuiLib;
using namespace FilterMath;

const int kBandFreqs[31] = {20,   25,   31,   40,   50,   63,   80,   100,  125,   160,   200,
                            250,  315,  400,  500,  630,  800,  1000, 1250, 1600,  2000,  2500,
                            3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

class Recompute : public INotifyUI {
 public:
  void Notify(TNotifyUI&) override;
  UIEqualizer* eq = nullptr;
  std::vector<double>* x = nullptr;
  std::vector<double>* y = nullptr;
  int current = 2;
};

// The whole scene: a manager at a scale, the control placed at its main-window size,
// eight channels of 31 active bands with both crossovers on.
struct Scene {
  explicit Scene(int scale) {
    pm.SetDPI(scale * 96 / 100);
    const int w = 860 * scale / 100, h = 300 * scale / 100;
    eq.SetManager(&pm, nullptr, true);
    eq.SetPos(RECT{0, 0, w, h}, false);
    eq.SetAttribute(u"bkcolor", u"#FF252A33");
    eq.SetAttribute(u"curvecolor", u"#FF4F8FF7 #FFF2994A #FF56C271 #FFE0598B #FFB48CF2 #FFE6C84F #FFFF7A6B #FFC0C6CF");
    eq.SetAttribute(u"currentcurvecolor", u"#FF19B3C7");
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> gain(-9.0f, 9.0f);
    std::uniform_real_distribution<float> q(0.7f, 6.0f);
    for (int c = 0; c < 8; ++c) {
      for (int i = 0; i < 31; ++i) bands[c][i] = EqBand(gain(rng), q(rng), kBandFreqs[i], true);
      ComputeChannel(c);
    }
    eq.setDragAllDirection(true);
    PushState(-1);
    recompute.eq = &eq;
    recompute.x = &x;
    recompute.y = &y;
    pm.AddNotifier(&recompute);
  }
  void ComputeChannel(int c) {
    std::vector<PeakingBand> pb;
    for (const EqBand& b : bands[c]) pb.push_back({static_cast<double>(b.freq), b.gain, b.q});
    const ResponseGrid& grid = ResponseGrid::Standard();
    ChannelResponse(grid, {60, 4, 2, false}, {16000, 4, 2, false}, pb.data(), 31, nullptr, nullptr, &y[512 * c]);
    std::copy(grid.frequencies(), grid.frequencies() + 512, &x[512 * c]);
  }
  void PushState(int selected) {
    eq.setEqData(bands[current], 31, selected);
    eq.setCurEqHpLp(60, 16000);
    eq.setResponseCurves(x.data(), y.data(), 8, current, visible, 0);
  }
  void Paint() {
    QPainter p(&image);
    UIRenderContext ctx(&p);
    eq.DoPaint(&ctx, RECT{0, 0, image.width(), image.height()}, nullptr);
  }

  CPaintManagerUI pm;
  UIEqualizer eq;
  QImage image;
  EqBand bands[8][31];
  std::vector<double> x = std::vector<double>(8 * 512);
  std::vector<double> y = std::vector<double>(8 * 512);
  const std::int32_t visible[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int current = 2;
  Recompute recompute;
};

Scene* g_scene = nullptr;

// The manager's reaction to "equalizer_eq": take the band back, recompute the channel and
// push everything into the control.
void Recompute::Notify(TNotifyUI&) {
  Scene& s = *g_scene;
  const int i = eq->mCurrentControlIndex;
  if (i < 0) return;
  s.bands[s.current][i] = eq->mBands[i];
  s.ComputeChannel(s.current);
  s.PushState(i);
}

void BM_CurvePaint(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  g_scene = &scene;
  // Two sets of curves taken in turn, so that every paint draws eight new curves.
  std::vector<double> other = scene.y;
  for (double& v : other) v *= 0.8;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    scene.eq.setResponseCurves(scene.x.data(), flip ? other.data() : scene.y.data(), 8, scene.current,
                               scene.visible, 0);
    scene.Paint();
    benchmark::DoNotOptimize(scene.image.constBits());
  }
  g_scene = nullptr;
}

// The floor of the full paint: the strokes of its eight curves and nothing else. The point
// lists of both curve sets are made before the runs, with the control's own scales, and
// each curve is stroked straight onto the target with the pen the control gives it, inside
// the control's area; no grid, labels, marks, point lists or kept strokes.
void BM_StrokeFloor(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  scene.Paint();  // lays the control out
  struct Map : curves::PixelMap {
    explicit Map(const UIEqualizer& e) : eq(e) { left = static_cast<float>(e.plotRect().left); }
    float X(double f) const override { return static_cast<float>(eq.xFromFreq(static_cast<float>(f))); }
    float Y(double g) const override { return static_cast<float>(eq.yFromGain(static_cast<float>(g))); }
    const UIEqualizer& eq;
  } map(scene.eq);
  std::vector<double> other = scene.y;
  for (double& v : other) v *= 0.8;
  struct Curve {
    std::vector<POINT> pts = std::vector<POINT>(512);
    int count = 0;
  };
  Curve sets[2][8];
  for (int set = 0; set < 2; ++set) {
    const double* y = set ? other.data() : scene.y.data();
    for (int c = 0; c < 8; ++c) {
      Curve& k = sets[set][c];
      const int n = c == scene.current
                        ? curves::RawPoints(&scene.x[512 * c], y + 512 * c, 512, 10.0, 20100.0, map, k.pts.data())
                        : curves::SmoothedPoints(&scene.x[512 * c], y + 512 * c, 512, 10.0, 20100.0, map, k.pts.data());
      // As the control draws them: Bezier runs of 3k+1 points.
      k.count = n - 1 >= 4 && (n - 2) % 3 == 0 ? n - 1 : 0;
    }
  }
  DWORD colour[8];
  float width[8];
  for (int c = 0; c < 8; ++c) {
    colour[c] = scene.eq.curvePenColor(c);
    width[c] = scene.eq.curvePenWidth(c);
  }
  // Stroked as the control strokes them: only their part inside the area painted.
  const RECT area{0, 0, scene.image.width(), scene.image.height()};
  int set = 0;
  for (auto _ : state) {
    set ^= 1;
    QPainter p(&scene.image);
    UIRenderContext ctx(&p);
    for (int c = 0; c < 8; ++c) {
      if (colour[c] == 0) continue;
      const Curve& k = sets[set][c];
      CRenderPaths::DrawBeziersWithin(&ctx, k.pts.data(), k.count, colour[c], width[c], true, area);
    }
    p.end();
    benchmark::DoNotOptimize(scene.image.constBits());
  }
}
BENCHMARK(BM_StrokeFloor)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvePaint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_BandDragStep(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  g_scene = &scene;
  // Press on band 17 and drag it up and down by a few pixels per step.
  POINT p = scene.eq.bandPoint(17);
  TEventUI ev;
  ev.pSender = &scene.eq;
  ev.Type = UIEVENT_BUTTONDOWN;
  ev.ptMouse = p;
  scene.eq.DoEvent(ev);
  ev.Type = UIEVENT_MOUSEMOVE;
  int step = 0;
  for (auto _ : state) {
    ev.ptMouse = POINT{p.x, p.y + ((step++ & 1) ? 6 : -6)};
    scene.eq.DoEvent(ev);
    scene.Paint();
    benchmark::DoNotOptimize(scene.image.constBits());
  }
  g_scene = nullptr;
}
BENCHMARK(BM_BandDragStep)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  driver::UiDriver::Init();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FrameReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintFrameShares();
  for (const char* scale : {"100", "150"}) {
    auto paint = reporter.perIterationMs.find(std::string("BM_CurvePaint/") + scale);
    auto floor = reporter.perIterationMs.find(std::string("BM_StrokeFloor/") + scale);
    if (paint != reporter.perIterationMs.end() && floor != reporter.perIterationMs.end() && floor->second > 0)
      std::printf("full paint / stroking its curves alone at %s %%: %.2f\n", scale, paint->second / floor->second);
  }
  return 0;
}
