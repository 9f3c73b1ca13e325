// The equaliser manager's two long paths, as ratios measured in one run:
//   - the read-all on the simulated processor with 1 ms USB frames, from the connect call
//     (device open, announcement, handshake) to the connected state on the window,
//     against its floor of 2 ms per request (one frame each way) for the handshake and
//     the 56 requests, and against the same 57 requests sent bare through the channel;
//   - the full refresh of the window's controls from the live record, alone and with the
//     repaint it causes, against the 16.7 ms of a 60 Hz frame, at 100 and 150 %.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>

#include "app/main_wnd_dispatch.h"
#include "app/shell/language_texts.h"
#include "app/shell/skin_setup.h"
#include "bench/wait.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "platform/appmsg.h"
#include "sim/sim_control.h"
#include "toolkit/builder.h"
#include "toolkit/container.h"
#include "toolkit/host_widget.h"
#include "toolkit/manager.h"
#include "toolkit/testing/ui_driver.h"
#include "toolkit/window.h"

namespace {

using namespace DuiLib;

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kReadAllRequests = 57;  // the handshake and the 56 reads

class HostWindow : public WindowImplBase {
 public:
  explicit HostWindow(int dpi) : dpi_(dpi) {}
  LPCTSTR GetWindowClassName() const override { return u"BenchMainWnd"; }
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
  LRESULT HandleCustomMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override {
    handled = manager.HandleDeviceMessage(msg, wp, lp) ? TRUE : FALSE;
    if (msg >= WM_SHOW_LOADING && msg <= WM_CLOSE_LOADING) handled = TRUE;  // no loading box here
    return 0;
  }
  void Open() {
    Create(nullptr, u"bench", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    m_pm.UpdateLayout();
  }
  CPaintManagerUI& PM() { return m_pm; }
  EqualizerManager manager;

 private:
  int dpi_;
  std::int32_t outputMenuChannel_ = 0;
  CMenuWnd* menu_ = nullptr;  // nothing here opens a menu
};

void PumpUntil(const std::function<bool()>& pred, std::string_view what,
               std::source_location where = std::source_location::current()) {
  benchsupport::WaitUntil(pred, [] { driver::UiDriver::Pump(); }, what, where);
}

void SetUpSkin() {
  static bool done = false;
  if (done) return;
  done = true;
  driver::UiDriver::Init();
  InitResource();
  ConnectLanguageTexts(nullptr);
  LanguageTexts::Instance().LoadLanguage(u"lan/lan_en.xml", u"en");
  LanguageTexts::Instance().SetLanguage(u"en");
}

sim::Options OneMsFrames() {
  sim::Options o;
  o.frame_us = 1000;
  o.reboot_ms = 0;
  return o;
}

void BM_ReadAll(benchmark::State& state) {
  SetUpSkin();
  sim::Reset(OneMsFrames());
  HostWindow w(96);
  w.Open();
  EqualizerManager& m = w.manager;
  for (auto _ : state) {
    m.ConnectDevice(false);
    PumpUntil([&] { return ctl::IsSelected(m.mBtnConnect); }, "the connection");
    state.PauseTiming();
    if (m.currentProfile.model != 19) state.SkipWithError("the read-all did not connect");
    m.DisconnectDevice();
    driver::UiDriver::Pump();
    state.ResumeTiming();
  }
  ::DestroyWindow(w.GetHWND());
  driver::UiDriver::Pump();
}
BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The same number of requests sent bare, one after the other, on the same processor.
void BM_BareRequests(benchmark::State& state) {
  SetUpSkin();
  sim::Reset(OneMsFrames());
  HidCmdChannel ch;
  ch.SetDeviceInfo(19, 6, 4, 0);
  ch.OpenHIDDevice();
  for (auto _ : state)
    for (int i = 0; i < kReadAllRequests; ++i) ch.Get_Main_Volume();
  ch.CloseHIDDevice(false);
}
BENCHMARK(BM_BareRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

struct RefreshScene {
  explicit RefreshScene(int scale) : w(96 * scale / 100) {
    SetUpSkin();
    sim::Reset(OneMsFrames());
    w.Open();
    DspProfile& p = w.manager.currentProfile;
    for (int c = 0; c < 6; ++c) {
      p.channels[c].bypass = false;
      for (int b = 0; b < 31; ++b) p.channels[c].eqArray[b].gain = static_cast<float>((b * 7 + c) % 13 - 6);
      p.channels[c].delay = 1.5f + c;
      p.channels[c].gain = -3.0f * c;
      p.showChEqualizer[c] = 1;
    }
  }
  ~RefreshScene() {
    ::DestroyWindow(w.GetHWND());
    driver::UiDriver::Pump();
  }
  HostWindow w;
};

void BM_FullRefresh(benchmark::State& state) {
  RefreshScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.w.manager.SetReadCurProfileToUI();
}
BENCHMARK(BM_FullRefresh)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_FullRefreshAndRepaint(benchmark::State& state) {
  RefreshScene scene(static_cast<int>(state.range(0)));
  auto* host = static_cast<QWidget*>(scene.w.GetHost());
  for (auto _ : state) {
    scene.w.manager.SetReadCurProfileToUI();
    scene.w.PM().UpdateLayout();
    QImage img = host->grab().toImage();
    benchmark::DoNotOptimize(img.bits());
  }
}
BENCHMARK(BM_FullRefreshAndRepaint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

// The same with the toolkit's paint caches off (and emptied): painting as it went without them.
void BM_FullRefreshAndRepaintWithoutPaintCaches(benchmark::State& state) {
  DuiLib::CRenderEngine::SetCaching(false);
  DuiLib::CRenderEngine::ClearCaches();
  BM_FullRefreshAndRepaint(state);
  DuiLib::CRenderEngine::SetCaching(true);
}
BENCHMARK(BM_FullRefreshAndRepaintWithoutPaintCaches)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ms[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
            r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double floor = kReadAllRequests * 2.0;
  if (reporter.ms.count("BM_ReadAll") && reporter.ms.count("BM_BareRequests")) {
    const double readAll = reporter.ms["BM_ReadAll"], bare = reporter.ms["BM_BareRequests"];
    std::printf("read-all: %.1f ms; floor %d requests x 2 ms = %.0f ms; ratio %.3f\n", readAll, kReadAllRequests,
                floor, readAll / floor);
    std::printf("read-all against the same requests sent bare (%.1f ms): ratio %.3f\n", bare, readAll / bare);
  }
  for (const char* name : {"BM_FullRefresh/100", "BM_FullRefresh/150", "BM_FullRefreshAndRepaint/100",
                           "BM_FullRefreshAndRepaint/150", "BM_FullRefreshAndRepaintWithoutPaintCaches/100",
                           "BM_FullRefreshAndRepaintWithoutPaintCaches/150"})
    if (reporter.ms.count(name))
      std::printf("%s: %.2f ms = %.1f %% of a 60 Hz frame\n", name, reporter.ms[name],
                  100.0 * reporter.ms[name] / kFrameMs);
  return 0;
}
