// The desktop's monitors in physical pixels, read from the running Qt application
// (a QGuiApplication must exist). Qt's own high-DPI scaling is off in this program, so a
// screen's geometry times its device pixel ratio is its size in physical pixels.
#pragma once

#include <vector>

#include "platform/geometry.h"

namespace screens {

struct Monitor {
  RECT rect;            // full monitor rectangle, virtual-screen pixels
  RECT work;            // work area (the rectangle without panels and docks)
  bool primary = false;
};

// Every monitor in Qt's order; exactly one is primary when there is any.
std::vector<Monitor> List();

}  // namespace screens
