/*
 * Runs a detached thread that turns lines from a named pipe into calls that plug, unplug or reboot
 * the simulated processor. StartControlFifo checks or makes the pipe and starts the thread; Listen
 * cuts the bytes into lines and hands each trimmed word to ApplyControlWord. An unknown word costs
 * a line on standard error and the listening goes on.
 */
#include "sim/control_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "sim/sim_control.h"

namespace sim {

namespace {

std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

void Listen(std::string path) {
  std::string line;
  for (;;) {
    // Blocks until a writer opens the pipe; its end of file closes this end, and the
    // next open waits for the next writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "sim: control pipe %s: %s\n", path.c_str(), std::strerror(errno));
      return;
    }
    char buf[256];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\n') {
          // Characters past the 64th are dropped, so input without a newline cannot grow the line
          // forever.
          if (line.size() < 64) line.push_back(buf[i]);
          continue;
        }
        const std::string word = Trimmed(line);
        line.clear();
        if (!word.empty() && !ApplyControlWord(word))
          std::fprintf(stderr, "sim: control pipe: unknown word \"%s\" (plug, unplug, reboot, loader)\n", word.c_str());
      }
    }
    ::close(fd);
    // A last word without a newline is discarded, so it cannot join the next writer's first line.
    line.clear();
  }
}

}  // namespace

bool ApplyControlWord(const std::string& word) {
  if (word == "unplug") {
    Unplug();
  } else if (word == "plug") {
    Plug();
  } else if (word == "reboot") {
    Reboot(false);
  } else if (word == "loader") {
    Reboot(true);
  } else {
    return false;
  }
  return true;
}

bool StartControlFifo(const std::string& path) {
  static std::atomic<bool> started{false};
  // An empty path is tested first so that it does not use up the one start; the failure paths
  // below set the flag back, so a later call can try again.
  if (path.empty() || started.exchange(true)) return false;
  struct stat st{};
  // lstat does not follow links, so a symbolic link to a FIFO is refused too.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT || ::mkfifo(path.c_str(), 0600) != 0) {
      std::fprintf(stderr, "sim: control pipe %s: %s\n", path.c_str(), std::strerror(errno));
      started = false;
      return false;
    }
  } else if (!S_ISFIFO(st.st_mode)) {
    std::fprintf(stderr, "sim: control pipe %s: not a named pipe; not listening\n", path.c_str());
    started = false;
    return false;
  }
  // The listener lives as long as the process: it holds nothing that the process's end
  // must release.
  std::thread(Listen, path).detach();
  return true;
}

}  // namespace sim
