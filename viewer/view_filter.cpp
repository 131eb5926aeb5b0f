// SPDX-License-Identifier: MIT
#include "viewer/view_filter.h"

#include "viewer/view_file.h"
#include "viewer/view_search.h"

namespace {

void KeepFilterLine(std::int64_t start) {
  FilterLines& lines = Filtered();
  if (lines.count > 0 && FilterAt(lines.count - 1) >= start) return;
  if (lines.count == MaxFilterLines) {
    lines.head = (lines.head + 1) % MaxFilterLines;
    --lines.count;
    lines.dropped = true;
  }
  lines.starts[(lines.head + lines.count) % MaxFilterLines] = start;
  ++lines.count;
}

}  // namespace

FilterLines& Filtered() {
  static FilterLines lines;
  return lines;
}

void StartFilterScan(Filter& filter, const Pattern& pattern) {
  filter = Filter{};
  filter.on = true;
  filter.pattern = pattern;
  filter.generation = Viewed().generation;
  Filtered().count = 0;
  Filtered().head = 0;
  Filtered().dropped = false;
}

bool FilterScanBusy(const Filter& filter) {
  return filter.on && !filter.stopped && (filter.scanned < TextEnd() || filter.generation != Viewed().generation);
}

void FilterScanSome(Filter& filter) {
  filter.scanned = ScanLinesHolding(filter.pattern, filter.scanned, KeepFilterLine);
}

std::int64_t FilterAt(std::size_t index) {
  const FilterLines& lines = Filtered();
  return lines.starts[(lines.head + index) % MaxFilterLines];
}

std::size_t FilterIndexFrom(std::int64_t start) {
  std::size_t low = 0;
  std::size_t high = Filtered().count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (FilterAt(middle) < start) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool FilterHolds(std::int64_t start) {
  const std::size_t at = FilterIndexFrom(start);
  return at < Filtered().count && FilterAt(at) == start;
}
