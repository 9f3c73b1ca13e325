// A virtual X display (Xvfb) of a given size for a test program of its own: started on a
// free display number it picks itself, with DISPLAY and QT_QPA_PLATFORM pointed at it,
// and stopped at the end. Tests skip when Xvfb cannot be started.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QImage>
#include <QRect>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <source_location>
#include <string_view>
#include <string>

#include "tests/support/wait.h"
#include "toolkit/testing/ui_driver.h"

extern char** environ;

namespace xvfb {

inline pid_t& Server() {
  static pid_t pid = -1;
  return pid;
}
inline std::string& WhyNone() {
  static std::string why;
  return why;
}

// Starts the server with one screen of `size` ("1366x768").
inline void Start(const char* size) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    WhyNone() = "no pipe";
    return;
  }
  std::string screen = std::string(size) + "x24";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char a0[] = "Xvfb", a1[] = "-displayfd", a2[] = "3", a3[] = "-screen", a4[] = "0", a6[] = "-nolisten", a7[] = "tcp";
  char* argv[] = {a0, a1, a2, a3, a4, screen.data(), a6, a7, nullptr};
  const int rc = posix_spawnp(&Server(), "Xvfb", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    Server() = -1;
    ::close(fds[0]);
    WhyNone() = "Xvfb is not installed (scripts/install-deps installs it)";
    return;
  }
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(Server(), SIGTERM);
    ::waitpid(Server(), nullptr, 0);
    Server() = -1;
    WhyNone() = "Xvfb did not start";
    return;
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

inline void Stop() {
  if (Server() < 0) return;
  delete qApp;  // closes the connection before the server goes
  ::kill(Server(), SIGTERM);
  ::waitpid(Server(), nullptr, 0);
  Server() = -1;
}

// What the server shows in a rectangle of the screen, read from the root window through a
// connection of its own (as a screenshot reads it); empty when it cannot be read.
inline QImage ScreenArea(const QRect& r) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  QImage out;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                      static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), ~0u),
        nullptr);
    if (img && screen->root_depth == 24 && xcb_get_image_data_length(img) == r.width() * r.height() * 4)
      out = QImage(xcb_get_image_data(img), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32).copy();
    std::free(img);
  }
  xcb_disconnect(c);
  return out;
}

// Lets the server and the program answer each other: the requests sent so far are
// processed, and the events they raised are handled.
inline void Settle() {
  for (int i = 0; i < 4; ++i) {
    QGuiApplication::sync();
    DuiLib::driver::UiDriver::Pump();
  }
}

// The server maps a shown window and reports it exposed when it gets round to it, which on
// a loaded machine can take longer than a few round trips; the window paints on that
// report. Waits for it, then lets the painted frame reach the server.
inline void SettleUntilExposed(QWidget* host, std::source_location where = std::source_location::current()) {
  Settle();
  testsupport::WaitUntil([host] { return host->windowHandle() && host->windowHandle()->isExposed(); }, Settle,
                         "the window to be exposed", where);
  Settle();
}

// Settles until pred() holds (the server and the program may take many round trips on a
// loaded machine); fails the test at the caller's line when it never does.
inline bool SettleUntil(const std::function<bool()>& pred, std::string_view what,
                        std::source_location where = std::source_location::current()) {
  return testsupport::WaitUntil(pred, Settle, what, where);
}

// Where the server has a window, in root coordinates; empty when it does not know it.
inline QRect WindowOnScreen(unsigned long window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  QRect out;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto w = static_cast<xcb_window_t>(window);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, screen->root, 0, 0), nullptr);
    if (g && t) out = QRect(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
  }
  xcb_disconnect(c);
  return out;
}

}  // namespace xvfb
