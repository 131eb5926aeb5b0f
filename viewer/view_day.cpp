// SPDX-License-Identifier: MIT
#include "viewer/view_day.h"

#include "viewer/view_file.h"
#include "viewer/view_lines.h"

namespace {

void Learn(TopDay& day, std::int64_t top) {
  day.top = top;
  day.seeking = -1;
  day.search.running = false;
}

}  // namespace

bool TopDayKnown(const TopDay& day, std::int64_t top) {
  return day.top == top && day.seeking < 0 && day.generation == Viewed().generation;
}

bool FindTopDaySome(TopDay& day, std::int64_t top) {
  if (day.generation != Viewed().generation) {
    day = TopDay{};
    day.generation = Viewed().generation;
  }
  if (TopDayKnown(day, top)) return false;
  if (top >= TextEnd()) {
    // No line at the top: no day.
    day.header = -1;
    day.day = 0;
    Learn(day, top);
    return true;
  }
  if (day.seeking != top) {
    const bool known = day.top >= 0;
    if (known && top < day.top && day.header <= top) {
      // Up, but not above the header known: no other header stands between.
      Learn(day, top);
      return true;
    }
    // Down from a known top: only what lies below it; otherwise all above the new top.
    day.partial = known && top > day.top;
    StartSearch(day.search, Pattern{}, false, true, top + 1);
    if (day.partial) day.search.limit = day.top + 1;
    day.seeking = top;
  }
  std::int64_t found = 0;
  const SearchResult result = SearchSome(day.search, found);
  if (result == SearchResult::Working) return false;
  if (result == SearchResult::Found) {
    LineText line;
    ReadLine(found, line);
    day.header = found;
    day.day = DayOfHeader(line.View());
  } else if (!day.partial) {
    day.header = -1;
    day.day = 0;
  }
  Learn(day, top);
  return true;
}
