/*
 * Keeps a snapshot of the monitors' rectangles and chooses a DPI from a screen size. RefreshFrom
 * stores the main screen, the bounding box of all monitors and the sorted others; the getters read
 * that snapshot and see later changes only after another refresh. With an empty list the
 * rectangles are zero, so the widest is 0 wide and DpiLadderValue gives 77.
 */
#include "app/shell/monitor_info.h"

#include <algorithm>

#include "app/shell/log.h"

CMonitorInfo::CMonitorInfo() { Refresh(); }

void CMonitorInfo::Refresh() { RefreshFrom(screens::List()); }

void CMonitorInfo::RefreshFrom(const std::vector<screens::Monitor>& monitors) {
  m_MainScreen = RECT{};
  bool have_primary = false;
  for (const auto& m : monitors) {
    if (m.primary) {
      m_MainScreen = m.rect;
      have_primary = true;
      break;
    }
  }
  if (!have_primary && !monitors.empty()) m_MainScreen = monitors.front().rect;
  WriteLog(u"m_MainScreen (%d,%d,%d,%d)\n", m_MainScreen.left, m_MainScreen.top, m_MainScreen.right,
           m_MainScreen.bottom);

  // Starts from the main screen, not from zeros, so the origin is not drawn into the box when no
  // monitor covers it.
  m_VirtualScreen = m_MainScreen;
  for (const auto& m : monitors) {
    m_VirtualScreen.left = std::min(m_VirtualScreen.left, m.rect.left);
    m_VirtualScreen.top = std::min(m_VirtualScreen.top, m.rect.top);
    m_VirtualScreen.right = std::max(m_VirtualScreen.right, m.rect.right);
    m_VirtualScreen.bottom = std::max(m_VirtualScreen.bottom, m.rect.bottom);
  }
  WriteLog(u"m_VirtualScreen (%d,%d,%d,%d)\n", m_VirtualScreen.left, m_VirtualScreen.top, m_VirtualScreen.right,
           m_VirtualScreen.bottom);

  mMonitorCount = static_cast<int>(monitors.size());
  // Every monitor but the primary one. (The primary is known by identity rather than by
  // a top-left corner of (0, 0): on this desktop it need not stand at the origin.)
  mOtherMonitors.clear();
  bool skipped_main = false;
  for (const auto& m : monitors) {
    // Leaves out the one monitor that became m_MainScreen: the first primary, or the first in the
    // list when none is marked.
    if (!skipped_main && (m.primary || !have_primary)) {
      skipped_main = true;
      continue;
    }
    mOtherMonitors.push_back(m.rect);
  }
  std::stable_sort(mOtherMonitors.begin(), mOtherMonitors.end(), [](const RECT& a, const RECT& b) {
    return a.left != b.left ? a.left < b.left : a.top < b.top;
  });
}

RECT CMonitorInfo::GetMonitorRect(int index) const {
  // The cast turns a negative index into a huge value, so it is refused too. With three monitors,
  // 0 is the main one, 1 and 2 are the others, and 3 gives the -1 rectangle.
  if (static_cast<unsigned>(index) > mOtherMonitors.size()) return RECT{-1, -1, -1, -1};
  if (index >= 1 && index < mMonitorCount) return mOtherMonitors[static_cast<size_t>(index - 1)];
  return m_MainScreen;
}

RECT CMonitorInfo::GetWidestMonitorRect() const {
  RECT widest = m_MainScreen;
  for (int i = 0; i < mMonitorCount; ++i) {
    RECT r = GetMonitorRect(i);
    if (r.right - r.left > widest.right - widest.left) widest = r;
  }
  return widest;
}

int DpiLadderValue(int w, int h) {
  // Tested first, so a wide but low 1920 x 600 gives 77; with enough height, widths from 1280 to
  // 1899 reach the final 0.
  if (w < 1280 || h < 720) return 77;
  if (w >= 1900 && w < 2460) return 144;
  if (w >= 2460 && w < 3690) return 192;
  if (w >= 3690) return 288;
  return 0;
}
