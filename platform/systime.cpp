/*
 * Tick counts come from the steady clock and local time from the real-time clock, so setting the
 * system time moves only the latter.
 */
#include "platform/systime.h"

#include <chrono>
#include <ctime>
#include <thread>

std::uint64_t GetTickCount64() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(GetTickCount64()); }

void GetLocalTime(SYSTEMTIME* st) {
  if (!st) return;
  timespec ts{};
  // One reading supplies both the calendar fields and the milliseconds, so they belong to the same
  // second.
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become 2024 and 3.
  st->wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
  st->wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
  st->wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  st->wDay = static_cast<std::uint16_t>(tm.tm_mday);
  st->wHour = static_cast<std::uint16_t>(tm.tm_hour);
  st->wMinute = static_cast<std::uint16_t>(tm.tm_min);
  st->wSecond = static_cast<std::uint16_t>(tm.tm_sec);
  st->wMilliseconds = static_cast<std::uint16_t>(ts.tv_nsec / 1000000);
}

void Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
