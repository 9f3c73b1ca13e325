#include "app/shell/dpi_ladder.h"

#include "app/shell/log.h"
#include "app/shell/monitor_info.h"
#include "toolkit/manager.h"
#include "toolkit/window.h"

RECT ApplyDpiLadder(DuiLib::CPaintManagerUI* pm) {
  CMonitorInfo info;
  const RECT widest = info.GetWidestMonitorRect();
  const int w = widest.right - widest.left;
  const int h = widest.bottom - widest.top;
  WriteLog(u"screen size %d x %d\n", w, h);
  const int dpi = DpiLadderValue(w, h);
  if (dpi != 0 && pm) pm->SetDPI(dpi);
  return widest;
}

void PlaceOnWidestMonitor(DuiLib::CWindowWnd* window, DuiLib::CPaintManagerUI* pm, const RECT& widest) {
  if (!window || !pm) return;
  const SIZE init = pm->GetInitSize();
  const int s = pm->GetDPIObj()->GetScale();
  window->SetWindowPos(widest.left, widest.top, init.cx * s / 100, init.cy * s / 100);
}

void CMonitorInfo::MoveWindowToMonitor(HWND hWnd, int index, int dx, int dy) const {
  DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(hWnd);
  if (!w) return;
  const RECT m = GetMonitorRect(index);
  w->MoveWindow(m.left + dx, m.top + dy);
  w->ShowWindow(true, false);
}
