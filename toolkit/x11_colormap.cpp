/*
 * Moves a Qt program's X11 windows onto the default colormap of the screen whose default visual
 * they have. The entry point at the end installs an application-wide event filter for windows
 * still to come, then walks those that already have a platform window. Both routes end in one
 * helper, which queries and changes the window over Qt's own X connection.
 */
#include "toolkit/x11_colormap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace DuiLib::detail {

namespace {

// Gives `win` the default colormap of the screen whose default visual it has.
void UseScreenColormap(xcb_connection_t* c, xcb_window_t win) {
  xcb_get_window_attributes_reply_t* attrs =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr);
  if (!attrs) return;
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    const xcb_screen_t* s = it.data;
    // Only a window with the root visual may take this colormap; X refuses one made for another
    // visual (BadMatch).
    if (s->root_visual != attrs->visual) continue;
    if (attrs->colormap != s->default_colormap) {
      const uint32_t cmap = s->default_colormap;
      xcb_change_window_attributes(c, win, XCB_CW_COLORMAP, &cmap);
      // xcb only queues the change; the flush sends it now.
      xcb_flush(c);
    }
    break;
  }
  // Replies are allocated with malloc and belong to the caller.
  std::free(attrs);
}

class ColormapFilter : public QObject {
 public:
  // The application as parent owns the filter and deletes it.
  explicit ColormapFilter(xcb_connection_t* c) : QObject(QCoreApplication::instance()), c_(c) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    // Sent right after the native window is made (again, when Qt recreates it).
    if (e->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
      if (auto* w = qobject_cast<QWindow*>(obj); w && w->handle())
        UseScreenColormap(c_, static_cast<xcb_window_t>(w->winId()));
    }
    // False lets the event travel on to its window.
    return false;
  }

 private:
  xcb_connection_t* c_;
};

}  // namespace

void UseScreenColormapForWindows() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  app->installEventFilter(new ColormapFilter(c));
  // Windows made before the filter was installed.
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->handle()) UseScreenColormap(c, static_cast<xcb_window_t>(w->winId()));
}

}  // namespace DuiLib::detail
