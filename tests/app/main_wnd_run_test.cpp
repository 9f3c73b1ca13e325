// The program's run from window creation to deletion, as the start-up does it, on an
// offscreen desktop of two screens: a termination signal closes it in order, a display
// change restarts it once and only after the device was closed, and screens that settle
// during start-up restart nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/log.h"
#include "app/main_wnd_run.h"
#include "platform/wstr.h"
#include "tests/app/main_wnd_support.h"

using namespace DuiLib;

namespace {

const bool kScreens = mwtest::ConfigureScreens(R"({"screens": [
  {"name": "left", "x": 0, "y": 0, "width": 1600, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
  {"name": "right", "x": 1600, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");

// Calls step every few milliseconds inside the running message loop until it returns true.
void Every(std::function<bool()> step) {
  auto* timer = new QTimer();
  timer->setInterval(2);
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    if (step()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

// Every screen says its geometry changed, and one is announced again.
void ScreenBurst() {
  for (int round = 0; round < 3; ++round)
    for (QScreen* s : QGuiApplication::screens()) emit s->geometryChanged(s->geometry());
  emit qApp->screenAdded(QGuiApplication::screens().back());
}

int LastIndexOf(const std::vector<std::u16string>& lines, const std::u16string& line) {
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
    if (lines[static_cast<std::size_t>(i)] == line) return i;
  return -1;
}

class ProgramRun : public mwtest::MainWindowTest {};

TEST_F(ProgramRun, TerminationSignalClosesThroughTheWindowAndTheLogEndsInOrder) {
  ASSERT_TRUE(kScreens);
  char dir[] = "/tmp/zivra_run_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string logPath = std::string(dir) + "/save.log";
  ASSERT_TRUE(InitConsoleWindow(wstr::Utf8ToWide(logPath).c_str()));

  const bool restart = RunMainWindow([](CMainWnd* w) {
    Every([w] {
      if (!mwtest::Connected(w)) return false;
      ::raise(SIGTERM);  // as `kill` or a logout would
      return true;
    });
  });
  CloseLog();
  EXPECT_FALSE(restart);
  EXPECT_FALSE(sim::PcPresent());
  EXPECT_EQ(sim::OpenHandles(), 0);

  const std::vector<std::u16string> lines = mwtest::LogLines(logPath);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), u"InitConsoleWindow OK!");
  // The window disconnects (the PC leaves), the device closes, the command worker ends
  // with the manager, and that is the log's last line.
  const int leaves = LastIndexOf(lines, u"PC_Connect = 0");
  const int closed = LastIndexOf(lines, u"CloseHIDDevice!");
  const int worker = LastIndexOf(lines, u"McuCmdThread end");
  EXPECT_GE(leaves, 0);
  EXPECT_GT(closed, leaves);
  EXPECT_GT(worker, closed);
  EXPECT_EQ(worker, static_cast<int>(lines.size()) - 1);
  std::system((std::string("rm -rf '") + dir + "'").c_str());
}

TEST_F(ProgramRun, DisplayChangeRestartsOnceAfterTheDeviceIsClosed) {
  CMainWnd::Settings().displayQuietMs = 0;
  int seen = -1, posted = -1;
  bool lockWasReleased = false;
  int handlesAtRelease = -1;
  bool pcPresentAtRelease = true;
  const bool restart = RunMainWindow([&](CMainWnd* w) {
    Every([&, w] {
      if (!mwtest::Connected(w) || !w->DisplayWatch().Armed()) return false;
      ScreenBurst();
      seen = w->DisplayWatch().SignalsSeen();
      posted = w->DisplayWatch().MessagesPosted();
      // Handled at once here, as the loop would. The lock goes only once the device has
      // been closed: no other copy can take the processor in between.
      testsupport::PumpUntil([w] { return !w->InstanceLockHeld(); });
      handlesAtRelease = sim::OpenHandles();
      pcPresentAtRelease = sim::PcPresent();
      lockWasReleased = true;
      return true;
    });
  });
  EXPECT_TRUE(restart);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(lockWasReleased);
  EXPECT_EQ(handlesAtRelease, 0);
  EXPECT_FALSE(pcPresentAtRelease);
  // What the new copy meets when the start-up starts it: no device held, the PC gone
  // from the processor, the single-instance lock free.
  EXPECT_EQ(sim::OpenHandles(), 0);
  EXPECT_FALSE(sim::PcPresent());
  platform::InstanceLock next;
  EXPECT_EQ(next.Create(mwtest::InstanceNameForThisProcess()), platform::InstanceLock::Result::kFirst);
}

TEST_F(ProgramRun, ARestartHoldsTheSingleInstanceLockUntilTheDeviceIsClosed) {
  bool heldAfterTheChange = false;
  int handlesAfterTheChange = -1;
  int handlesAtRelease = -1;
  const bool restart = RunMainWindow([&](CMainWnd* w) {
    Every([&, w] {
      if (!mwtest::Connected(w)) return false;
      // The display change itself, handled before the close it asks for: another copy
      // started now must still be refused, since this one still holds the processor.
      w->SendMessage(WM_DISPLAYCHANGE, 0, 0);
      heldAfterTheChange = w->InstanceLockHeld();
      handlesAfterTheChange = sim::OpenHandles();
      testsupport::PumpUntil([w] { return !w->InstanceLockHeld(); });
      handlesAtRelease = sim::OpenHandles();
      return true;
    });
  });
  EXPECT_TRUE(restart);
  EXPECT_TRUE(heldAfterTheChange);
  EXPECT_EQ(handlesAfterTheChange, 1);
  EXPECT_EQ(handlesAtRelease, 0);
}

TEST_F(ProgramRun, ScreensSettlingDuringStartUpRestartNothing) {
  // A quiet time no start-up outlasts, however slow the machine: every signal below comes
  // while the screens are still settling.
  CMainWnd::Settings().displayQuietMs = 10 * 60 * 1000;
  int seen = -1, posted = -1;
  bool armed = true;
  const bool restart = RunMainWindow([&](CMainWnd* w) {
    ScreenBurst();  // before the message loop even runs
    Every([&, w] {
      if (!mwtest::Connected(w)) return false;
      ScreenBurst();
      seen = w->DisplayWatch().SignalsSeen();
      posted = w->DisplayWatch().MessagesPosted();
      armed = w->DisplayWatch().Armed();
      w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    });
  });
  EXPECT_FALSE(restart);
  EXPECT_FALSE(armed);
  EXPECT_GE(seen, 14);
  EXPECT_EQ(posted, 0);
}

}  // namespace
