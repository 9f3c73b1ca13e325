// The demo program idle and connected: it runs as a process of its own (offscreen unless
// QT_QPA_PLATFORM says otherwise) in a scratch working folder, connects to its simulated
// processor and reads every value; then its threads' context switches (voluntary and
// not, from /proc/<pid>/task/*/status) are counted over 10 s with nobody touching it.
// Counters: "wakeups_per_s" and "goal_share", the rate against the goal of 10 wake-ups
// a second (1.0 is the goal; below is better). "worst_thread_per_s" is the busiest
// thread's share of the rate.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr double kGoalPerSecond = 10.0;
constexpr int kMeasureSeconds = 10;

// save.log is UTF-16LE; the lines looked for are ASCII.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i];
  return text;
}

// Context switches so far of every thread of the process, by thread id.
std::map<int, long> Switches(pid_t pid) {
  std::map<int, long> out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + e->d_name + "/status");
    std::string line;
    long sum = 0;
    while (std::getline(in, line))
      for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
        if (line.rfind(key, 0) == 0) sum += std::stol(line.substr(std::string(key).size()));
    out[std::atoi(e->d_name)] = sum;
  }
  ::closedir(d);
  return out;
}

void BM_IdleConnectedWakeups(benchmark::State& state) {
  for (auto _ : state) {
    char tmpl[] = "/tmp/zivra-idle-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      state.SkipWithError("no scratch folder");
      return;
    }
    const std::string dir = tmpl;
    { std::ofstream(dir + "/savelog.ini") << ""; }
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(120);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
      ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);  // a single-instance lock of its own
      if (!std::freopen("/dev/null", "w", stdout)) ::_exit(121);
      ::execl(ZIVRA_DEMO_PROGRAM, ZIVRA_DEMO_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(122);
    }
    // Connected and every band read; then a second for the read-all to end and the
    // loading box to close.
    bool connected = false;
    for (int i = 0; i < 1200 && !connected; ++i) {
      connected = ReadLog(dir + "/save.log").find("band(30)") != std::string::npos;
      if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto before = Switches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
    const auto after = Switches(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);
    if (!connected) {
      state.SkipWithError("the demo did not connect");
      return;
    }
    long total = 0, worst = 0;
    for (const auto& [tid, n] : after) {
      const auto it = before.find(tid);
      const long d = n - (it == before.end() ? 0 : it->second);
      total += d;
      worst = std::max(worst, d);
    }
    const double perSecond = static_cast<double>(total) / kMeasureSeconds;
    state.counters["wakeups_per_s"] = perSecond;
    state.counters["worst_thread_per_s"] = static_cast<double>(worst) / kMeasureSeconds;
    state.counters["goal_share"] = perSecond / kGoalPerSecond;
    std::printf("idle and connected: %.1f wake-ups a second = %.2f of the goal (%.0f a second)\n", perSecond,
                perSecond / kGoalPerSecond, kGoalPerSecond);
  }
}
BENCHMARK(BM_IdleConnectedWakeups)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
