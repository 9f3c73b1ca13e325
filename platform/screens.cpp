#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace screens {
namespace {

RECT Physical(const QRect& r, double dpr) {
  // Positions stay where the platform puts them; sizes are scaled to physical pixels.
  RECT out;
  out.left = r.x();
  out.top = r.y();
  out.right = out.left + static_cast<LONG>(std::lround(r.width() * dpr));
  out.bottom = out.top + static_cast<LONG>(std::lround(r.height() * dpr));
  return out;
}

}  // namespace

std::vector<Monitor> List() {
  std::vector<Monitor> out;
  if (!QGuiApplication::instance()) return out;
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* s : QGuiApplication::screens()) {
    Monitor m;
    const double dpr = s->devicePixelRatio();
    m.rect = Physical(s->geometry(), dpr);
    const QRect g = s->geometry(), a = s->availableGeometry();
    // The work area keeps its offsets inside the monitor, scaled like the monitor.
    m.work.left = m.rect.left + static_cast<LONG>(std::lround((a.x() - g.x()) * dpr));
    m.work.top = m.rect.top + static_cast<LONG>(std::lround((a.y() - g.y()) * dpr));
    m.work.right = m.work.left + static_cast<LONG>(std::lround(a.width() * dpr));
    m.work.bottom = m.work.top + static_cast<LONG>(std::lround(a.height() * dpr));
    m.primary = s == primary;
    out.push_back(m);
  }
  return out;
}

}  // namespace screens
