// SPDX-License-Identifier: MIT
#include "viewer/view_filter.h"

#include <algorithm>
#include <cstdint>

#include "viewer/view_file.h"
#include "viewer/view_search.h"

namespace {

// How far one step of filling the window looks.
constexpr std::size_t FillStepBytes = 64 * 1024;

// The lines found: their count, the first and the last, the checkpoints, and the window:
// every line found whose start lies in [window[0], windowHigh) stands in it, in order.
struct FilterLines {
  std::int64_t count = 0;
  std::int64_t first = -1;
  std::int64_t last = -1;
  std::int64_t checkpoints[FilterCheckpoints] = {};
  std::size_t checkpointCount = 0;
  std::int64_t every = 1;
  std::int64_t tail[FilterWindowLines] = {};  // the latest found, line k at k % FilterWindowLines
  std::int64_t window[FilterWindowLines] = {};
  std::size_t windowCount = 0;
  std::int64_t windowHigh = 0;
  // While the window is filled: the place asked for, and how many lines at or after it.
  std::int64_t target = 0;
  std::size_t afterTarget = 0;
  bool filled = false;  // half a window at or after it: the lines met after are not kept
};

FilterLines& Lines() {
  static FilterLines lines;
  return lines;
}

void KeepFilterLine(std::int64_t start) {
  FilterLines& lines = Lines();
  if (lines.count > 0 && lines.last >= start) return;
  if (lines.count % lines.every == 0) {
    if (lines.checkpointCount == FilterCheckpoints) {
      // Full: every other checkpoint goes, and they stand twice as far apart.
      for (std::size_t i = 0; i < FilterCheckpoints / 2; ++i) lines.checkpoints[i] = lines.checkpoints[2 * i];
      lines.checkpointCount = FilterCheckpoints / 2;
      lines.every *= 2;
    }
    if (lines.count % lines.every == 0) lines.checkpoints[lines.checkpointCount++] = start;
  }
  if (lines.count == 0) lines.first = start;
  lines.tail[static_cast<std::size_t>(lines.count) % FilterWindowLines] = start;
  lines.last = start;
  ++lines.count;
}

// A line met again while the window is filled: kept as far as the scan had found it; a
// full window lets its earliest quarter go.
void KeepWindowLine(std::int64_t start) {
  FilterLines& lines = Lines();
  if (lines.filled || start > lines.last || (lines.windowCount > 0 && lines.window[lines.windowCount - 1] >= start)) return;
  if (lines.afterTarget >= FilterWindowLines / 2) {
    // The window reaches up to this line, not kept.
    lines.filled = true;
    lines.windowHigh = start;
    return;
  }
  if (lines.windowCount == FilterWindowLines) {
    constexpr std::size_t drop = FilterWindowLines / 4;
    std::copy(lines.window + drop, lines.window + FilterWindowLines, lines.window);
    lines.windowCount -= drop;
  }
  lines.window[lines.windowCount++] = start;
  if (start >= lines.target) ++lines.afterTarget;
}

// The window filled around `target` (above the first line found): from a checkpoint a
// quarter window or more before it, on until half a window at or after it, or the last line
// found. A chunk's scan goes on past the window's end, keeping nothing more.
void FillWindow(const Filter& filter, std::int64_t target) {
  FilterLines& lines = Lines();
  const std::int64_t* begin = lines.checkpoints;
  const std::int64_t* end = lines.checkpoints + lines.checkpointCount;
  const auto below = static_cast<std::size_t>(std::lower_bound(begin, end, target) - begin);
  const auto back = static_cast<std::size_t>((static_cast<std::int64_t>(FilterWindowLines / 4) + lines.every - 1) / lines.every);
  const std::size_t from = below > back ? below - back : 0;
  lines.windowCount = 0;
  lines.target = target;
  lines.afterTarget = 0;
  lines.filled = false;
  std::int64_t at = lines.checkpoints[from];
  const std::int64_t textEnd = TextEnd();
  while (at <= lines.last && at < textEnd && !lines.filled) {
    at = ScanLinesHolding(filter.pattern, at, KeepWindowLine, at + static_cast<std::int64_t>(FillStepBytes));
  }
  if (!lines.filled) lines.windowHigh = std::min(at, lines.last + 1);
}

// The latest lines found, oldest first: how many, and each.
std::size_t TailCount() { return static_cast<std::size_t>(std::min<std::int64_t>(Lines().count, FilterWindowLines)); }
std::int64_t TailAt(std::size_t index) {
  const FilterLines& lines = Lines();
  const std::int64_t oldest = lines.count - static_cast<std::int64_t>(TailCount());
  return lines.tail[static_cast<std::size_t>(oldest + static_cast<std::int64_t>(index)) % FilterWindowLines];
}
// The index among them of the first at or after `at`.
std::size_t TailIndexFrom(std::int64_t at) {
  std::size_t low = 0;
  std::size_t high = TailCount();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (TailAt(middle) < at) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// True when the window answers for `at`: it begins at or before it and reaches past it.
bool WindowHolds(std::int64_t at) {
  const FilterLines& lines = Lines();
  return lines.windowCount > 0 && lines.window[0] <= at && at < lines.windowHigh;
}

// The index in the window of its first line at or after `at`.
std::size_t WindowIndexFrom(std::int64_t at) {
  const FilterLines& lines = Lines();
  return static_cast<std::size_t>(std::lower_bound(lines.window, lines.window + lines.windowCount, at) - lines.window);
}

}  // namespace

void StartFilterScan(Filter& filter, const Pattern& pattern) {
  filter = Filter{};
  filter.on = true;
  filter.pattern = pattern;
  filter.generation = Viewed().generation;
  FilterLines& lines = Lines();
  lines.count = 0;
  lines.first = -1;
  lines.last = -1;
  lines.checkpointCount = 0;
  lines.every = 1;
  lines.windowCount = 0;
  lines.windowHigh = 0;
}

bool FilterScanBusy(const Filter& filter) {
  return filter.on && !filter.stopped && (filter.scanned < TextEnd() || filter.generation != Viewed().generation);
}

void FilterScanSome(Filter& filter) {
  filter.scanned = ScanLinesHolding(filter.pattern, filter.scanned, KeepFilterLine);
}

std::int64_t FilterCount() { return Lines().count; }
std::int64_t FilterFirst() { return Lines().first; }
std::int64_t FilterLast() { return Lines().last; }

std::int64_t FilterNextFrom(const Filter& filter, std::int64_t from) {
  const FilterLines& lines = Lines();
  if (lines.count == 0 || from > lines.last) return -1;
  if (from <= lines.first) return lines.first;
  if (from > TailAt(0)) return TailAt(TailIndexFrom(from));
  if (!WindowHolds(from) || WindowIndexFrom(from) == lines.windowCount) FillWindow(filter, from);
  const std::size_t at = WindowIndexFrom(from);
  return at < lines.windowCount ? lines.window[at] : -1;
}

std::int64_t FilterBefore(const Filter& filter, std::int64_t start) {
  const FilterLines& lines = Lines();
  if (lines.count == 0 || start <= lines.first) return -1;
  if (start > lines.last) return lines.last;
  if (start > TailAt(0)) return TailAt(TailIndexFrom(start) - 1);
  if (!WindowHolds(start - 1) || WindowIndexFrom(start) == 0) FillWindow(filter, start);
  const std::size_t at = WindowIndexFrom(start);
  return at > 0 ? lines.window[at - 1] : -1;
}

bool FilterHolds(const Filter& filter, std::int64_t start) { return FilterNextFrom(filter, start) == start; }
