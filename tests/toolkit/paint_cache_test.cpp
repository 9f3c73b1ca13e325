// The paint caches (stretched skin images, parsed image descriptions, dirty regions
// painted piece by piece) against painting without them, on a window of the main
// window's layouts with the equaliser manager on the simulated processor. What the window
// shows after a run of edits (each repaint only of what it marked dirty) must equal, pixel
// for pixel, one fresh full paint with the caches off; at 100 and 150 %, in both languages.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "app/skin_setup.h"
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
  CControlUI* CreateControl(DuiStr tag) override { return CreateMainControl(tag); }
  void InitWindow() override {
    m_pm.SetDPI(dpi_);
    if (auto* box = dynamic_cast<CContainerUI*>(m_pm.FindControl(kChannelSettingsContainer))) {
      CDialogBuilder builder;
      builder.Create(kChannelSettingsLayout, {}, this, &m_pm, box);
    }
    manager.Init(&m_pm, GetHWND());
  }
  void Notify(TNotifyUI& msg) override {
    const CDuiString type = msg.sType;
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const CDuiString user = msg.pSender ? CDuiString(msg.pSender->GetUserData()) : CDuiString();
    const std::string data(user.begin(), user.end());
    const int i = std::atoi(data.c_str());
    if (name == u"equalizer") {
      if (type == u"equalizer_eq") manager.EqualizerCallback(i, 0);
    } else if (type == u"click" && name.rfind(u"ch_enable_", 0) == 0) {
      manager.SetCurChannelChange(i);
    } else if (type == u"setfocus" && name.rfind(u"eq_gain_", 0) == 0) {
      manager.UpdateEqualizer(i);
    } else if (type == u"killfocus" && name.rfind(u"eq_gain_", 0) == 0) {
      manager.SetChEqEdit(i);
    }
    WindowImplBase::Notify(msg);
  }
  CPaintManagerUI& PM() { return m_pm; }
  EqualizerManager manager;

 private:
  int dpi_;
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

// A kept stroke redrawn for new points, a new colour or a new width, against stroking each
// directly, over a ground with other strokes under it.
TEST(StrokeCache, EachCallShowsWhatDrawingDirectlyShows) {
  SetUpSkin();
  auto curve = [](int lift, int wave) {
    std::vector<POINT> pts;
    for (int i = 0; i < 3 * 20 + 1; ++i)
      pts.push_back(POINT{10 + i * 9, 120 - lift + static_cast<int>(((i * wave) % 17) * 3) - (i > 30 ? lift : 0)});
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
                                   {curve(3, 2), 0x80F04020, 2.0f},  {curve(3, 2), 0xFF808080, 2.0f}};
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
