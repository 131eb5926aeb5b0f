// SPDX-License-Identifier: MIT
// The filter: only the lines that hold a text are shown, however many. Their starts are
// found by a scan through the text a chunk at a time between keys (the search's scan,
// view_search); the scan goes on as the file grows, and starts again when it shrinks. Of
// the lines found, bounded memory keeps checkpoints (the start of every `every`-th, from the
// first; when FilterCheckpoints are full, every other one is let go and `every` doubles)
// and a window of consecutive lines around the place last asked for. A line found outside
// the window is found again from the checkpoint before it, by the same scan, so that a
// filter over any count of lines goes to its first, its last, or any place between at once.
// Where the view stands while the filter is on is the pager's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/view_pattern.h"

constexpr std::size_t FilterCheckpoints = std::size_t{1} << 12;
constexpr std::size_t FilterWindowLines = 2048;

struct Filter {
  bool on = false;
  Pattern pattern;
  std::int64_t scanned = 0;   // the text looked through so far
  std::uint64_t generation = 0;
  std::int64_t anchor = -1;   // where the view stood when the filter began, until the scan passes it
  bool pinnedToEnd = false;   // the view stood on the last page: it stays there as lines are found
  bool stopped = false;       // Ctrl-C stopped the scan: the lines found so far are shown
};

// The filter on for `pattern`, nothing found yet.
void StartFilterScan(Filter& filter, const Pattern& pattern);
// True while the text holds more than the scan has looked through, or the file shrank
// under it.
bool FilterScanBusy(const Filter& filter);
// Looks through the next chunk and keeps the lines found. A file that shrank under the scan
// (its `generation` moved on) is for the caller to start again.
void FilterScanSome(Filter& filter);

// How many lines the scan has found so far.
std::int64_t FilterCount();
// The first and the last line found (-1: none).
std::int64_t FilterFirst();
std::int64_t FilterLast();
// The first line found that starts at or after `from`, and the last one that starts before
// `start` (-1: none).
std::int64_t FilterNextFrom(const Filter& filter, std::int64_t from);
std::int64_t FilterBefore(const Filter& filter, std::int64_t start);
// True when the line at `start` is one the filter found.
bool FilterHolds(const Filter& filter, std::int64_t start);
