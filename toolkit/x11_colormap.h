// Top-level windows on an X server share the screen's default colormap (internal).
#pragma once

namespace DuiLib::detail {

// On the xcb platform, makes every native window created from now on use the screen's
// default colormap when it has the screen's default visual. Qt gives its windows a
// colormap of their own even then; without a window manager (whose frames carry the
// default colormap) a program that reads the screen window by window through each
// window's colormap - a screenshot of the whole screen, for one - then takes the part of
// a window that overlaps another from the window below, and shows it black. Does nothing
// on other platforms.
void UseScreenColormapForWindows();

}  // namespace DuiLib::detail
