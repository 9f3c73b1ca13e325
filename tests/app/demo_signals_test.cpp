// SIGTERM and SIGINT end the program through its window's close path: it exits normally,
// and the log it writes ends with the lines of closing the device.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/log_lines.h"

namespace {

// save.log is UTF-16LE; its lines here are ASCII.
std::string ReadLog(const std::string& path) {
  const std::u16string wide = testsupport::LogText(path);
  return std::string(wide.begin(), wide.end());
}

class DemoSignals : public ::testing::TestWithParam<int> {};

TEST_P(DemoSignals, EndTheProgramThroughItsClosePath) {
  char tmpl[] = "/tmp/zivra-demo-signal-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  { std::ofstream(dir + "/savelog.ini") << ""; }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A lock of its own: a copy of the program running elsewhere for this user would
    // otherwise make this one the second copy, which waits at its notice.
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(121);
    ::execl(ZIVRA_DEMO_PROGRAM, ZIVRA_DEMO_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(122);
  }
  // Waits until the program has connected and read the processor's bands, then signals.
  const std::string log = dir + "/save.log";
  bool started = false;
  for (int i = 0; i < 600 && !started; ++i) {
    started = ReadLog(log).find("band(30)") != std::string::npos;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(started);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const std::string text = ReadLog(log);
  EXPECT_NE(text.find("CloseHIDDevice!\n"), std::string::npos) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  EXPECT_NE(text.find("McuCmdThread end\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, DemoSignals, ::testing::Values(SIGTERM, SIGINT));

}  // namespace
