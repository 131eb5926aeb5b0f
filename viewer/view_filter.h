// SPDX-License-Identifier: MIT
// The filter: only the lines that hold a text are shown. Their starts are found by a scan
// through the text a chunk at a time between keys (the search's scan, view_search), and the
// latest MaxFilterLines of them are kept (a log's latest lines are the ones looked for); the
// scan goes on as the file grows, and starts again when it shrinks. Where the view stands
// while the filter is on is the pager's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/dos/text.h"
#include "viewer/view_pattern.h"

constexpr std::size_t MaxFilterLines = std::size_t{1} << 18;
struct FilterLines {
  std::int64_t starts[MaxFilterLines];
  std::size_t head = 0;   // the earliest kept
  std::size_t count = 0;
  bool dropped = false;   // earlier matching lines were let go to keep the latest
};
FilterLines& Filtered();

struct Filter {
  bool on = false;
  Pattern pattern;
  std::int64_t scanned = 0;   // the text looked through so far
  std::uint64_t generation = 0;
  std::int64_t anchor = -1;   // where the view stood when the filter began, until the scan passes it
  bool pinnedToEnd = false;   // the view stood on the last page: it stays there as lines are found
  bool stopped = false;       // Ctrl-C stopped the scan: the lines found so far are shown
};

// The filter on for `pattern`, nothing found yet (Filtered() emptied).
void StartFilterScan(Filter& filter, const Pattern& pattern);
// True while the text holds more than the scan has looked through, or the file shrank
// under it.
bool FilterScanBusy(const Filter& filter);
// Looks through the next chunk and keeps the lines found. A file that shrank under the scan
// (its `generation` moved on) is for the caller to start again.
void FilterScanSome(Filter& filter);

// The start of the `index`-th kept line, 0 the earliest.
std::int64_t FilterAt(std::size_t index);
// The index of the first kept line at or after `start` (Filtered().count when none).
std::size_t FilterIndexFrom(std::int64_t start);
// True when the line at `start` is one the filter keeps.
bool FilterHolds(std::int64_t start);
