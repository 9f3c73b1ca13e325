// The auto-calibration view against the 16.7 ms of a 60 Hz frame: one paint at its size
// (860 x 300 at 100 %, scaled at 150 %) with eight measured spectra of 121 points as a
// reply can carry them: a measured room, white noise (3 dB spread), and zig-zags
// alternating between +-2.4 dB (the longest line still drawn from each pixel's distance),
// +-19 dB and +-100 dB from one point to the next. The program prints each as a share of
// a frame after the runs.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "eqgraph/ui_equalizer_ac.h"
#include "toolkit/manager.h"
#include "bench/frame_reporter.h"
#include "toolkit/testing/ui_driver.h"

namespace {

using namespace DuiLib;

constexpr int kPoints = UIEqualizerAc::kSpectrumPoints;

enum Shape { kRoom = 0, kNoise = 1, kZigZag2 = 2, kZigZag19 = 3, kZigZag100 = 4 };
const char* const kShapeNames[] = {"room", "noise", "zigzag2.4", "zigzag19", "zigzag100"};

void MakeSpectra(Shape shape, std::vector<double>& x, std::vector<double>& y) {
  x.assign(8 * kPoints, 0.0);
  y.assign(8 * kPoints, 0.0);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 3.0);
  for (int c = 0; c < 8; ++c)
    for (int i = 0; i < kPoints; ++i) {
      const double f = 15.0 * std::pow(22000.0 / 15.0, i / double(kPoints - 1));
      x[c * kPoints + i] = f;
      double v = 0.0;
      switch (shape) {
        case kRoom: v = 4.0 * std::sin(std::log(f) * 2.1 + c) + 2.0 * std::sin(std::log(f) * 5.3); break;
        case kNoise: v = noise(rng); break;
        case kZigZag2: v = (i & 1) ? 2.4 : -2.4; break;
        case kZigZag19: v = (i & 1) ? 19.0 : -19.0; break;
        case kZigZag100: v = (i & 1) ? 100.0 : -100.0; break;
      }
      y[c * kPoints + i] = v;
    }
}

void BM_AcPaint(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const auto shape = static_cast<Shape>(state.range(1));
  CPaintManagerUI pm;
  pm.SetDPI(scale * 96 / 100);
  UIEqualizerAc ac;
  ac.SetManager(&pm, nullptr, true);
  const int w = 860 * scale / 100, h = 300 * scale / 100;
  ac.SetPos(RECT{0, 0, w, h}, false);
  ac.SetAttribute(u"bkcolor", u"#FF252A33");
  std::vector<double> x, y;
  MakeSpectra(shape, x, y);
  const unsigned char visible[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ac.setSpectrumCurves(x.data(), y.data(), 8, 0, visible);
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    UIRenderContext ctx(&p);
    ac.DoPaint(&ctx, RECT{0, 0, w, h}, nullptr);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel(kShapeNames[shape]);
}
BENCHMARK(BM_AcPaint)
    ->ArgsProduct({{100, 150}, {kRoom, kNoise, kZigZag2, kZigZag19, kZigZag100}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  driver::UiDriver::Init();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FrameReporter reporter(/*withLabel=*/true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintFrameShares();
  return 0;
}
