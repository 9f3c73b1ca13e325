// The main window on the simulated processor (1 ms USB frames, as the demo runs it),
// offscreen:
//   - start-up: from creating the main window to its first painted frame, against the
//     300 ms budget (counter "budget_ratio");
//   - resident memory of the process once the read-all has ended, against 80 MB
//     (counters "rss_mb" and "budget_ratio");
//   - a full paint of the connected window at 1230 x 650, against a 60 Hz frame
//     (counter "frame_ratio"), with the toolkit's paint caches and without them;
//   - a 3 s band drag on the curve paced at 1000 pointer moves a second, on one output
//     and on a linked pair: how long after the release the processor holds the last
//     value, against 10 ms (counter "settle_ratio"), and the time each band command
//     written during the drag took, against the link's floor measured in the same run
//     (counter "floor_ratio", goal at most 1.05).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/shell/language_texts.h"
#include "app/main_wnd.h"
#include "eqgraph/ui_equalizer.h"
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

// The time one queued band command takes on the link when the queue is never empty: the
// round trip of a report each way on the simulated USB frames.
double LinkFloorMs(EqualizerManager& m) {
  constexpr int kCommands = 180;  // distinct bands of the six outputs: none replaces another
  const auto t0 = Clock::now();
  for (int i = 0; i < kCommands; ++i)
    m.cmdChannel.EQ_Ctrl(0, 0, static_cast<std::uint8_t>(i % 6), static_cast<std::uint8_t>(i / 6), 1000, 5.8f, 0.0f,
                         false);
  while (!m.cmdChannel.IsCmdQueueIdle()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kCommands;
}

int BandRequests() {
  int n = 0;
  for (const sim::Request& r : sim::ReceivedRequests()) n += r.mcmd == 1 && r.sub == 0x06;
  return n;
}

void BM_DragAtPointerRate(benchmark::State& state) {
  SetUp();
  const bool linked = state.range(0) != 0;
  constexpr int kBand = 17;  // 1 kHz
  constexpr int kMoves = 3000;
  for (auto _ : state) {
    sim::Options o;
    o.reboot_ms = 0;
    sim::Reset(o);
    if (linked) {
      sim::Modify([](sim::Processor& p) {
        p.live.link = sim::Link{1, 1, {{{0, 1}}}};
        p.live.lock = 1;
      });
    }
    CMainWnd* w = OpenMain();
    PumpUntil([w] { return Connected(w); });
    driver::UiDriver::Pump();
    EqualizerManager& m = w->Manager();
    const double floorMs = LinkFloorMs(m);
    UIEqualizer* eq = m.mEqualizer;
    const RECT rc = eq->GetPos();
    const POINT p = eq->bandPoint(kBand);
    const POINT start{p.x - rc.left, p.y - rc.top};
    sim::ClearTrace();
    driver::UiDriver::Move(eq, start, false);
    driver::UiDriver::Press(eq, start);
    // A sweep up and down across 120 pixels, one pixel a move, one move a millisecond;
    // the window repaints at 60 Hz meanwhile.
    const auto t0 = Clock::now();
    auto next = t0;
    POINT at = start;
    for (int i = 0; i < kMoves; ++i) {
      next += std::chrono::milliseconds(1);
      const int phase = i % 240;
      at = POINT{start.x, start.y - 60 + (phase < 120 ? phase : 240 - phase)};
      driver::UiDriver::Move(eq, at, true);
      if (i % 16 == 0) driver::UiDriver::Pump();
      std::this_thread::sleep_until(next);
    }
    const double dragMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const int written = BandRequests();
    driver::UiDriver::Release(eq, at);
    const auto released = Clock::now();
    // The last value is what the window holds for the band (of both outputs when linked).
    const float held = m.currentProfile.channels[0].eqArray[kBand].gain;
    auto holds = [&] {
      const sim::Settings s = sim::LiveSettings();
      const bool first = std::fabs(s.ch[0].bands[kBand].GainDb() - held) < 1e-4;
      return first && (!linked || std::fabs(s.ch[1].bands[kBand].GainDb() - held) < 1e-4);
    };
    while (!holds()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double settleMs = std::chrono::duration<double, std::milli>(Clock::now() - released).count();
    state.counters["moves_per_s"] = kMoves / (dragMs / 1000.0);
    state.counters["written"] = written;
    state.counters["floor_ms"] = floorMs;
    state.counters["settle_ms"] = settleMs;
    state.counters["settle_ratio"] = settleMs / 10.0;
    state.counters["floor_ratio"] = written > 0 ? (dragMs / written) / floorMs : 0.0;
    std::printf("drag %s: %d moves in %.0f ms, %d band commands written during the drag (%.3f ms each, "
                "link floor %.3f ms: %.3f x the floor), processor holds the last value %.1f ms after the "
                "release (%.2f x 10 ms)\n",
                linked ? "on a linked pair" : "on one output", kMoves, dragMs, written, dragMs / written, floorMs,
                (dragMs / written) / floorMs, settleMs, settleMs / 10.0);
    CloseMain(w);
  }
}
// One output (0) and, beside it, a linked pair (1).
BENCHMARK(BM_DragAtPointerRate)->ArgName("linked")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
