// The test driver: finds windows and controls, sends real input through a window's event
// path (Qt events to its widget, so the paint manager routes them as it does for a user),
// reads state, answers the next modal window and renders windows to PNG files.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/control.h"
#include "toolkit/file_dialog.h"
#include "toolkit/list.h"
#include "toolkit/manager.h"
#include "toolkit/window.h"

namespace DuiLib::driver {

class UiDriver {
 public:
  // Makes sure the application (offscreen in tests) and the dispatcher exist.
  static void Init();
  // Runs Qt's pending events and every posted window message.
  static void Pump();

  static CWindowWnd* FindWindow(DuiStr className, DuiStr title = {});
  static CPaintManagerUI* Manager(CWindowWnd* w);
  static CControlUI* Find(CWindowWnd* w, DuiStr name);
  template <typename T>
  static T* FindAs(CWindowWnd* w, DuiStr name) {
    return dynamic_cast<T*>(Find(w, name));
  }

  // Mouse input at a control; `at` is relative to the control's top-left (default: its
  // centre). Coordinates are the window's client pixels.
  static POINT PointIn(CControlUI* c, std::optional<POINT> at = {});
  static void Press(CControlUI* c, std::optional<POINT> at = {});
  static void Release(CControlUI* c, std::optional<POINT> at = {});
  static void Click(CControlUI* c, std::optional<POINT> at = {});
  static void DoubleClick(CControlUI* c, std::optional<POINT> at = {});
  static void RightClick(CControlUI* c, std::optional<POINT> at = {});
  // Moves the pointer; with `held` the left button is down.
  static void Move(CControlUI* c, POINT at, bool held = false);
  // Window-level input at a client point.
  static void PressAt(CWindowWnd* w, POINT pt);
  static void ReleaseAt(CWindowWnd* w, POINT pt);
  static void MoveAt(CWindowWnd* w, POINT pt, bool held);
  // Wheel notches over a control: positive turns away from the user.
  static void Wheel(CControlUI* c, int notches, std::optional<POINT> at = {});
  // One wheel event of any angle delta (120 per classic notch), as high-resolution wheels
  // and touchpads send them.
  static void WheelAngle(CControlUI* c, int angleDelta, std::optional<POINT> at = {});
  // A key press and release to whatever holds the keyboard focus in the window (the
  // open line edit of an edit box, else the window).
  static void Key(CWindowWnd* w, WPARAM vk, bool shift = false, bool alt = false, bool ctrl = false);
  // Typed characters, as key events carrying text.
  static void Type(CWindowWnd* w, const std::u16string& text);

  // Opens a combo's drop-down if needed and clicks item `index` in it.
  static bool PickComboItem(CComboUI* combo, int index);

  // The next modal loop calls fn with its window once it runs (for message boxes and
  // dialogs opened by the code under test).
  static void OnNextModal(std::function<void(CWindowWnd*)> fn);
  // Modal windows of this window class (such as a busy notice that its opener closes)
  // are passed over by OnNextModal's answers; an empty name passes over none.
  static void PassOverModalsOfClass(std::u16string className);

  // The next file dialog is answered by fn (return nothing to cancel) instead of shown.
  static void OnNextFileDialog(std::function<std::optional<CDuiString>(const FileDialogOptions&)> fn);

  // Renders the window as it would appear on screen.
  static bool RenderToPng(CWindowWnd* w, const std::string& path);
  static DWORD PixelAt(CWindowWnd* w, int x, int y);  // ARGB
};

}  // namespace DuiLib::driver
