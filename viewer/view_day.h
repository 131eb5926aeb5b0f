// SPDX-License-Identifier: MIT
// The day of the top line: the date of the last date header at or above it, found as a
// search is, backward a chunk at a time between keys, so that a log of any size stays
// instant. What is known is kept: the page moved down looks only through what it passed,
// the page moved up above the header known looks again from its new top; a file that
// shrank (a new generation) is looked through afresh.
#pragma once

#include <cstdint>

#include "viewer/view_search.h"

struct TopDay {
  std::int64_t top = -1;      // the line whose day is known (-1: none yet)
  std::int64_t header = -1;   // the start of its header (-1: no header at or above it)
  std::int32_t day = 0;       // the header's day, yyyymmdd (0: none)
  std::int64_t seeking = -1;  // the line whose day is being looked for (-1: none)
  bool partial = false;       // the search under way looks only below the known top
  Search search;
  std::uint64_t generation = 0;
};

// True when the day of the line at `top` is known.
bool TopDayKnown(const TopDay& day, std::int64_t top);
// One chunk of the search for the day of the line at `top`; true when the day became known
// (the status row changes).
bool FindTopDaySome(TopDay& day, std::int64_t top);
