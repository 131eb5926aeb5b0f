// SPDX-License-Identifier: MIT
// The lines of the viewed text, found from wherever the view stands, never by reading from
// the start. A line ends at LF, CR LF or a lone CR (as DOS reads a text file); no line
// follows a final line end. Every line start is a byte offset into the text. A line is
// what lies between two line ends, whatever its length: a step reads as far as the line
// reaches, a chunk at a time, and the few longest lines met last are kept in mind (their
// start, and their end once found), so that steps around them do not read them again.
//
// How much of a line is shown is the screen's matter: its first MaxLineBytes bytes, more
// than the largest screen's cells in the usual sizes, so a line that has more shows its
// first screenful of rows; the rest of it is never held.
//
// The line scan (LineScan) is the same rule run forward over a stream of bytes, for
// counting lines in bulk.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/dos/text.h"

// The start of the line after the one at `start`; TextEnd() when that was the last line.
std::int64_t NextLineStart(std::int64_t start);
// The start of the line that holds the byte at `offset` (below TextEnd()); a line's end
// belongs to it.
std::int64_t LineStartAt(std::int64_t offset);
// The start of the line before the one at `start`, or 0 from the first line.
std::int64_t PreviousLineStart(std::int64_t start);
// The top of the last page of `rows` lines: the start of the rows-th line from the end, or
// 0 when the text has fewer lines.
std::int64_t LastPageTop(int rows);

// The most bytes of a line that are shown, and the most columns they take on the screen
// (every byte a tab). `ShownLine::from` holds an index into them.
constexpr std::size_t MaxLineBytes = 32 * 1024;
constexpr std::size_t MaxShownColumns = 8 * MaxLineBytes;

// One line as the screen shows it: each tab becomes blanks up to the next column of the
// form 8n + 1. `from[c]` is the index, in the line's bytes, of what column c shows.
struct ShownLine {
  BoundedText<MaxShownColumns> text;
  std::uint16_t from[MaxShownColumns] = {};
};
// `columns` cuts the line (the whole of it by default).
void ShowLine(std::string_view raw, ShownLine& shown, std::size_t columns = MaxShownColumns);
// The first 80 columns of a line as shown.
Text80 ScreenLine(std::string_view raw);
// How many columns the line takes on the screen.
std::size_t ShownWidth(std::string_view raw);

// The bytes of the line at `start` that are shown: up to MaxLineBytes of them, without its
// line end.
struct LineText {
  char bytes[MaxLineBytes];
  std::size_t length = 0;
  std::string_view View() const { return {bytes, length}; }
};
void ReadLine(std::int64_t start, LineText& line);

// The first bytes of the line at `start` (without its line end), at most 80.
Text80 LineBytes(std::int64_t start);

// Lines found going forward through the text, fed in pieces of any size. `starts` counts
// the line starts met (`lastStart` included, the first at 0 too); one at or past the end of
// the text is no line, so a text has `starts` lines minus one when its last start is its
// end. Feeding stops early once `starts` reaches `stopAt` (0: never), with `position` just
// past the byte that ended the line before.
struct LineScan {
  std::int64_t position = 0;   // how far the bytes have been fed
  std::int64_t lastStart = 0;  // the latest line start
  std::int64_t starts = 1;
  bool afterCr = false;        // the last byte fed was a CR: an LF next belongs to it
  std::int64_t stopAt = 0;
  // Called with each line start found at or past `notifyFrom` and its 1-based number (not
  // with one just past a CR that ends the bytes fed: an LF may follow); it gives the next
  // `notifyFrom`. May be empty.
  std::int64_t (*onStart)(std::int64_t start, std::int64_t number) = nullptr;
  std::int64_t notifyFrom = 0;

  // Feeds the bytes from `position` on; gives how many were taken.
  std::size_t Feed(std::string_view bytes);
  // Feeds whole blocks of `data` from `i` (below `n`) while they need no step of their own;
  // gives where it stopped.
  std::size_t FeedBlocks(const char* data, std::size_t i, std::size_t n);
  // The lines found, for a text that ends at `end` (at or past `position`).
  std::int64_t Lines(std::int64_t end) const { return starts - (lastStart >= end ? 1 : 0); }
};

// A scan from a known line start and its number.
LineScan ScanFrom(std::int64_t start, std::int64_t number);
// Feeds `scan` from the text through the cache up to `until` (or the text's end).
void ScanText(LineScan& scan, std::int64_t until);
