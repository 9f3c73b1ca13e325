// Rectangles, points and sizes as the Windows-flavoured code uses them.
#pragma once

#include <cstdint>

using LONG = std::int32_t;

// Rectangles are left, top, right, bottom; right and bottom are exclusive.
struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};
struct POINT {
  LONG x = 0, y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};
struct SIZE {
  LONG cx = 0, cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};
