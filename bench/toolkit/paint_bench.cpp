// Layout plus full paint of a 1230 x 650 window holding 500 controls, and the repaint of
// one control, offscreen. Each figure is reported against the 16.7 ms of a 60 Hz frame
// (counter "frame_ratio": the time of one iteration divided by 16.7 ms).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <string>

#include "toolkit/manager.h"
#include "toolkit/testing/ui_driver.h"
#include "toolkit/window.h"

namespace {

using namespace DuiLib;

// Feeds the window its markup from memory: the string given to the constructor is what GetSkinFile
// returns, so no skin file is read by this class. PM opens the manager to the benchmarks, which
// paint through it directly.
class BenchWindow : public WindowImplBase {
 public:
  explicit BenchWindow(std::u16string xml) : xml_(std::move(xml)) {}
  CDuiString GetSkinFile() override { return xml_; }
  LPCTSTR GetWindowClassName() const override { return u"BenchWnd"; }
  CPaintManagerUI& PM() { return m_pm; }

 private:
  std::u16string xml_;
};

// 20 columns of 25 controls: labels, buttons, edits, sliders and options.
std::u16string FiveHundredControls() {
  std::u16string body = u"<Window size=\"1230,650\"><Font id=\"0\" name=\"WenQuanYi Micro Hei\" size=\"12\" default=\"true\"/>"
                        u"<HorizontalLayout bkcolor=\"#FF1B1E24\" inset=\"4,4,4,4\" childpadding=\"2\">";
  int n = 0;
  for (int col = 0; col < 20; ++col) {
    body += u"<VerticalLayout childpadding=\"1\">";
    // The counter n runs on across columns, so a control's name is c followed by col * 25 + row,
    // and names stay unique from c0 to c499.
    for (int row = 0; row < 25; ++row, ++n) {
      std::string name = "c" + std::to_string(n);
      // Widening char by char is enough here because the name holds only ASCII letters and digits.
      std::u16string nm(name.begin(), name.end());
      // With 25 rows, each of the five kinds comes up five times per column, 100 times in the
      // window.
      switch (row % 5) {
        case 0: body += u"<Label name=\"" + nm + u"\" text=\"频段 " + nm + u"\" textcolor=\"#FFE4E7EB\"/>"; break;
        case 1: body += u"<Button name=\"" + nm + u"\" text=\"确定\" bkcolor=\"#FF252A33\" bordercolor=\"#FF343A46\" bordersize=\"1\" textcolor=\"#FFE4E7EB\"/>"; break;
        case 2: body += u"<Edit name=\"" + nm + u"\" text=\"-12.5\" bkcolor=\"#FF252A33\" textcolor=\"#FFE4E7EB\"/>"; break;
        case 3: body += u"<Slider name=\"" + nm + u"\" min=\"0\" max=\"100\" value=\"40\" bkcolor=\"#FF343A46\" forecolor=\"#FF19B3C7\" thumbcolor=\"#FFE4E7EB\"/>"; break;
        default: body += u"<Option name=\"" + nm + u"\" text=\"静音\" selected=\"true\" selectedbkcolor=\"#FFE5484D\" textcolor=\"#FFE4E7EB\"/>"; break;
      }
    }
    body += u"</VerticalLayout>";
  }
  return body + u"</HorizontalLayout></Window>";
}

struct Fixture {
  Fixture() {
    driver::UiDriver::Init();
    w = new BenchWindow(FiveHundredControls());
    w->Create(nullptr, u"bench", WS_POPUP, 0, 0, 0, 0, 0);
    image = QImage(1230, 650, QImage::Format_ARGB32_Premultiplied);
  }
  BenchWindow* w;
  QImage image;
};

// Built on the first call, from within a benchmark, and then shared by both. This puts
// UiDriver::Init after main has chosen the Qt platform.
Fixture& F() {
  static Fixture f;
  return f;
}

// Takes the summed seconds of all iterations, so it must be called after the loop. A mean of
// 0.00835 s gives 0.5, half a frame.
void ReportFrame(benchmark::State& state, double seconds) {
  double perIter = seconds / static_cast<double>(state.iterations());
  state.counters["frame_ratio"] = perIter / 0.0167;
}

void BM_LayoutAndFullPaint(benchmark::State& state) {
  Fixture& f = F();
  RECT all{0, 0, 1230, 650};
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // Requested again in each pass, so that layout is part of every iteration and not just the
    // first.
    f.w->PM().NeedUpdate();
    QPainter p(&f.image);
    f.w->PM().Paint(&p, all);
    p.end();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  ReportFrame(state, total);
}
BENCHMARK(BM_LayoutAndFullPaint)->Unit(benchmark::kMillisecond);

void BM_OneControlRepaint(benchmark::State& state) {
  Fixture& f = F();
  // 253 = 10 * 25 + 3, so this is row 3 of column 10, a slider.
  CControlUI* c = f.w->PM().FindControl(u"c253");
  // The position is read next, and when this benchmark runs alone no earlier paint has laid the
  // window out.
  f.w->PM().UpdateLayout();
  RECT rc = c->GetPos();
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    QPainter p(&f.image);
    // The painter is new in each pass, so its clip must be set again. Qt takes width and height
    // where RECT holds edges, hence the subtractions.
    p.setClipRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    f.w->PM().Paint(&p, rc);
    p.end();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  ReportFrame(state, total);
}
BENCHMARK(BM_OneControlRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // A platform already set in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
