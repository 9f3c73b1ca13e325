// One step of a band drag on the main window against the 16.7 ms of a 60 Hz frame: the
// pointer move on the curve control, its "equalizer_eq" notification, the equaliser
// manager's callback (band stored for the output and its linked partner, both channels'
// curves recomputed, the band row and the curve control updated, EQ_Ctrl queued for both
// outputs), and the window's repaint of what changed. At 100 % and 150 %, on the
// simulated processor with six curves shown. Each figure is printed as a share of a
// frame after the runs; the curve control's paint alone is measured beside it, and the
// step with the toolkit's paint caches off.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/main_wnd_dispatch.h"
#include "app/shell/language_texts.h"
#include "app/shell/skin_setup.h"
#include "core/equalizer_manager.h"
#include "device/protocol.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/ui_equalizer.h"
#include "sim/sim_control.h"
#include "toolkit/builder.h"
#include "toolkit/container.h"
#include "toolkit/manager.h"
#include "toolkit/render.h"
#include "bench/frame_reporter.h"
#include "bench/wait.h"
#include "toolkit/testing/ui_driver.h"
#include "toolkit/window.h"

namespace {

using namespace DuiLib;
using driver::UiDriver;

// The main window's layouts with the manager and the main window's dispatch.
class BenchWnd : public WindowImplBase {
 public:
  explicit BenchWnd(int dpi) : dpi_(dpi) {}
  LPCTSTR GetWindowClassName() const override { return u"BenchLiveEditWnd"; }
  CDuiString GetSkinFile() override { return u"XML_MAIN"; }
  CControlUI* CreateControl(DuiStr tag) override { return mainwnd::CreateMainControl(tag); }
  void InitWindow() override {
    m_pm.SetDPI(dpi_);
    if (auto* box = dynamic_cast<CContainerUI*>(m_pm.FindControl(kChannelSettingsContainer))) {
      CDialogBuilder builder;
      builder.Create(kChannelSettingsLayout, {}, this, &m_pm, box);
    }
    manager.Init(&m_pm, GetHWND());
  }
  // Every notification goes through the main window's own dispatch.
  void Notify(TNotifyUI& msg) override {
    const mainwnd::DispatchTarget target{manager, m_pm, GetHWND(), nullptr, outputMenuChannel_, menu_};
    if (mainwnd::Dispatch(target, msg)) WindowImplBase::Notify(msg);
  }
  EqualizerManager manager;

 private:
  int dpi_;
  std::int32_t outputMenuChannel_ = 0;
  CMenuWnd* menu_ = nullptr;  // nothing here opens a menu
};

struct Scene {
  explicit Scene(int scale) {
    sim::Options o;
    o.frame_us = 0;
    sim::Reset(o);
    wnd = std::make_unique<BenchWnd>(scale * 96 / 100);
    wnd->Create(nullptr, u"Zivra DSP Audio", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    wnd->GetPaintManager()->UpdateLayout();
    EqualizerManager& m = wnd->manager;
    m.cmdChannel.OpenHIDDevice();
    m.cmdChannel.EnableCmdQueue();
    // Outputs 1 and 2 linked, every output's curve shown, the equaliser on.
    DspProfile& live = m.currentProfile;
    live.linkMode = 1;
    live.linkOutputs[0] = 1;
    live.linkOutputs[1] = 0;
    for (int c = 0; c < 6; ++c) {
      live.showChEqualizer[c] = 1;
      live.channels[c].bypass = false;
      for (int b = 0; b < 31; ++b) live.channels[c].eqArray[b].gain = static_cast<float>((b * 7 + c * 3) % 13 - 6);
      live.channels[c].crossover.SetHpSlope(2);
    }
    for (int c = 0; c < 6; ++c) m.CalcChannelCurve(c, false, 512);
    m.mChEnable[0]->Activate();
    UiDriver::Pump();
    eq = m.mEqualizer;
  }
  ~Scene() {
    wnd->manager.cmdChannel.DisableCmdQueue();
    wnd->manager.cmdChannel.CloseHIDDevice(false);
    ::DestroyWindow(wnd->GetHWND());
    UiDriver::Pump();
  }
  POINT Rel(POINT p) const {
    const RECT rc = eq->GetPos();
    return POINT{p.x - rc.left, p.y - rc.top};
  }
  std::unique_ptr<BenchWnd> wnd;
  UIEqualizer* eq = nullptr;
};

// The toolkit's paint caches switched off (and emptied) for a run, for the figures beside
// the ones with them.
struct PaintCachesOff {
  PaintCachesOff() {
    CRenderEngine::SetCaching(false);
    CRenderEngine::ClearCaches();
  }
  ~PaintCachesOff() { CRenderEngine::SetCaching(true); }
};

// The band commands (EQ_Ctrl) the processor has received since its trace was cleared,
// once everything queued has been written.
int BandCommandsWritten(EqualizerManager& m) {
  benchsupport::WaitUntil([&] { return m.cmdChannel.IsCmdQueueIdle(); },
                          [] {
                            UiDriver::Pump();
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          },
                          "the command queue to drain");
  int n = 0;
  for (const sim::Request& r : sim::ReceivedRequests()) n += r.mcmd == MCMD_DSP && r.sub == DSP_EQ_CH && r.op == OP_SET;
  return n;
}

void BandDragSteps(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const POINT start = scene.Rel(scene.eq->bandPoint(17));
  UiDriver::Move(scene.eq, start, false);
  UiDriver::Press(scene.eq, start);
  UiDriver::Pump();
  sim::ClearTrace();
  int step = 0;
  for (auto _ : state) {
    const POINT to{start.x, start.y + ((step++ & 1) ? 6 : -6)};
    UiDriver::Move(scene.eq, to, true);
    UiDriver::Pump();  // the repaint of what the step changed
  }
  // What the processor received of the steps: each step queues a band command for each of
  // the two linked outputs, and while the link is busy a newer one replaces the queued one
  // of its band, so at most two a step reach the processor (fewer when the steps outrun
  // the link).
  const int written = BandCommandsWritten(scene.wnd->manager);
  UiDriver::Release(scene.eq, start);
  UiDriver::Pump();
  state.counters["written"] = written;
  state.counters["written_per_step"] = step > 0 ? static_cast<double>(written) / step : 0.0;
}

void BM_BandDragStepThroughManager(benchmark::State& state) { BandDragSteps(state); }
BENCHMARK(BM_BandDragStepThroughManager)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same with the toolkit's paint caches off: painting as it went without them.
void BM_BandDragStepWithoutPaintCaches(benchmark::State& state) {
  PaintCachesOff off;
  BandDragSteps(state);
}
BENCHMARK(BM_BandDragStepWithoutPaintCaches)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same step up to the repaint: notification, model, partner, curves, control updates
// and the queued commands, without painting.
void BM_BandDragStepWithoutPaint(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const POINT start = scene.Rel(scene.eq->bandPoint(17));
  UiDriver::Move(scene.eq, start, false);
  UiDriver::Press(scene.eq, start);
  UiDriver::Pump();
  int step = 0;
  for (auto _ : state) {
    const POINT to{start.x, start.y + ((step++ & 1) ? 6 : -6)};
    UiDriver::Move(scene.eq, to, true);
  }
  UiDriver::Release(scene.eq, start);
  UiDriver::Pump();
}
BENCHMARK(BM_BandDragStepWithoutPaint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Beside it: the curve control's own full paint at the same size.
void BM_CurvePaintInWindow(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const RECT rc = scene.eq->GetPos();
  QImage image(rc.right - rc.left, rc.bottom - rc.top, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    p.translate(-rc.left, -rc.top);
    UIRenderContext ctx(&p);
    scene.eq->DoPaint(&ctx, rc, nullptr);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_CurvePaintInWindow)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  UiDriver::Init();
  InitResource();
  ConnectLanguageTexts(nullptr);
  LanguageTexts::Instance().LoadLanguage(u"lan/lan_en.xml", u"en");
  LanguageTexts::Instance().SetLanguage(u"en");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FrameReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintFrameShares(3);
  return 0;
}
