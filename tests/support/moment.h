// SPDX-License-Identifier: MIT
// Moments for tests that pin the clock or stamp a file: a calendar date and time of day in
// local time, as the std::time_t that the host's clock and file stamps use. Header only.
#pragma once

#include <ctime>

// `month` 1 to 12; daylight saving time as the local zone has it on that day.
inline std::time_t Moment(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}
