/*
 * Measures the widest monitor and applies the ladder's DPI for it; a ladder value of 0 or a null
 * pm leaves the DPI unchanged.
 */
#include "app/dpi_ladder.h"

#include "app/log.h"
#include "app/monitor_info.h"
#include "toolkit/manager.h"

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
