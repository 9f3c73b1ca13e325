// Clock and sleep services.
#pragma once

#include <cstdint>

struct SYSTEMTIME {
  std::uint16_t wYear;
  std::uint16_t wMonth;
  std::uint16_t wDayOfWeek;
  std::uint16_t wDay;
  std::uint16_t wHour;
  std::uint16_t wMinute;
  std::uint16_t wSecond;
  std::uint16_t wMilliseconds;
};

// Milliseconds of a steady clock, wrapping at 2^32 like the Windows tick count.
std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();
void GetLocalTime(SYSTEMTIME* st);
void Sleep(std::uint32_t ms);
