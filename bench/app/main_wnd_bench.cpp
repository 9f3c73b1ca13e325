// The main window on the simulated processor (1 ms USB frames, as the demo runs it),
// offscreen:
//   - start-up: from creating the main window to its first painted frame, against the
//     300 ms budget (counter "budget_ratio");
//   - resident memory of the process once the read-all has ended, against 80 MB
//     (counters "rss_mb" and "budget_ratio");
//   - a full paint of the connected window at 1230 x 650, against a 60 Hz frame
//     (counter "frame_ratio"), with the toolkit's paint caches and without them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/shell/language_texts.h"
#include "app/main_wnd.h"
#include "app/shell/skin_setup.h"
#include "eqgraph/sbutton.h"
#include "sim/sim_control.h"
#include "toolkit/manager.h"
#include "toolkit/testing/ui_driver.h"

namespace {

using namespace DuiLib;
using Clock = std::chrono::steady_clock;

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  driver::UiDriver::Init();
  InitResource();
  sim::Options o;  // the demo's timing: one report per 1 ms frame each way
  o.reboot_ms = 0;
  o.keep_trace = false;  // as the demo's processor
  sim::Reset(o);
  CMainWnd::Settings().instanceName = "QUENDALINK_zivra dsp bench " + std::to_string(::getpid());
}

bool Connected(CMainWnd* w) {
  EqualizerManager& m = w->Manager();
  return m.mBtnConnect && m.mBtnConnect->IsSelected() && m.cmdChannel.IsConnected();
}

void PumpUntil(const std::function<bool()>& pred) {
  while (!pred()) {
    driver::UiDriver::Pump();
    if (!pred()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

CMainWnd* OpenMain() {
  auto* w = new CMainWnd();
  w->Create(nullptr, u"Zivra DSP Audio", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 1230, 650);
  w->CenterWindow();
  return w;
}

void CloseMain(CMainWnd* w) {
  const HWND h = w->GetHWND();
  w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpUntil([h] { return !::IsWindow(h); });
  driver::UiDriver::Pump();
  PostQuitMessage(0);
  driver::UiDriver::Pump();
  CPaintManagerUI::MessageLoop();  // takes the quit the closed window posted
  delete w;
}

double ResidentMb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtod(line + 6, nullptr);
  std::fclose(f);
  return kb / 1024.0;
}

void BM_StartUpToFirstPaintedFrame(benchmark::State& state) {
  SetUp();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CMainWnd* w = OpenMain();
    CPaintManagerUI* pm = w->GetPaintManager();
    PumpUntil([pm] { return pm->GetPaintCount() > 0; });
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    PumpUntil([w] { return Connected(w); });  // the read-all ends before the next round
    CloseMain(w);
    state.ResumeTiming();
  }
  const double perIter = total / static_cast<double>(state.iterations());
  state.counters["ms"] = perIter * 1000.0;
  state.counters["budget_ratio"] = perIter / 0.300;
}
BENCHMARK(BM_StartUpToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ResidentMemoryAfterReadAll(benchmark::State& state) {
  SetUp();
  double rss = 0;
  for (auto _ : state) {
    CMainWnd* w = OpenMain();
    PumpUntil([w] { return Connected(w); });
    driver::UiDriver::Pump();
    rss = ResidentMb();
    CloseMain(w);
  }
  state.counters["rss_mb"] = rss;
  state.counters["budget_ratio"] = rss / 80.0;
}
BENCHMARK(BM_ResidentMemoryAfterReadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullPaintConnected(benchmark::State& state) {
  SetUp();
  const bool caches = state.range(0) != 0;
  CRenderEngine::SetCaching(caches);
  if (!caches) CRenderEngine::ClearCaches();
  CMainWnd* w = OpenMain();
  PumpUntil([w] { return Connected(w); });
  CPaintManagerUI* pm = w->GetPaintManager();
  pm->UpdateLayout();
  QImage image(1230, 650, QImage::Format_ARGB32_Premultiplied);
  const RECT all{0, 0, 1230, 650};
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    QPainter p(&image);
    pm->Paint(&p, all);
    p.end();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double perIter = total / static_cast<double>(state.iterations());
  state.counters["frame_ratio"] = perIter / (1.0 / 60.0);
  CloseMain(w);
  CRenderEngine::SetCaching(true);
}
// With the toolkit's paint caches (1) and, beside it, without them (0).
BENCHMARK(BM_FullPaintConnected)->ArgName("caches")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
