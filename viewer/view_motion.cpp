// SPDX-License-Identifier: MIT
#include "viewer/view_motion.h"

#include <algorithm>

#include "viewer/line_count.h"
#include "viewer/view_file.h"
#include "viewer/view_lines.h"

// ---------------------------------------------------------------------------------------
// The lines the view shows: every line of the text, or with the filter on only those it
// found. A line is known by its start; the text's end stands for "no line".

bool Filtering(const Pager& pager) { return pager.filter.on; }

// The first line shown, or TextEnd() when none is.
std::int64_t FirstShown(const Pager& pager) {
  if (!Filtering(pager)) return 0;
  return FilterCount() > 0 ? FilterFirst() : TextEnd();
}

// The last line shown, or TextEnd() when none is.
std::int64_t LastShown(const Pager& pager) {
  const std::int64_t end = TextEnd();
  if (!Filtering(pager)) return end > 0 ? LineStartAt(end - 1) : end;
  const std::int64_t last = FilterLast() < end ? FilterLast() : FilterBefore(pager.filter, end);
  return last >= 0 ? last : end;
}

// The line shown after the one at `start`, or TextEnd().
std::int64_t NextShown(const Pager& pager, std::int64_t start) {
  const std::int64_t end = TextEnd();
  if (!Filtering(pager)) return NextLineStart(start);
  const std::int64_t line = FilterNextFrom(pager.filter, start + 1);
  return line >= 0 && line < end ? line : end;
}

// The line shown before the one at `start`, or -1.
std::int64_t PreviousShown(const Pager& pager, std::int64_t start) {
  if (!Filtering(pager)) return start <= 0 ? -1 : PreviousLineStart(start);
  return FilterBefore(pager.filter, start);
}

// The shown line nearest `offset`: the one that holds it, or the first shown after it, or
// the last one.
std::int64_t ShownLineNear(const Pager& pager, std::int64_t offset) {
  const std::int64_t end = TextEnd();
  if (end == 0) return 0;
  const std::int64_t start = LineStartAt(std::clamp<std::int64_t>(offset, 0, end - 1));
  if (!Filtering(pager)) return start;
  const std::int64_t line = FilterNextFrom(pager.filter, start);
  if (line >= 0 && line < end) return line;
  return LastShown(pager);
}

// ---------------------------------------------------------------------------------------
// Rows: a line takes one row chopped, as many as its width needs wrapped.

int RowsOf(const Pager& pager, std::int64_t start) {
  if (pager.chop || start >= TextEnd()) return 1;
  LineText line;
  ReadLine(start, line);
  const auto width = static_cast<std::int64_t>(ShownWidth(line.View()));
  const auto columns = static_cast<std::int64_t>(TextColumns(pager));
  return static_cast<int>(std::max<std::int64_t>(1, (width + columns - 1) / columns));
}

namespace {
bool Before(PageRow a, PageRow b) { return a.line < b.line || (a.line == b.line && a.row < b.row); }
}  // namespace

namespace {
bool RowDown(const Pager& pager, PageRow& at) {
  if (at.row + 1 < RowsOf(pager, at.line)) {
    ++at.row;
    return true;
  }
  const std::int64_t next = NextShown(pager, at.line);
  if (next >= TextEnd()) return false;
  at = PageRow{next, 0};
  return true;
}
}  // namespace

namespace {
bool RowUp(const Pager& pager, PageRow& at) {
  if (at.row > 0) {
    --at.row;
    return true;
  }
  const std::int64_t previous = PreviousShown(pager, at.line);
  if (previous < 0) return false;
  at = PageRow{previous, RowsOf(pager, previous) - 1};
  return true;
}
}  // namespace

// The top of the last page: `rows` rows up from the last row of the last line.
PageRow LastTop(const Pager& pager) {
  const std::int64_t last = LastShown(pager);
  if (last >= TextEnd()) return PageRow{FirstShown(pager), 0};
  PageRow at{last, RowsOf(pager, last) - 1};
  for (int row = 1; row < pager.rows && RowUp(pager, at);) ++row;
  return at;
}

PageRow Top(const Pager& pager) { return PageRow{pager.top, pager.topRow}; }

bool SetTop(Pager& pager, PageRow top) {
  const PageRow last = LastTop(pager);
  if (Before(last, top)) top = last;
  if (top.line < FirstShown(pager)) top = PageRow{FirstShown(pager), 0};
  if (top.line == pager.top && top.row == pager.topRow) return false;
  pager.top = top.line;
  pager.topRow = top.row;
  return true;
}

bool SetTopLine(Pager& pager, std::int64_t line) { return SetTop(pager, PageRow{line, 0}); }

bool AtLastPage(const Pager& pager) { return !Before(Top(pager), LastTop(pager)); }

// The text's end moved back (a read met an end mark, or the file shrank): the page keeps
// within it. True when it did.
bool KeepWithinTheText(Pager& pager) {
  const std::int64_t end = TextEnd();
  if (end == pager.textEnd) return false;
  pager.textEnd = end;
  if (pager.matchAt + static_cast<std::int64_t>(pager.matchLength) > end) pager.matchLength = 0;
  if (pager.headerAt >= end) pager.headerAt = -1;
  if (pager.top >= end) {
    pager.top = ShownLineNear(pager, end);
    pager.topRow = 0;
  }
  const PageRow last = LastTop(pager);
  if (Before(last, Top(pager))) SetTop(pager, last);
  return true;
}

// Forward from the last page asks the file's size again first: the log may have grown.
namespace {
void RefreshAtEnd(const Pager& pager) {
  if (AtLastPage(pager)) RefreshViewedFile();
}
}  // namespace

bool RowsDown(Pager& pager, long count) {
  RefreshAtEnd(pager);
  PageRow at = Top(pager);
  for (long i = 0; i < count && RowDown(pager, at); ++i) {
  }
  return SetTop(pager, at);
}

bool RowsUp(Pager& pager, long count) {
  PageRow at = Top(pager);
  for (long i = 0; i < count && RowUp(pager, at); ++i) {
  }
  return SetTop(pager, at);
}

bool ToEnd(Pager& pager) {
  RefreshViewedFile();
  return SetTop(pager, LastTop(pager));
}

// The row of its line that shows the byte at `offset`.
namespace {
int RowOfByte(const Pager& pager, std::int64_t line, std::int64_t offset) {
  if (pager.chop) return 0;
  LineText text;
  ReadLine(line, text);
  const auto index = static_cast<std::size_t>(std::max<std::int64_t>(0, offset - line));
  const std::size_t column = ShownWidth(text.View().substr(0, std::min(index, text.length)));
  return static_cast<int>(column / static_cast<std::size_t>(TextColumns(pager)));
}
}  // namespace

bool OnPage(const Pager& pager, std::int64_t offset) {
  const PageLines page = LinesOnPage(pager);
  if (page.count == 0 || offset < pager.top) return false;
  const PageRow last = page.rows[page.count - 1];
  const std::int64_t line = LineStartAt(offset);
  if (line == pager.top && RowOfByte(pager, line, offset) < pager.topRow) return false;
  if (line < last.line) return true;
  return line == last.line && RowOfByte(pager, line, offset) <= last.row;
}

// Shows the line that holds `offset`: where it stands, when it is on the page already;
// else on the first row (or as near as the last page allows).
bool ShowLineAt(Pager& pager, std::int64_t offset) {
  const std::int64_t start = ShownLineNear(pager, offset);
  return !OnPage(pager, start) && SetTopLine(pager, start);
}

// The match's columns come into view when lines are chopped.
void ShiftToMatch(Pager& pager) {
  if (!pager.chop || pager.matchLength == 0) return;
  LineText line;
  const std::int64_t start = LineStartAt(pager.matchAt);
  ReadLine(start, line);
  const std::size_t index = static_cast<std::size_t>(pager.matchAt - start);
  const auto column = static_cast<int>(ShownWidth(line.View().substr(0, std::min(index, line.length))));
  const int columns = TextColumns(pager);
  if (column < pager.shift || column + static_cast<int>(pager.matchLength) > pager.shift + columns) {
    pager.shift = std::max(0, column - columns / 4);
  }
}

void StartTextSearch(Pager& pager, bool forward) {
  const bool shown = pager.matchLength > 0 && OnPage(pager, pager.matchAt);
  std::int64_t origin = pager.top;
  if (shown) origin = forward ? pager.matchAt + 1 : pager.matchAt;
  StartSearch(pager.search, pager.searched, forward, false, origin);
}

void StartHeaderSearch(Pager& pager, bool forward) {
  const bool shown = pager.headerAt >= 0 && OnPage(pager, pager.headerAt);
  std::int64_t origin = pager.top;
  if (shown) origin = forward ? std::max(pager.top, pager.headerAt) : std::min(pager.top, pager.headerAt);
  StartSearch(pager.search, Pattern{}, forward, true, forward ? origin + 1 : origin);
}

bool GoToLine(Pager& pager, std::int64_t number) {
  const std::int64_t start = StartOfLine(number);
  if (start >= 0) return SetTopLine(pager, ShownLineNear(pager, start));
  if (CountDone()) return SetTop(pager, LastTop(pager));  // past the last line: the end
  pager.goalLine = number;
  pager.message.Assign("Going to line ");
  AppendNumber(pager.message, number);
  return true;
}

bool GoToPercent(Pager& pager, long percent) {
  const std::int64_t end = TextEnd();
  if (end == 0) return false;
  const std::int64_t offset = end / 100 * std::min(percent, 100L) + end % 100 * std::min(percent, 100L) / 100;
  return SetTopLine(pager, ShownLineNear(pager, std::min(offset, end - 1)));
}

// ---------------------------------------------------------------------------------------
// The filter


// Every line again; the line at the top stays there (as far as the last page allows).
void StopFilter(Pager& pager) {
  const std::int64_t top = pager.top;
  pager.filter = Filter{};
  pager.topRow = 0;
  SetTopLine(pager, ShownLineNear(pager, top));
}

void StartFilter(Pager& pager, const Pattern& pattern) {
  const bool atEnd = AtLastPage(pager);
  StartFilterScan(pager.filter, pattern);
  pager.filter.anchor = pager.top;
  pager.filter.pinnedToEnd = atEnd;
  pager.top = TextEnd();
  pager.topRow = 0;
}

// One chunk of the filter's scan; the page follows what was found.
void FilterSome(Pager& pager) {
  Filter& filter = pager.filter;
  if (filter.generation != Viewed().generation) {
    // The file shrank: its lines are found again.
    StartFilter(pager, Pattern(filter.pattern));
  }
  FilterScanSome(filter);
  // The page: on the last page, or from where the view stood once the scan has passed it.
  if (filter.pinnedToEnd) {
    SetTop(pager, LastTop(pager));
  } else if (filter.anchor >= 0) {
    pager.top = ShownLineNear(pager, filter.anchor);
    pager.topRow = 0;
    if (filter.scanned > filter.anchor) filter.anchor = -1;
    SetTop(pager, Top(pager));
  }
}

// ---------------------------------------------------------------------------------------

int TextColumns(const Pager& pager) {
  const int numbers = NumberColumnsOf(pager);
  return std::max(1, pager.columns - (pager.numbers && pager.columns > 2 * numbers ? numbers : 0));
}

int NumberColumnsOf(const Pager& pager) {
  (void)pager;
  // As many digits as the largest number counted so far needs, seven at least, and a blank.
  int digits = 1;
  for (std::int64_t lines = CountedLines(); lines >= 10; lines /= 10) ++digits;
  return std::max(NumberColumns - 1, digits) + 1;
}

PageLines LinesOnPage(const Pager& pager) {
  PageLines page;
  const std::int64_t end = TextEnd();
  PageRow at = Top(pager);
  bool more = at.line < end;
  for (int row = 0; row < pager.rows; ++row) {
    page.rows[row] = more ? at : PageRow{end, 0};
    page.starts[row] = more ? at.line : end;
    if (more) {
      ++page.count;
      more = RowDown(pager, at);
    }
  }
  page.atEnd = !more;
  return page;
}
