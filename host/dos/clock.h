// SPDX-License-Identifier: MIT
// The DOS clock: the host's local time (TZ honoured), or the moments of a clock source handed
// in (a test's fixed moment).
#pragma once

#include <ctime>

struct DosDate {
  int year;       // e.g. 1990
  int month;      // 1 to 12
  int day;        // 1 to 31
  int dayOfWeek;  // 0 Sunday
};

struct DosTime {
  int hour;        // 0 to 23
  int minute;      // 0 to 59
  int second;      // 0 to 59
  int hundredths;  // 0 to 99
};

DosDate GetDate();
DosTime GetTime();

// Seconds since the epoch as the DOS clock sees them.
std::time_t ClockNow();
// Where ClockNow takes its moments from; nullptr puts back the host's clock.
using ClockSource = std::time_t (*)();
void SetClockSource(ClockSource source);

// Local date and time of a moment, as GetDate and GetTime give them.
DosDate DateOf(std::time_t moment);
DosTime TimeOf(std::time_t moment);
