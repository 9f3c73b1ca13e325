/*
 * Writes each diagnostic line to the terminal as UTF-8 and to a file as UTF-16LE.
 * InitConsoleWindow opens the file and sets g_enabled; the WriteLog templates test that flag
 * without a lock, then WriteWide or WriteNarrow formats, cuts and writes the line under g_lock.
 * That lock also guards the file pointer and the line counter, and CloseLog clears the flag and
 * the pointer together.
 */
#include "app/shell/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/wstr.h"

namespace zlog {
std::atomic<bool> g_enabled{false};
}

namespace {

constexpr size_t kLineUnits = 1023;  // a line holds 1023 units and a terminator
constexpr size_t kPathUnits = 260;

std::mutex g_lock;
FILE* g_file = nullptr;
int g_line_counter = 0;
// A buffer large enough for eleven of the longest lines, so the flush cadence alone
// decides when the file is written.
char g_file_buffer[64 * 1024];

void AppendToFile(const std::u16string& line) {
  std::string bytes;
  bytes.reserve(line.size() * 2);
  for (char16_t c : line) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), g_file);
  if (g_line_counter > 10) {
    std::fflush(g_file);
    g_line_counter = 0;
  }
  ++g_line_counter;
}

// Opens the log for writing, emptied, only when it is a regular file of its own: a
// symbolic link is not followed, and a device, pipe, folder or a file with further hard
// links is left untouched. A failure is said on standard error; logging then stays off.
FILE* OpenLogFile(const std::string& path) {
  const char* why = nullptr;
  // O_NONBLOCK keeps the open from waiting on a pipe without a reader and is removed again below;
  // O_TRUNC is absent because the file must be checked before it is emptied.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  int err = errno;
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      err = errno;
    } else if (!S_ISREG(st.st_mode)) {
      why = "not a regular file";
    } else if (st.st_nlink != 1) {
      why = "the file has other links";
    } else if (::ftruncate(fd, 0) != 0) {
      err = errno;
    } else {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      // On success the stream owns the descriptor, so the close below is reached only when a step
      // has failed.
      if (FILE* f = ::fdopen(fd, "wb")) return f;
      err = errno;
    }
    ::close(fd);
  } else if (err == ELOOP) {
    why = "it is a symbolic link";
  }
  std::fprintf(stderr, "save.log: cannot open %s: %s; logging is off\n", path.c_str(), why ? why : std::strerror(err));
  return nullptr;
}

void WriteConsole(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

namespace zlog {

int WriteWide(const char16_t* format, std::span<const fmt16::Arg> args) {
  if (!format) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  // Tested again under the lock, since CloseLog may have run after the caller saw the flag set.
  if (!g_file) return 0;
  std::u16string line = fmt16::FormatWide(format, args);
  line.resize(wstr::WideCutLength(line, kLineUnits));
  WriteConsole(wstr::WideToUtf8(line));
  AppendToFile(line);
  return static_cast<int>(line.size());
}

int WriteNarrow(const char* format, std::span<const fmt16::Arg> args) {
  if (!format) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_file) return 0;
  std::string line = fmt16::FormatNarrow(format, args);
  line.resize(wstr::AnsiCutLength(line, kLineUnits));
  std::u16string wide = wstr::AnsiToWide(line);
  WriteConsole(wstr::WideToUtf8(wide));
  AppendToFile(wide);
  // Counts ANSI bytes, not wide units: two double-byte characters count 4 though the file gets 2
  // units.
  return static_cast<int>(line.size());
}

}  // namespace zlog

bool InitConsoleWindow(const char16_t* logPath) {
  if (!logPath) return false;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_file) {
      std::fclose(g_file);
      g_file = nullptr;
    }
    g_line_counter = 0;
    std::string path = wstr::WideToPath(logPath);
    g_file = OpenLogFile(path);
    if (!g_file) {
      zlog::g_enabled = false;
      return false;
    }
    // Has to precede the first write to the stream; the buffer is static because it must outlive
    // the stream.
    std::setvbuf(g_file, g_file_buffer, _IOFBF, sizeof g_file_buffer);
    zlog::g_enabled = true;
  }
  // Must stay outside the locked block: WriteWide takes g_lock, which is not recursive, so logging
  // while holding it would deadlock.
  WriteLog(u"InitConsoleWindow OK!\n");
  return true;
}

bool InitLogFromWorkingDirectory() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return false;
  std::u16string dir = wstr::PathToWide(cwd);
  // The longer name sets the limit: it adds 12 units, so a directory of 247 units passes and one
  // of 248 is refused. Only the existence of this file counts here; its content is not read.
  std::u16string ini = dir + u"/savelog.ini";
  std::u16string log = dir + u"/save.log";
  // Paths live in buffers of 260 units, terminator included.
  if (ini.size() >= kPathUnits || log.size() >= kPathUnits) return false;
  if (access(wstr::WideToPath(ini).c_str(), F_OK) != 0) return false;
  return InitConsoleWindow(log.c_str());
}

bool IsLogEnabled() { return zlog::g_enabled.load(); }

void CloseLog() {
  std::lock_guard<std::mutex> lock(g_lock);
  zlog::g_enabled = false;
  if (g_file) {
    std::fflush(g_file);
    std::fclose(g_file);
    g_file = nullptr;
  }
}

int AnsiToWide(const char* text, char16_t* dest, int capacity) {
  if (!text || !dest || capacity <= 0) return 0;
  std::u16string w = wstr::AnsiToWide(text);
  return static_cast<int>(wstr::Copy(dest, static_cast<size_t>(capacity), w));
}

int WideToAnsi(const char16_t* text, char* dest, int capacity) {
  if (!text || !dest || capacity <= 0) return 0;
  std::string a = wstr::WideToAnsi(text);
  // One byte is held back for the terminator: with capacity 4, two double-byte characters are cut
  // to 2 bytes and 3 is returned.
  size_t n = wstr::AnsiCutLength(a, static_cast<size_t>(capacity) - 1);
  std::memcpy(dest, a.data(), n);
  dest[n] = '\0';
  return static_cast<int>(n + 1);
}
