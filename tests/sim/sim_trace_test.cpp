// The trace file named by ZIVRA_SIM_TRACE: every process that links the simulator
// appends to it, a reset without a file of its own keeps it, and the lines of processes
// tracing side by side never mix.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "sim/sim_control.h"
#include "tests/sim/sim_host.h"

namespace {

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "." + std::to_string(::getpid());
}

// "> " or "< ", then bytes as two lower-case hex digits each, separated by one space.
bool WellFormed(const std::string& line) {
  if (line.size() < 4 || (line[0] != '>' && line[0] != '<') || line[1] != ' ') return false;
  if ((line.size() - 2) % 3 != 2) return false;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  for (size_t i = 2; i < line.size(); i += 3) {
    if (!hex(line[i]) || !hex(line[i + 1])) return false;
    if (i + 2 < line.size() && line[i + 2] != ' ') return false;
  }
  return true;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// One request and its answer, twice, in this process.
void TwoExchanges() {
  simtest::Host host;
  host.Get(3, 0x0B);
  host.Get(1, 0x02);
}

TEST(SimTrace, AResetWithoutAFileOfItsOwnKeepsAppendingToTheEnvironmentsFile) {
  const std::string path = TempPath("sim_trace_env");
  std::remove(path.c_str());
  ::setenv("ZIVRA_SIM_TRACE", path.c_str(), 1);
  sim::Reset(simtest::FastOptions());
  TwoExchanges();
  sim::Reset(simtest::FastOptions());  // a test's own reset: the file goes on
  TwoExchanges();
  const std::string own = TempPath("sim_trace_own");
  std::remove(own.c_str());
  sim::Options o = simtest::FastOptions();
  o.trace_path = own;  // a caller's own file takes the trace instead
  sim::Reset(o);
  TwoExchanges();
  ::unsetenv("ZIVRA_SIM_TRACE");
  sim::Reset(simtest::FastOptions());

  EXPECT_EQ(Lines(path).size(), 8u);  // two runs of two requests and two answers
  EXPECT_EQ(Lines(own).size(), 4u);
  std::remove(path.c_str());
  std::remove(own.c_str());
}

TEST(SimTrace, LinesOfProcessesTracingSideBySideNeverMix) {
  const std::string path = TempPath("sim_trace_shared");
  std::remove(path.c_str());
  constexpr int kChildren = 4;
  constexpr int kRounds = 200;
  pid_t pids[kChildren];
  for (pid_t& pid : pids) {
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sim::Options o = simtest::FastOptions();
      o.trace_path = path;
      sim::Reset(o);
      hid_device* dev = hid_open(0x0483, 0x5750, nullptr);
      if (!dev) ::_exit(2);
      const sim::Bytes request = sim::BuildOutputReport(1, 0x06, sim::kOpGet, {0, 0, 0, 0, 7});
      for (int i = 0; i < kRounds; ++i) {
        hid_write(dev, request.data(), request.size());
        unsigned char in[64];
        hid_read_timeout(dev, in, sizeof in, 1000);
      }
      hid_close(dev);
      ::_exit(0);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto lines = Lines(path);
  EXPECT_EQ(lines.size(), static_cast<size_t>(kChildren * kRounds * 2));
  for (const auto& line : lines) ASSERT_TRUE(WellFormed(line)) << line;
  std::remove(path.c_str());
}

}  // namespace
