// The desktop's monitors as each window's initialisation sees them, and the DPI ladder
// that picks a window's scale from the widest monitor.
#pragma once

#include <vector>

#include "platform/geometry.h"
#include "platform/screens.h"
#include "platform/winmsg.h"

class CMonitorInfo {
 public:
  CMonitorInfo();  // reads the monitors at once

  // Reads the monitors again: the primary monitor, the bounding box of the desktop, the
  // count, and the other monitors sorted by left edge, then by top edge.
  void Refresh();
  // The same from a given monitor list (what Refresh reads from the screens).
  void RefreshFrom(const std::vector<screens::Monitor>& monitors);

  int GetMonitorCount() const { return mMonitorCount; }
  RECT GetMainScreenRect() const { return m_MainScreen; }
  RECT GetVirtualScreenRect() const { return m_VirtualScreen; }
  // 0 is the primary monitor, 1 .. count-1 the others in sorted order; an index beyond
  // the list (a negative one included) gives (-1, -1, -1, -1).
  RECT GetMonitorRect(int index) const;
  // The widest monitor; ties keep the earlier one (the primary before the others).
  RECT GetWidestMonitorRect() const;
  // Moves the window (size and stacking kept) so that its top-left corner is at the
  // monitor's top-left corner plus (dx, dy), and shows it. Needs the window toolkit.
  void MoveWindowToMonitor(HWND hWnd, int index, int dx, int dy) const;

 private:
  int mMonitorCount = 0;
  RECT m_MainScreen;
  RECT m_VirtualScreen;
  std::vector<RECT> mOtherMonitors;
};

// The DPI the ladder hands to a window for a widest monitor of w x h physical pixels,
// or 0 when the window keeps its starting 96 DPI (100 %).
int DpiLadderValue(int w, int h);
