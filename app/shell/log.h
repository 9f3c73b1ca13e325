// The diagnostic log: wide and narrow printf-style lines to the terminal and to
// "save.log" (UTF-16LE, no byte-order mark, LF line ends). Logging is switched on once at
// start-up; while it is off every call returns at once.
#pragma once

#include <atomic>
#include <span>

#include "platform/format.h"

namespace zlog {
extern std::atomic<bool> g_enabled;
int WriteWide(const char16_t* format, std::span<const fmt16::Arg> args);
int WriteNarrow(const char* format, std::span<const fmt16::Arg> args);
}  // namespace zlog

// Opens the log file (recreated empty) and writes "InitConsoleWindow OK!\n" as its first
// line. Returns false, leaving logging off, when the file cannot be created.
bool InitConsoleWindow(const char16_t* logPath);

// Start-up switch: when "savelog.ini" exists in the working directory, opens
// "save.log" there. Returns whether logging is now on.
bool InitLogFromWorkingDirectory();

bool IsLogEnabled();

// Flushes and closes the log file and turns logging off.
void CloseLog();

// Formats one line (cut at 1023 units) and writes it to the terminal and the file.
// Returns the number of characters written, or 0 when logging is off.
template <typename... A>
int WriteLog(const char16_t* format, const A&... a) {
  if (!zlog::g_enabled.load(std::memory_order_relaxed)) return 0;
  const fmt16::Arg args[] = {fmt16::Arg(a)..., fmt16::Arg(0)};
  return zlog::WriteWide(format, std::span<const fmt16::Arg>(args, sizeof...(A)));
}

// The same for a narrow format in the ANSI code page (cut at 1023 bytes, never inside a
// double-byte character); the line is stored in the file converted to UTF-16LE.
template <typename... A>
int WriteLogA(const char* format, const A&... a) {
  if (!zlog::g_enabled.load(std::memory_order_relaxed)) return 0;
  const fmt16::Arg args[] = {fmt16::Arg(a)..., fmt16::Arg(0)};
  return zlog::WriteNarrow(format, std::span<const fmt16::Arg>(args, sizeof...(A)));
}

// ANSI (CP936) text to wide characters, terminator included, at most `capacity` units;
// a longer result is cut and still terminated. Returns the units written.
int AnsiToWide(const char* text, char16_t* dest, int capacity);
// Wide text to ANSI, terminator included, at most `capacity` bytes, never cutting a
// double-byte character. Returns the bytes written.
int WideToAnsi(const char16_t* text, char* dest, int capacity);
