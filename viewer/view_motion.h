// SPDX-License-Identifier: MIT
// How the page moves through the text. The lines the view shows are every line of the text,
// or with the filter on only those it found, each known by its start (the text's end stands
// for "no line"); a line takes one row chopped, as many as its width needs wrapped. Here the
// page's rows are laid out, its top set (never past the last page, never above the first
// line shown), the view taken to a line, a percentage or the end, a search started from
// where the page stands, and the filter's page kept as the filter starts, finds and stops.
#pragma once

#include <cstdint>

#include "viewer/view_state.h"

// The page's rows: for each, the start of its line and which of the line's rows it is;
// `count` rows hold text, and whether the page shows the last row of the text (or the text
// has no line to show).
struct PageRow {
  std::int64_t line = 0;
  int row = 0;
};
struct PageLines {
  PageRow rows[MaxViewRows];
  std::int64_t starts[MaxViewRows] = {};  // each row's line start, TextEnd() past the last
  int count = 0;
  bool atEnd = false;
};
PageLines LinesOnPage(const Pager& pager);
// The columns a line's text has for itself (the view's, less the numbers').
int TextColumns(const Pager& pager);
// The columns the line numbers take when shown: as many digits as the largest line counted
// needs (seven at least), and a blank.
int NumberColumnsOf(const Pager& pager);

// The lines shown: is the filter on; the first and the last (TextEnd() when none is); the
// one after `start` (TextEnd() when none) and before it (-1 when none); the one nearest
// `offset` (the one that holds it, or the first shown after it, or the last one).
bool Filtering(const Pager& pager);
std::int64_t FirstShown(const Pager& pager);
std::int64_t LastShown(const Pager& pager);
std::int64_t NextShown(const Pager& pager, std::int64_t start);
std::int64_t PreviousShown(const Pager& pager, std::int64_t start);
std::int64_t ShownLineNear(const Pager& pager, std::int64_t offset);

// The rows a line takes; the page's top, the top of the last page, a new top (kept within
// the text: true when it moved), a line's first row at the top; is the last page shown.
int RowsOf(const Pager& pager, std::int64_t start);
PageRow Top(const Pager& pager);
PageRow LastTop(const Pager& pager);
bool SetTop(Pager& pager, PageRow top);
bool SetTopLine(Pager& pager, std::int64_t line);
bool AtLastPage(const Pager& pager);
// The text's end moved back (a read met an end mark, or the file shrank): the page keeps
// within it. True when it did.
bool KeepWithinTheText(Pager& pager);
// `count` rows down (asking the file's size again on the last page) or up; the last page
// (the file's size asked again). True when the page moved.
bool RowsDown(Pager& pager, long count);
bool RowsUp(Pager& pager, long count);
bool ToEnd(Pager& pager);
// Is the byte at `offset` on the page; the line that holds it shown where it stands when on
// the page already, else on the first row; the match's columns brought into view when
// lines are chopped.
bool OnPage(const Pager& pager, std::int64_t offset);
bool ShowLineAt(Pager& pager, std::int64_t offset);
void ShiftToMatch(Pager& pager);
// The search for the last text (after the match shown, when it is on the page) or for the
// next or previous date header, from where the page stands.
void StartTextSearch(Pager& pager, bool forward);
void StartHeaderSearch(Pager& pager, bool forward);
// Line `number` at the top (waited for while the count has not reached it; past the last
// line, the end); the line `percent` of the way through the text at the top.
bool GoToLine(Pager& pager, std::int64_t number);
bool GoToPercent(Pager& pager, long percent);

// The filter off (every line again, the top line staying as far as the last page allows),
// on for `pattern`, and a chunk of its scan with the page following what was found.
void StopFilter(Pager& pager);
void StartFilter(Pager& pager, const Pattern& pattern);
void FilterSome(Pager& pager);
