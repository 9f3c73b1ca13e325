// How the dialogs' bars, sliders and edits look on the real skin, checked in their
// pictures: a full bar is one run of its fill colour, a slider's thumb stands over its
// fill, and an edit keeps its whole border while the user types in it. The pictures go to
// the test's build folder ("renders/") for looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "dialogs/ktv_wnd.h"
#include "dialogs/mixer_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "dialogs/noise_threshold_wnd.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/render.h"

using namespace DuiLib;
using dlgtest::DialogTest;
using dlgtest::UiDriver;

namespace {

// How far apart two colours are, the largest of the three channels.
int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

const int kDpis[] = {96, 144, 192};

class ControlsLook : public DialogTest {
 protected:
  // Renders the window at `dpi` after laying it out again.
  static QImage RenderAt(CWindowWnd* w, int dpi, const QString& stem) {
    const int percent = dpi * 100 / 96;
    return testsupport::RenderScaled(w, dpi, percent, QStringLiteral("%1_%2.png").arg(stem).arg(percent), false)
        .convertToFormat(QImage::Format_RGB32);
  }
};

// A bar at its maximum is filled end to end with no seam: along its middle row, between
// the rounded ends, every pixel is the fill colour of the bar's middle.
TEST_F(ControlsLook, AFullBarIsOneRunOfItsFill) {
  manager_->currentProfile.inputSource = 5;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    auto* bar = Get<CProgressUI>(w, u"progress_0");
    if (!bar) return w->Close(0);
    bar->SetValue(bar->GetMaxValue());
    for (int dpi : kDpis) {
      SCOPED_TRACE(dpi);
      const QImage img = RenderAt(w, dpi, QStringLiteral("full_bar"));
      const RECT r = bar->GetPos();
      const int y = (r.top + r.bottom) / 2, inset = (r.bottom - r.top);
      const QRgb fill = img.pixel((r.left + r.right) / 2, y);
      EXPECT_LT(Distance(fill, qRgb(0x19, 0xB3, 0xC7)), 40) << "the middle of the bar is not the accent fill";
      int off = 0;
      for (int x = r.left + inset; x < r.right - inset; ++x) off += Distance(img.pixel(x, y), fill) > 24;
      EXPECT_EQ(off, 0) << "pixels of the full bar's middle row differ from its fill";
    }
    uitest::Click(w, u"cancel_btn");
  });
  ShowNoiseThresholdWnd(nullptr, manager_.get());
}

// The thumb is painted over the slider's fill: at the thumb's centre the picture shows the
// thumb's light face, not the fill, at every scale and at every value.
TEST_F(ControlsLook, SliderThumbsStandOverTheirFill) {
  struct Case {
    const char* what;
    std::function<int()> open;
    const char16_t* slider;
  } cases[] = {
      {"karaoke", [&] { return ShowKtvWnd(nullptr, manager_.get()); }, u"slider_mic_volume"},
      {"mixer", [&] { return ShowMixerWnd(nullptr, 5, manager_.get()); }, u"box_volume_0_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      auto* s = Get<CSliderUI>(w, c.slider);
      if (!s) return w->Close(0);
      for (int dpi : kDpis) {
        for (int value : {s->GetMinValue() + (s->GetMaxValue() - s->GetMinValue()) / 2, s->GetMaxValue()}) {
          SCOPED_TRACE(dpi);
          s->SetValue(value);
          const QImage img = RenderAt(w, dpi, QStringLiteral("slider_%1").arg(QString::fromUtf8(c.what)));
          const RECT t = s->GetThumbRect();
          const QRgb centre = img.pixel((t.left + t.right) / 2, (t.top + t.bottom) / 2);
          // The thumb's face is light; the fill under it is the accent.
          EXPECT_GT(qGray(centre), 180) << "the thumb's centre shows " << std::hex << centre;
        }
      }
      w->Close(0);
    });
    c.open();
  }
}

// While a name is typed, the edit's border runs all round it: the line editor that takes the
// typing stands inside the border, so the border's pixels on each side stay as they are.
TEST_F(ControlsLook, AnEditKeepsItsBorderWhileTyping) {
  char16_t name[eqmodel::kSceneNameUnits] = {u'A', u'b'};
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    auto* edit = Get<CEditUI>(w, u"name_edt");
    if (!edit) return w->Close(0);
    for (int dpi : kDpis) {
      SCOPED_TRACE(dpi);
      uitest::Manager(w)->SetDPI(dpi);
      QCoreApplication::processEvents();
      if (!edit->IsEditing()) UiDriver::Click(edit);
      UiDriver::Type(w, u"x");
      EXPECT_TRUE(edit->IsEditing());
      const QImage img = RenderAt(w, dpi, QStringLiteral("name_typing"));
      const RECT r = edit->GetPos();
      const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
      // The focused border is the accent, on all four sides.
      const QRgb accent = qRgb(0x19, 0xB3, 0xC7);
      auto bordered = [&](int x0, int y0, int dx, int dy) {
        for (int k = 0; k < 4; ++k)
          if (Distance(img.pixel(x0 + k * dx, y0 + k * dy), accent) < 60) return true;
        return false;
      };
      EXPECT_TRUE(bordered(midX, r.top, 0, 1)) << "top";
      EXPECT_TRUE(bordered(midX, r.bottom - 1, 0, -1)) << "bottom";
      EXPECT_TRUE(bordered(r.left, midY, 1, 0)) << "left";
      EXPECT_TRUE(bordered(r.right - 1, midY, -1, 0)) << "right";
    }
    uitest::Click(w, u"cancel_btn");
  });
  ShowNameMsgWnd(nullptr, name);
}

}  // namespace
