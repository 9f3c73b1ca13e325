// The main window on the simulated processor (1 ms USB frames, as the demo runs it),
// offscreen:
//   - start-up: from creating the main window to its first painted frame, against the
//     300 ms budget (counter "budget_ratio"); the loading box's read-all runs on after it;
//   - the read-all apart: from creating the window to the end of its read-all (counter
//     "ms"; bench_manager holds the read-all against the floor of its requests);
//   - resident memory of the process once the read-all has ended, and again after a DPI
//     round trip (the window at 100 % and back), against 80 MB (counters "rss_mb" and
//     "budget_ratio");
//   - a full paint of the connected window at 1230 x 650, against a 60 Hz frame
//     (counter "frame_ratio"), with the toolkit's paint caches and without them;
//   - a 3 s band drag on the curve paced at 1000 pointer moves a second, on one output
//     and on a linked pair: how long after the release the processor holds the last
//     value, against 10 ms (counter "settle_ratio"), and the time each band command
//     written during the drag took, against the link's floor measured in the same run
//     (counter "floor_ratio", goal at most 1.05); in bench_main_wnd only.
// bench_main_wnd runs on the offscreen platform's small default screen (80 %);
// bench_main_wnd_top, built from this file, on one 3840 x 2160 screen, where the DPI
// ladder gives its top step (300 %), and measures the memory there.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "toolkit/edit.h"
#include "toolkit/testing/screen_config.h"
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

// Notes the moment the window's first paint has ended: the first event handled after its
// paint count left 0. The loading box's modal loop runs the read-all inside the pumping,
// so the paint must be seen from inside Qt's event handling, not after the pump returns.
class FirstPaintWatch : public QObject {
 public:
  explicit FirstPaintWatch(CPaintManagerUI* pm) : pm_(pm) { QCoreApplication::instance()->installEventFilter(this); }
  ~FirstPaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent*) override {
    if (!seen_ && pm_->GetPaintCount() > 0) {
      seen_ = true;
      at_ = Clock::now();
    }
    return false;
  }
  bool Seen() const { return seen_; }
  Clock::time_point At() const { return at_; }

 private:
  CPaintManagerUI* pm_;
  bool seen_ = false;
  Clock::time_point at_{};
};

void BM_StartUpToFirstPaintedFrame(benchmark::State& state) {
  SetUp();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CMainWnd* w = OpenMain();
    CPaintManagerUI* pm = w->GetPaintManager();
    // The window's own creation may already have painted it.
    const bool paintedInCreate = pm->GetPaintCount() > 0;
    const auto created = Clock::now();
    FirstPaintWatch watch(pm);
    PumpUntil([&] { return paintedInCreate || watch.Seen(); });
    total += std::chrono::duration<double>((paintedInCreate ? created : watch.At()) - t0).count();
    state.PauseTiming();
    PumpUntil([w] { return Connected(w); });  // the read-all ends before the next round
    CloseMain(w);
    state.ResumeTiming();
  }
  const double perIter = total / static_cast<double>(state.iterations());
  state.counters["ms"] = perIter * 1000.0;
  state.counters["budget_ratio"] = perIter / 0.300;
}
BENCHMARK(BM_StartUpToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_StartUpToEndOfReadAll(benchmark::State& state) {
  SetUp();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CMainWnd* w = OpenMain();
    PumpUntil([w] { return Connected(w); });
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    CloseMain(w);
    state.ResumeTiming();
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000.0;
}
BENCHMARK(BM_StartUpToEndOfReadAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Types a DPI into the window's DPI field and presses its button, as the user does.
void ChangeDpi(CMainWnd* w, int dpi) {
  auto* edit = driver::UiDriver::FindAs<CEditUI>(w, u"edt_dpi");
  CControlUI* button = driver::UiDriver::Find(w, u"btnDpi");
  if (!edit || !button) return;
  const std::string digits = std::to_string(dpi);
  edit->SetText(CDuiString(digits.begin(), digits.end()));
  CPaintManagerUI* pm = w->GetPaintManager();
  const int painted = pm->GetPaintCount();
  driver::UiDriver::Click(button);
  // The window takes the DPI asked for, or the largest step below it at which it fits its
  // screen, during the click; the platform then paints it at that size.
  PumpUntil([&] { return pm->GetPaintCount() > painted; });
  driver::UiDriver::Pump();
}

void BM_ResidentMemoryAfterReadAll(benchmark::State& state) {
  SetUp();
  const bool roundTrip = state.range(0) != 0;
  double rss = 0;
  int scale = 0;
  for (auto _ : state) {
    CMainWnd* w = OpenMain();
    PumpUntil([w] { return Connected(w); });
    driver::UiDriver::Pump();
    scale = w->GetPaintManager()->GetDPIObj()->GetScale();
    if (roundTrip) {
      const int dpi = scale * 96 / 100;
      ChangeDpi(w, 96);
      ChangeDpi(w, dpi);
    }
    rss = ResidentMb();
    CloseMain(w);
  }
  state.counters["scale"] = scale;
  state.counters["rss_mb"] = rss;
  state.counters["budget_ratio"] = rss / 80.0;
}
// Once the read-all has ended (0), and after a DPI round trip (1).
BENCHMARK(BM_ResidentMemoryAfterReadAll)->ArgName("dpi_round_trip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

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

#ifndef ZIVRA_BENCH_TOP_DPI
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
    // The sweep passes that value again and again, so holding it is not enough: the
    // processor is settled once it holds it and nothing queued is left to change it.
    const float held = m.currentProfile.channels[0].eqArray[kBand].gain;
    auto holds = [&] {
      const sim::Settings s = sim::LiveSettings();
      const bool first = std::fabs(s.ch[0].bands[kBand].GainDb() - held) < 1e-4;
      return first && (!linked || std::fabs(s.ch[1].bands[kBand].GainDb() - held) < 1e-4);
    };
    while (!(m.cmdChannel.IsCmdQueueIdle() && holds())) std::this_thread::sleep_for(std::chrono::microseconds(100));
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
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef ZIVRA_BENCH_TOP_DPI
  // One 3840 x 2160 screen: the ladder's top step.
  static DuiLib::driver::ScreenConfig screens(R"({"screens": [
    {"name": "uhd", "x": 0, "y": 0, "width": 3840, "height": 2160, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  if (screens.Path().empty()) return 1;
  screens.Use();
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
