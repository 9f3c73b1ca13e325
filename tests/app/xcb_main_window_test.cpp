// The main window on a real X server with a 1366 x 768 screen (Xvfb, started by this
// program): at start and after each DPI step taken with "btnDpi", the server has the
// window inside its screen, and its close and DPI buttons show there as the window
// painted them, so the user can always reach them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include "tests/app/main_wnd_support.h"
#include "tests/app/picture_checks.h"
#include "tests/app/xvfb_server.h"
#include "toolkit/edit.h"

// On a real display Qt also loads the session bus library, which keeps an allocation for
// the life of the process, and fontconfig keeps its caches; the leak checker of sanitizer
// builds is told to ignore both.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus-1\n"; }

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const QRect kScreen(0, 0, 1366, 768);

class XcbMainWindow : public mwtest::MainWindowTest {
 protected:
  void SetUp() override {
    if (xvfb::Server() < 0) GTEST_SKIP() << "no X server: " << xvfb::WhyNone();
    MainWindowTest::SetUp();
  }

  CControlUI* C(const char16_t* name) { return uitest::Find(wnd_, name); }

  void Settle() { xvfb::SettleUntilExposed(uitest::Host(wnd_)); }

  void TakeDpi(const char16_t* text) {
    mwtest::TakeDpi(wnd_, text);
    Settle();
  }

  void ExpectOnScreen(int percent) {
    QWidget* host = uitest::Host(wnd_);
    // Wait for the server to have the window where the program put it.
    const RECT want = wnd_->GetWindowRect();
    QRect shown;
    testsupport::WaitUntil(
        [&] {
          shown = xvfb::WindowOnScreen(host->winId());
          return shown == QRect(want.left, want.top, want.right - want.left, want.bottom - want.top);
        },
        [] { xvfb::Settle(); }, "the server to show the window where the program put it");
    EXPECT_TRUE(kScreen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                         << shown.height();
    EXPECT_EQ(shown.width(), 1230 * percent / 100);
    const QImage painted = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const char16_t* name : {u"closebtn", u"btnDpi"}) {
      const QRect c = pictures::Q(C(name)->GetPos());
      const QImage screen = xvfb::ScreenArea(c.translated(shown.topLeft()));
      ASSERT_FALSE(screen.isNull()) << wstr::WideToUtf8(name) << " is not on the screen";
      EXPECT_EQ(screen, painted.copy(c)) << wstr::WideToUtf8(name);
    }
  }
};

TEST_F(XcbMainWindow, StaysOnTheScreenAtEveryDpiStep) {
  wnd_ = Open();
  Settle();
  ExpectOnScreen(100);
  struct Step {
    const char16_t* typed;
    int percent;
  } steps[] = {{u"77", 80}, {u"144", 100}, {u"192", 100}, {u"288", 100}, {u"96", 100}};
  for (const Step& s : steps) {
    SCOPED_TRACE(wstr::WideToUtf8(s.typed));
    TakeDpi(s.typed);
    ExpectOnScreen(s.percent);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (test discovery) needs no server.
  if (!::testing::GTEST_FLAG(list_tests)) xvfb::Start("1366x768");
  const int rc = RUN_ALL_TESTS();
  xvfb::Stop();
  return rc;
}
