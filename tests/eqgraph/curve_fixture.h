// Shared pieces of the curve-control tests: a paint manager without a window (its DPI
// scale is all the controls read), a notification recorder, band tables, painting into
// an image, and channel curves from the filter maths.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eqgraph/eq_band.h"
#include "eqgraph/ui_equalizer.h"
#include "toolkit/manager.h"
#include "toolkit/testing/ui_driver.h"

namespace eqtest {

using namespace DuiLib;

struct Seen {
  std::u16string type;
  std::u16string userData;
  bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << std::string(s.type.begin(), s.type.end()) << ", "
            << std::string(s.userData.begin(), s.userData.end()) << "}";
}

class Recorder : public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    seen.push_back({msg.sType, msg.pSender ? msg.pSender->GetUserData() : std::u16string()});
    if (onNotify) onNotify(msg);
  }
  std::vector<Seen> seen;
  std::function<void(TNotifyUI&)> onNotify;
};

// A manager at a DPI scale, with a recorder, owning one control placed at a rectangle.
template <typename C>
class Host {
 public:
  explicit Host(int scale = 100, RECT pos = RECT{0, 0, 300, 300}) {
    driver::UiDriver::Init();
    pm.SetDPI(static_cast<int>(std::lround(scale * 96 / 100.0)));
    pm.AddNotifier(&rec);
    control = std::make_unique<C>();
    control->SetManager(&pm, nullptr, true);
    control->SetPos(pos, false);
  }
  ~Host() { control.reset(); }
  C* operator->() { return control.get(); }
  C& operator*() { return *control; }

  void Event(int type, POINT pt) {
    TEventUI ev;
    ev.Type = type;
    ev.pSender = control.get();
    ev.ptMouse = pt;
    control->DoEvent(ev);
  }
  void Down(POINT p) { Event(UIEVENT_BUTTONDOWN, p); }
  void Move(POINT p) { Event(UIEVENT_MOUSEMOVE, p); }
  void Up(POINT p) { Event(UIEVENT_BUTTONUP, p); }

  // Paints the whole control into an image of the given size (background colour bg).
  QImage Paint(int w, int h, QRgb bg = 0xff000000) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(bg);
    QPainter p(&img);
    UIRenderContext ctx(&p);
    control->DoPaint(&ctx, RECT{0, 0, w, h}, nullptr);
    p.end();
    return img;
  }

  CPaintManagerUI pm;
  Recorder rec;
  std::unique_ptr<C> control;
};

// The 31 third-octave centres, all gains 0 and Q 5.8 unless changed.
inline std::vector<EqBand> ThirdOctaveBands() {
  static const int f[31] = {20,   25,   31,   40,   50,   63,   80,   100,  125,   160,   200,
                            250,  315,  400,  500,  630,  800,  1000, 1250, 1600,  2000,  2500,
                            3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
  std::vector<EqBand> b;
  for (int v : f) b.emplace_back(0.0f, 5.8f, v, true);
  return b;
}

// Eight channel curves (512 points each) from the filter maths, different per channel.
struct CurveSet {
  std::vector<double> x = std::vector<double>(8 * 512);
  std::vector<double> y = std::vector<double>(8 * 512);
};
CurveSet EightChannelCurves();

// Counts pixels of an image that are within `tol` of a colour in each channel.
int CountColor(const QImage& img, QRgb color, int tol = 40, QRect area = QRect());
// Counts pixels that differ from the background.
int CountNot(const QImage& img, QRgb bg, QRect area = QRect());

// Where rendered pictures go: $ZIVRA_RENDER_DIR, else $TMPDIR, else /tmp.
std::string RenderPath(const std::string& file);

}  // namespace eqtest
