// SPDX-License-Identifier: MIT
#include "host/dos/clock.h"

#include <time.h>

namespace {

// Gives dates and times from a replaceable source of moments, converted to local time. GetDate
// always asks the current source; GetTime reads the host's clock directly when no other source is
// set.
std::time_t HostNow() { return std::time(nullptr); }

ClockSource clockSource = HostNow;

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) local = std::tm{};
  return local;
}

}  // namespace

std::time_t ClockNow() { return clockSource(); }

void SetClockSource(ClockSource source) { clockSource = source != nullptr ? source : HostNow; }

DosDate DateOf(std::time_t moment) {
  const std::tm local = LocalTime(moment);
  // tm counts years from 1900 and months from 0, so 90 and 0 become 1990 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

DosTime TimeOf(std::time_t moment) {
  const std::tm local = LocalTime(moment);
  return {local.tm_hour, local.tm_min, local.tm_sec, 0};
}

DosDate GetDate() { return DateOf(ClockNow()); }

DosTime GetTime() {
  // A source gives whole seconds only, so its hundredths stay 0.
  if (clockSource != HostNow) return TimeOf(clockSource());
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  DosTime time = TimeOf(now.tv_sec);
  // One hundredth is 10,000,000 ns, so 999,999,999 gives 99.
  time.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
  return time;
}
