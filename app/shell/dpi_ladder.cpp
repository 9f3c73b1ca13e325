/*
 * Scales windows to the monitors they stand on. At the start the widest monitor's size is turned
 * into a DPI for the paint manager; later changes go through DpiThatFits, which lowers a wished
 * DPI until the layout fits, before the window is resized and pushed back inside the area. Window
 * sizes are the layout's initial size times a percentage scale.
 */
#include "app/shell/dpi_ladder.h"

#include <algorithm>
#include <cmath>

#include "app/shell/log.h"
#include "app/shell/monitor_info.h"
#include "platform/format.h"
#include "toolkit/control.h"
#include "toolkit/manager.h"
#include "toolkit/window.h"

RECT ApplyDpiLadder(DuiLib::CPaintManagerUI* pm) {
  CMonitorInfo info;
  const RECT widest = info.GetWidestMonitorRect();
  const int w = widest.right - widest.left;
  const int h = widest.bottom - widest.top;
  WriteLog(u"screen size %d x %d\n", w, h);
  const int dpi = DpiLadderValue(w, h);
  // Zero means the ladder has no step for this size, for example 1366 x 768, and the manager keeps
  // the DPI it has.
  if (dpi != 0 && pm) pm->SetDPI(dpi);
  return widest;
}

void PlaceOnWidestMonitor(DuiLib::CWindowWnd* window, DuiLib::CPaintManagerUI* pm, const RECT& widest) {
  if (!window || !pm) return;
  const SIZE init = pm->GetInitSize();
  const int s = pm->GetDPIObj()->GetScale();
  window->SetWindowPos(widest.left, widest.top, init.cx * s / 100, init.cy * s / 100);
}

namespace {
int ScaleOf(int dpi) { return static_cast<int>(std::lround(dpi * 100.0 / 96.0)); }
}  // namespace

int DpiThatFits(int wished, SIZE init, const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  auto fits = [&](int dpi) { return init.cx * ScaleOf(dpi) / 100 <= w && init.cy * ScaleOf(dpi) / 100 <= h; };
  if (fits(wished)) return wished;
  // Tried from the largest down, so the first hit is the largest that fits. For a 1000 x 700
  // layout in a 1920 x 1040 area and a wish of 192, 200% is too wide, 144 gives a height of 1050,
  // and 96 is returned.
  for (int step : {288, 192, 144, 96})
    if (step < wished && fits(step)) return step;
  return 77;
}

void KeepInside(DuiLib::CWindowWnd* window, const RECT& area) {
  if (!window) return;
  const RECT rc = window->GetWindowRect();
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // The outer max wins when the window is too large: 2000 wide at x 100 in an area from 0 to 1920
  // gives min(100, -80), then max(0, -80) = 0.
  const int x = std::max(area.left, std::min(static_cast<int>(rc.left), static_cast<int>(area.right) - w));
  const int y = std::max(area.top, std::min(static_cast<int>(rc.top), static_cast<int>(area.bottom) - h));
  if (x != rc.left || y != rc.top) window->MoveWindow(x, y);
}

void ApplyDpiWithin(DuiLib::CWindowWnd* window, DuiLib::CPaintManagerUI* pm, DuiLib::CControlUI* dpiEdit, int dpi,
                    const RECT& area) {
  if (!window || !pm) return;
  const int use = DpiThatFits(dpi, pm->GetInitSize(), area);
  if (use != pm->GetDPIObj()->GetDPI()) {
    pm->SetDPI(use);
    // The layout's size at the new scale, as at the start, so that steps there and back
    // do not drift by a pixel of rounding each.
    const SIZE init = pm->GetInitSize();
    const int s = pm->GetDPIObj()->GetScale();
    const RECT rc = window->GetWindowRect();
    window->SetWindowPos(rc.left, rc.top, init.cx * s / 100, init.cy * s / 100);
  }
  KeepInside(window, area);
  if (dpiEdit) dpiEdit->SetText(fmt16::FormatW(u"%d", pm->GetDPIObj()->GetDPI()));
}

void CMonitorInfo::MoveWindowToMonitor(HWND hWnd, int index, int dx, int dy) const {
  DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(hWnd);
  if (!w) return;
  const RECT m = GetMonitorRect(index);
  w->MoveWindow(m.left + dx, m.top + dy);
  w->ShowWindow(true, false);
}
