/*
 * Hands out cursor handles that point into a fixed table, and applies the chosen shape to the
 * top-level widget that last saw pointer input. An application-wide event filter, installed when
 * the Qt application object starts, keeps that widget current. SetCursor reads the shape back
 * through the handle and passes it to the host, and two getters report the last shape and its
 * window.
 */
#include "toolkit/cursors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "toolkit/host_widget.h"
#include "toolkit/window.h"
#include "toolkit/window_internal.h"

namespace {

struct CursorEntry {
  std::uintptr_t id;
  DuiLib::UiCursor shape;
};

const CursorEntry kCursors[] = {
    {32512, DuiLib::UiCursor::Arrow},  {32513, DuiLib::UiCursor::IBeam},   {32644, DuiLib::UiCursor::SizeWE},
    {32645, DuiLib::UiCursor::SizeNS}, {32646, DuiLib::UiCursor::SizeAll}, {32649, DuiLib::UiCursor::Hand},
};

// The top-level widget that last received pointer input: SetCursor has no window
// argument, the cursor belongs to the window under the pointer.
QPointer<QWidget> g_target;
HCURSOR g_current = nullptr;
DuiLib::UiCursor g_lastShape = DuiLib::UiCursor::Arrow;

class PointerTracker : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Enter:
      case QEvent::Wheel:
        if (auto* w = qobject_cast<QWidget*>(obj)) g_target = w->window();
        break;
      default:
        break;
    }
    // False lets the event go on to its receiver; the filter only observes.
    return false;
  }
};

void InstallTracker() {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  auto* t = new PointerTracker();
  t->setParent(app);
  app->installEventFilter(t);
}
Q_COREAPP_STARTUP_FUNCTION(InstallTracker)

}  // namespace

HCURSOR LoadCursor(void*, const char16_t* id) {
  const auto n = reinterpret_cast<std::uintptr_t>(id);
  // The handle is the address of the matching entry: 32513 yields the second one, from which
  // SetCursor reads IBeam without another search.
  for (const auto& c : kCursors)
    if (c.id == n) return reinterpret_cast<HCURSOR>(const_cast<CursorEntry*>(&c));
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_current;
  g_current = cursor;
  const auto shape = cursor ? reinterpret_cast<const CursorEntry*>(cursor)->shape : DuiLib::UiCursor::Arrow;
  g_lastShape = shape;
  if (g_target) {
    // A null cursor shows the arrow on a host widget, but on another kind of widget it removes
    // that widget's own cursor.
    if (auto* host = dynamic_cast<DuiLib::HostWidget*>(g_target.data())) DuiLib::detail::SetHostCursor(host, shape);
    else if (!cursor) g_target->unsetCursor();
  }
  return previous;
}

namespace DuiLib {

UiCursor GetLastSetCursor() { return g_lastShape; }

HWND GetLastCursorWindow() {
  if (auto* host = dynamic_cast<HostWidget*>(g_target.data()))
    if (host->Window()) return host->Window()->GetHWND();
  return nullptr;
}

}  // namespace DuiLib
