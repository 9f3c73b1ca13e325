// Dialogs on a real X server: the program's modal frame is shown over an owner window
// on a virtual X display (Xvfb) and what the server shows must be what the dialog
// painted. The offscreen platform paints into memory and cannot show this.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "app/about_wnd.h"
#include "app/msg_wnd.h"
#include "tests/app/ui_support.h"

extern char** environ;

// On a real display Qt also loads the session bus library, which keeps an allocation for
// the life of the process, and fontconfig keeps its caches; the leak checker of sanitizer
// builds is told to ignore both.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus-1\n"; }

namespace {

pid_t g_server = -1;
std::string g_noServer;  // why no X server could be started

// Starts Xvfb on a free display number it picks itself and points DISPLAY at it.
void StartServer() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    g_noServer = "no pipe";
    return;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char a0[] = "Xvfb", a1[] = "-displayfd", a2[] = "3", a3[] = "-screen", a4[] = "0", a5[] = "1600x1000x24",
       a6[] = "-nolisten", a7[] = "tcp";
  char* argv[] = {a0, a1, a2, a3, a4, a5, a6, a7, nullptr};
  const int rc = posix_spawnp(&g_server, "Xvfb", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    g_server = -1;
    ::close(fds[0]);
    g_noServer = "Xvfb is not installed (scripts/install-deps installs it)";
    return;
  }
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(g_server, SIGTERM);
    ::waitpid(g_server, nullptr, 0);
    g_server = -1;
    g_noServer = "Xvfb did not start";
    return;
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// Lets the server and the program answer each other: the requests sent so far are
// processed, and the events they raised are handled.
void Settle() {
  for (int i = 0; i < 4; ++i) {
    QGuiApplication::sync();
    DuiLib::driver::UiDriver::Pump();
  }
}

// The server maps a shown window and reports it exposed when it gets round to it, which on
// a loaded machine can take longer than a few round trips; the window paints on that
// report. Waits for it, then lets the painted frame reach the server.
void SettleUntilExposed(QWidget* host) {
  Settle();
  while (!host->windowHandle() || !host->windowHandle()->isExposed()) Settle();
  Settle();
}

// What the server shows in a rectangle of the screen, read from the root window through a
// connection of its own (as a screenshot or a remote viewer reads it).
QImage ScreenArea(const QRect& r) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  QImage out;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                      static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), ~0u),
        nullptr);
    if (img && screen->root_depth == 24 &&
        xcb_get_image_data_length(img) == r.width() * r.height() * 4) {
      out = QImage(xcb_get_image_data(img), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32).copy();
    }
    std::free(img);
  }
  xcb_disconnect(c);
  return out;
}

// The share of the dialog's pixels that the screen shows as the dialog painted them.
double ShownShare(DuiLib::CWindowWnd* w) {
  QWidget* host = uitest::Host(w);
  const QImage shown = ScreenArea(host->geometry());
  const QImage painted = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.size() != painted.size()) return 0;
  long same = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) same += shown.pixel(x, y) == painted.pixel(x, y);
  return static_cast<double>(same) / (shown.width() * shown.height());
}

class OwnerWnd : public DuiLib::WindowImplBase {
 public:
  DuiLib::CDuiString GetSkinFile() override {
    return u"<Window size=\"900,600\" roundcorner=\"6,6\"><VerticalLayout bkcolor=\"#FF2D6A4F\"/></Window>";
  }
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"XcbOwnerWnd"; }
  // Opens `open` from inside the program's message loop, as a click or a posted message
  // does, and ends the loop when it returns.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
    (void)lParam;
    if (uMsg == WM_TIMER && wParam == kOpenTimer) {
      KillTimer(kOpenTimer);
      if (open) open(GetHWND());
      ::PostQuitMessage(0);
      return 0;
    }
    bHandled = FALSE;
    return 0;
  }
  static constexpr std::uintptr_t kOpenTimer = 7;
  std::function<void(HWND)> open;
};

class XcbDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_server < 0) GTEST_SKIP() << "no X server: " << g_noServer;
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    owner_.Create(nullptr, u"owner", DuiLib::UI_WNDSTYLE_FRAME, 0);
    owner_.CenterWindow();
    SettleUntilExposed(uitest::Host(&owner_));
  }
  void TearDown() override {
    if (owner_.GetHWND()) owner_.DestroyWindow();
    if (g_server >= 0) Settle();
  }
  OwnerWnd owner_;
};

TEST_F(XcbDialogs, ModalBoxesAreShownAsTheyPaint) {
  struct Case {
    const char* what;
    std::function<int(HWND)> open;
  } cases[] = {
      {"about box", [](HWND o) { return ShowAboutWnd(o, AboutDeviceInfo{}); }},
      {"message box", [](HWND o) { return ShowMsgWnd(o, u"Tips", u"${device_connect_fail}"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double share = -1;
    uitest::AnswerNextModal([&](DuiLib::CWindowWnd* w) {
      SettleUntilExposed(uitest::Host(w));
      share = ShownShare(w);
      w->Close(0);
    });
    owner_.open = [&](HWND o) { c.open(o); };
    owner_.SetTimer(OwnerWnd::kOpenTimer, 1);
    DuiLib::CPaintManagerUI::MessageLoop();
    EXPECT_GT(share, 0.99) << "the screen does not show what the dialog painted";
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (test discovery) needs no server.
  if (!::testing::GTEST_FLAG(list_tests)) StartServer();
  const int rc = RUN_ALL_TESTS();
  if (g_server >= 0) {
    delete qApp;  // closes the connection before the server goes
    ::kill(g_server, SIGTERM);
    ::waitpid(g_server, nullptr, 0);
  }
  return rc;
}
