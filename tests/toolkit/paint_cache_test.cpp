// The paint caches (stretched skin images, parsed image descriptions, dirty regions
// painted piece by piece) against painting without them, on a window of the main
// window's layouts with the equaliser manager and the main window's dispatch, on the
// simulated processor. What the window
// shows after a run of edits (each repaint only of what it marked dirty) must equal, pixel
// for pixel, one fresh full paint with the caches off; at 100 and 150 %, in both languages.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_wnd_dispatch.h"
#include "app/shell/language_texts.h"
#include "app/shell/skin_setup.h"
#include "core/equalizer_manager.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/ui_equalizer.h"
#include "toolkit/host_widget.h"
#include "sim/sim_control.h"
#include "toolkit/builder.h"
#include "toolkit/container.h"
#include "toolkit/edit.h"
#include "toolkit/manager.h"
#include "toolkit/render.h"
#include "toolkit/render_paths.h"
#include "toolkit/slider.h"
#include "toolkit/testing/ui_driver.h"
#include "toolkit/window.h"

namespace {

using namespace DuiLib;
using driver::UiDriver;

void SetUpSkin() {
  static bool done = false;
  if (done) return;
  done = true;
  UiDriver::Init();
  InitResource();
  ConnectLanguageTexts(nullptr);
  LanguageTexts::Instance().LoadLanguage(u"lan/lan_cn.xml", u"cn_zh");
  LanguageTexts::Instance().LoadLanguage(u"lan/lan_en.xml", u"en");
}

class MainLayoutWnd : public WindowImplBase {
 public:
  explicit MainLayoutWnd(int dpi) : dpi_(dpi) {}
  LPCTSTR GetWindowClassName() const override { return u"PaintCacheWnd"; }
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
  CPaintManagerUI& PM() { return m_pm; }
  EqualizerManager manager;

 private:
  int dpi_;
  std::int32_t outputMenuChannel_ = 0;
  CMenuWnd* menu_ = nullptr;  // no test opens a menu
};

// Keeps its own copy of the window's pixels, updated by every paint the window gets with
// exactly the region Qt hands the window: what a screen would show.
class ScreenCopy : public QObject {
 public:
  ScreenCopy(QWidget* host, CPaintManagerUI* pm, QImage start) : image(std::move(start)), host_(host), pm_(pm) {
    host->installEventFilter(this);
  }
  ~ScreenCopy() override { host_->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == host_ && e->type() == QEvent::Paint) {
      const QRegion region = static_cast<QPaintEvent*>(e)->region();
      QPainter p(&image);
      p.setClipRegion(region);
      pm_->PaintRegion(&p, region);
      ++paints;
    }
    return false;
  }
  QImage image;
  int paints = 0;

 private:
  QWidget* host_;
  CPaintManagerUI* pm_;
};

QImage FreshPaint(CPaintManagerUI& pm, QSize size, bool caching) {
  CRenderEngine::SetCaching(caching);
  if (!caching) CRenderEngine::ClearCaches();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter p(&image);
  pm.Paint(&p, RECT{0, 0, size.width(), size.height()});
  p.end();
  CRenderEngine::SetCaching(true);
  return image;
}

// A picture with the places of the window's open child widgets (an edit box's editor)
// blanked: they draw themselves, and the window's own paint never reaches under them.
QImage WithoutChildren(QImage image, QWidget* host) {
  QPainter p(&image);
  for (QObject* o : host->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) p.fillRect(w->geometry(), Qt::cyan);
  return image;
}

// The first pixel where two pictures differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.pixel(x, y)) +
               " vs " + std::to_string(b.pixel(x, y));
  return "none";
}

struct Case {
  int scale;
  const char16_t* language;
};

class PaintCacheTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    SetUpSkin();
    LanguageTexts::Instance().SetLanguage(GetParam().language);
    sim::Options o;
    o.frame_us = 0;
    sim::Reset(o);
    wnd = std::make_unique<MainLayoutWnd>(GetParam().scale * 96 / 100);
    wnd->Create(nullptr, u"Zivra DSP Audio", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    wnd->PM().UpdateLayout();
    EqualizerManager& m = wnd->manager;
    m.cmdChannel.OpenHIDDevice();
    m.cmdChannel.EnableCmdQueue();
    DspProfile& live = m.currentProfile;
    live.linkMode = 1;
    live.linkOutputs[0] = 1;
    live.linkOutputs[1] = 0;
    for (int c = 0; c < 6; ++c) {
      live.showChEqualizer[c] = 1;
      live.channels[c].bypass = false;
      for (int b = 0; b < 31; ++b) live.channels[c].eqArray[b].gain = static_cast<float>((b * 5 + c * 2) % 11 - 5);
    }
    for (int c = 0; c < 6; ++c) m.CalcChannelCurve(c, false, 512);
    m.mChEnable[0]->Activate();
    UiDriver::Pump();
    host = static_cast<QWidget*>(wnd->GetHost());
  }
  void TearDown() override {
    wnd->manager.cmdChannel.DisableCmdQueue();
    wnd->manager.cmdChannel.CloseHIDDevice(false);
    ::DestroyWindow(wnd->GetHWND());
    UiDriver::Pump();
    LanguageTexts::Instance().SetLanguage(u"en");
  }
  std::unique_ptr<MainLayoutWnd> wnd;
  QWidget* host = nullptr;
};

TEST_P(PaintCacheTest, FullPaintWithCachesEqualsPaintWithout) {
  const QImage without = FreshPaint(wnd->PM(), host->size(), false);
  const QImage cold = FreshPaint(wnd->PM(), host->size(), true);
  const QImage warm = FreshPaint(wnd->PM(), host->size(), true);
  EXPECT_TRUE(cold == without) << FirstDifference(cold, without);
  EXPECT_TRUE(warm == without) << FirstDifference(warm, without);
}

TEST_P(PaintCacheTest, RepaintsOfEditsShowWhatAFreshPaintShows) {
  ScreenCopy screen(host, &wnd->PM(), FreshPaint(wnd->PM(), host->size(), true));
  EqualizerManager& m = wnd->manager;
  UIEqualizer* eq = m.mEqualizer;
  ASSERT_NE(eq, nullptr);
  const RECT rc = eq->GetPos();
  // A band dragged up and down: curves, the band's row of values, the value readout.
  const POINT band = eq->bandPoint(17);
  const POINT start{band.x - rc.left, band.y - rc.top};
  UiDriver::Move(eq, start, false);
  UiDriver::Press(eq, start);
  for (int step = 0; step < 5; ++step) {
    UiDriver::Move(eq, POINT{start.x, start.y + (step % 2 ? 9 : -14)}, true);
    UiDriver::Pump();
  }
  UiDriver::Release(eq, POINT{start.x, start.y - 14});
  UiDriver::Pump();
  {
    const QImage shown = WithoutChildren(screen.image, host);
    const QImage fresh = WithoutChildren(FreshPaint(wnd->PM(), host->size(), false), host);
    EXPECT_TRUE(shown == fresh) << "after the drag: " << FirstDifference(shown, fresh);
  }
  // Another output chosen (its button selected, the first one not), hovering and pressing
  // buttons and the band sliders (hot and pushed states), a slider moved by the wheel.
  UiDriver::Click(m.mChEnable[2]);
  UiDriver::Pump();
  {
    const QImage shown = WithoutChildren(screen.image, host);
    const QImage fresh = WithoutChildren(FreshPaint(wnd->PM(), host->size(), false), host);
    EXPECT_TRUE(shown == fresh) << "another output: " << FirstDifference(shown, fresh);
  }
  UiDriver::Move(m.mBtnResetEq, UiDriver::PointIn(m.mBtnResetEq), false);
  UiDriver::Pump();
  UiDriver::Press(m.mBtnBypass);
  UiDriver::Pump();
  UiDriver::Move(m.mBtnBypass, POINT{-50, -50}, true);
  UiDriver::Pump();
  UiDriver::Release(m.mBtnBypass, POINT{-50, -50});
  UiDriver::Pump();
  if (m.mEqSlider[3]) {
    UiDriver::Wheel(m.mEqSlider[3], 2);
    UiDriver::Pump();
    UiDriver::Move(m.mEqSlider[3], UiDriver::PointIn(m.mEqSlider[3]), false);
    UiDriver::Pump();
  }
  if (m.mEqGain[5]) {
    UiDriver::Click(m.mEqGain[5]);
    UiDriver::Pump();
  }
  UiDriver::Click(m.mChEnable[0]);
  UiDriver::Pump();
  EXPECT_GT(screen.paints, 5);
  const QImage shown = WithoutChildren(screen.image, host);
  const QImage fresh = WithoutChildren(FreshPaint(wnd->PM(), host->size(), false), host);
  EXPECT_TRUE(shown == fresh) << "at the end: " << FirstDifference(shown, fresh);
}

// Drags that change the curves in other places and by other amounts, each step repainting
// only what it changed: a band at either end of the plot, one dragged far and back, one
// pushed against the plot's top, and both crossover handles (whose letters change colour
// while held); another output's curve hidden and shown around a drag, and parametric mode
// with a band moved both ways and its Q handle dragged. The linked partner's curve follows
// every band drag. After each the window shows what one fresh paint without caches shows.
TEST_P(PaintCacheTest, DragsAcrossThePlotShowWhatAFreshPaintShows) {
  ScreenCopy screen(host, &wnd->PM(), FreshPaint(wnd->PM(), host->size(), true));
  EqualizerManager& m = wnd->manager;
  UIEqualizer* eq = m.mEqualizer;
  ASSERT_NE(eq, nullptr);
  const RECT rc = eq->GetPos();
  auto rel = [&](POINT p) { return POINT{p.x - rc.left, p.y - rc.top}; };
  auto drag = [&](POINT from, const std::vector<POINT>& moves) {
    UiDriver::Move(eq, from, false);
    UiDriver::Pump();
    UiDriver::Press(eq, from);
    UiDriver::Pump();
    for (const POINT& d : moves) {
      UiDriver::Move(eq, POINT{from.x + d.x, from.y + d.y}, true);
      UiDriver::Pump();
    }
    const POINT end{from.x + moves.back().x, from.y + moves.back().y};
    UiDriver::Release(eq, end);
    UiDriver::Pump();
  };
  auto handle = [&](const RECT& r) { return rel(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}); };
  struct Drag {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Drag> drags = {
      {"the lowest band", [&] { drag(rel(eq->bandPoint(0)), {{0, -5}, {0, -11}, {0, 7}, {0, 2}}); }},
      {"the highest band", [&] { drag(rel(eq->bandPoint(30)), {{0, 9}, {0, 16}, {0, -4}}); }},
      {"a band far up and back", [&] { drag(rel(eq->bandPoint(12)), {{0, -60}, {0, -120}, {0, -30}, {0, 3}}); }},
      {"a band against the top", [&] { drag(rel(eq->bandPoint(22)), {{0, -400}, {0, -390}}); }},
      {"the high-pass handle", [&] { drag(handle(eq->hpRect()), {{30, 0}, {90, 0}, {40, 0}}); }},
      {"the low-pass handle", [&] { drag(handle(eq->lpRect()), {{-40, 0}, {-120, 0}}); }},
      {"a curve hidden and shown",
       [&] {
         const bool shown = eq->curveVisible(3);
         UiDriver::Click(m.mChShow[3]);
         UiDriver::Pump();
         EXPECT_NE(eq->curveVisible(3), shown);
         drag(rel(eq->bandPoint(6)), {{0, -20}, {0, -35}});
         UiDriver::Click(m.mChShow[3]);
         UiDriver::Pump();
       }},
      {"parametric mode",
       [&] {
         eq->setDragAllDirection(true);
         m.UpdateEqualizer(-1);
         UiDriver::Pump();
         const EqBand before = eq->mBands[8];
         drag(rel(eq->bandPoint(8)), {{10, -12}, {25, -30}, {-15, 8}});
         drag(handle(eq->qHandleRectOf(1)), {{8, 0}, {30, 0}, {-5, 0}});
         EXPECT_NE(eq->mBands[8].freq, before.freq);
         EXPECT_NE(eq->mBands[8].q, before.q);
       }},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.what);
    const int before = screen.paints;
    d.run();
    EXPECT_GT(screen.paints, before);
    const QImage shown = WithoutChildren(screen.image, host);
    const QImage fresh = WithoutChildren(FreshPaint(wnd->PM(), host->size(), false), host);
    EXPECT_TRUE(shown == fresh) << FirstDifference(shown, fresh);
  }
}

// A stroke drawn within an area, against the whole stroke: inside the area the pixels are
// the whole stroke's, outside they are the ground's. Curves that run across, that turn
// back on themselves, and areas at the ends, in the middle, beside and beyond the curve.
TEST(StrokeWithin, GivesTheWholeStrokesPixelsInsideTheAreaOnly) {
  SetUpSkin();
  auto wave = [](int n, int step) {
    std::vector<POINT> pts;
    for (int i = 0; i < 3 * n + 1; ++i)
      pts.push_back(POINT{20 + i * step, 130 + static_cast<int>(60.0 * std::sin(i * 0.07)) + (i % 5) - 2});
    return pts;
  };
  auto loop = [] {
    std::vector<POINT> pts;
    for (int i = 0; i < 3 * 60 + 1; ++i) {
      const double a = i * 0.06;
      pts.push_back(POINT{300 + static_cast<int>(std::lround(170.0 * std::cos(a) + i)),
                          130 + static_cast<int>(std::lround(100.0 * std::sin(a)))});
    }
    return pts;
  };
  struct Stroke {
    std::vector<POINT> pts;
    float width;
  };
  const std::vector<Stroke> strokes = {{wave(170, 2), 2.0f}, {wave(170, 1), 3.0f}, {wave(40, 9), 4.5f}, {loop(), 3.0f}};
  const std::vector<RECT> areas = {{0, 0, 640, 260},   {0, 0, 90, 260},    {560, 0, 640, 260}, {200, 60, 330, 200},
                                   {301, 0, 302, 260}, {0, 250, 640, 260}, {250, 127, 251, 128}};
  for (size_t s = 0; s < strokes.size(); ++s) {
    const Stroke& st = strokes[s];
    QImage ground(640, 260, QImage::Format_ARGB32_Premultiplied);
    ground.fill(QColor(30, 34, 40));
    QImage whole = ground;
    {
      QPainter p(&whole);
      UIRenderContext ctx(&p);
      CRenderPaths::DrawBeziers(&ctx, st.pts.data(), static_cast<int>(st.pts.size()), 0xFF20C0F0, st.width, true);
    }
    for (const RECT& a : areas) {
      SCOPED_TRACE("stroke " + std::to_string(s) + ", area " + std::to_string(a.left) + "," + std::to_string(a.top) +
                   " - " + std::to_string(a.right) + "," + std::to_string(a.bottom));
      QImage part = ground;
      {
        QPainter p(&part);
        UIRenderContext ctx(&p);
        EXPECT_TRUE(CRenderPaths::DrawBeziersWithin(&ctx, st.pts.data(), static_cast<int>(st.pts.size()), 0xFF20C0F0,
                                                    st.width, true, a));
      }
      QImage expected = ground;
      {
        QPainter p(&expected);
        p.drawImage(QPoint(a.left, a.top), whole, QRect(a.left, a.top, a.right - a.left, a.bottom - a.top));
      }
      EXPECT_TRUE(part == expected) << FirstDifference(part, expected);
    }
  }
}

// A kept stroke redrawn for new points, a new colour or a new width, against stroking each
// directly, over a ground with other strokes under it; also a curve that dives far below
// the target (a steep filter's floor), whose kept image holds only what the target shows.
TEST(StrokeCache, EachCallShowsWhatDrawingDirectlyShows) {
  SetUpSkin();
  auto curve = [](int lift, int wave) {
    std::vector<POINT> pts;
    for (int i = 0; i < 3 * 20 + 1; ++i)
      pts.push_back(POINT{10 + i * 9, 120 - lift + static_cast<int>(((i * wave) % 17) * 3) - (i > 30 ? lift : 0)});
    return pts;
  };
  auto dive = [] {
    std::vector<POINT> pts;
    for (int i = 0; i < 3 * 20 + 1; ++i) pts.push_back(POINT{10 + i * 9, i < 40 ? 120 + i : 100000000});
    return pts;
  };
  struct Call {
    std::vector<POINT> pts;
    DWORD color;
    float width;
  };
  const std::vector<Call> calls = {{curve(0, 5), 0xFF20C0F0, 3.0f}, {curve(0, 5), 0xFF20C0F0, 3.0f},
                                   {curve(14, 5), 0xFF20C0F0, 3.0f}, {curve(14, 7), 0xFF20C0F0, 3.0f},
                                   {curve(14, 7), 0xFFF04020, 3.0f}, {curve(14, 7), 0xFFF04020, 4.5f},
                                   {curve(3, 2), 0x80F04020, 2.0f},  {curve(3, 2), 0xFF808080, 2.0f},
                                   {dive(), 0xFF808080, 3.0f},       {dive(), 0xFF808080, 3.0f}};
  CStrokeCache cache;
  for (size_t k = 0; k < calls.size(); ++k) {
    QImage kept(640, 260, QImage::Format_ARGB32_Premultiplied), direct(640, 260, QImage::Format_ARGB32_Premultiplied);
    for (QImage* image : {&kept, &direct}) {
      image->fill(QColor(30, 34, 40));
      QPainter p(image);
      UIRenderContext ctx(&p);
      const std::vector<POINT> under = curve(40, 3);
      CRenderPaths::DrawBeziers(&ctx, under.data(), static_cast<int>(under.size()), 0xFF60FF60, 3.0f, true);
      const Call& c = calls[k];
      if (image == &kept) cache.DrawBeziers(&ctx, c.pts.data(), static_cast<int>(c.pts.size()), c.color, c.width, true);
      else CRenderPaths::DrawBeziers(&ctx, c.pts.data(), static_cast<int>(c.pts.size()), c.color, c.width, true);
    }
    EXPECT_TRUE(kept == direct) << "call " << k << ": " << FirstDifference(kept, direct);
  }
}

INSTANTIATE_TEST_SUITE_P(ScalesAndLanguages, PaintCacheTest,
                         ::testing::Values(Case{100, u"en"}, Case{150, u"en"}, Case{100, u"cn_zh"},
                                           Case{150, u"cn_zh"}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::to_string(i.param.scale) +
                                  (std::u16string(i.param.language) == u"en" ? "_en" : "_cn");
                         });

}  // namespace
