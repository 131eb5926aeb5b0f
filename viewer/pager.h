// SPDX-License-Identifier: MIT
// The viewer's state and what the keys do to it: which row of which line stands at the top,
// how lines are laid out (wrapped at the view's width, or chopped and moved sideways; with
// or without their numbers), the search typed on the status row and the one under way, the
// match shown, a filter that shows only matching lines, a line number waited for, following
// a growing file, and the status row's text. No screen here (view_screen draws it), and
// every answer comes at once: what takes long (a search, the filter, the line count, a line
// the count has not reached) goes on a chunk at a time in PagerWork between keys.
//
// The view has any number of rows and columns (up to MaxViewRows and MaxViewColumns): the
// caller says how many the screen gives it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/terminal/line_editor.h"
#include "host/dos/text.h"
#include "viewer/view_search.h"

constexpr int MaxViewRows = 512;
constexpr int MaxViewColumns = 1024;
constexpr int NumberColumns = 8;      // a line's number, right-aligned in 7, and a blank
constexpr int HistoryCapacity = 20;   // texts kept for Up and Down at the search prompts
constexpr int MaxViewFiles = 64;
constexpr int FollowWaitMs = 250;     // how often a followed file is asked for its size
constexpr int WheelRows = 3;          // rows a notch of the mouse wheel moves

enum class PagerMode { Page, Prompt, Help, Prefix };
enum class PromptKind { Forward, Backward, Filter };

using StatusText = BoundedText<MaxViewColumns>;

// Only the lines that hold a text are shown: their starts, found by a scan through the text
// a chunk at a time. The latest MaxFilterLines of them are kept (a log's latest lines are
// the ones looked for); the scan goes on as the file grows.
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
  Text126 pattern;            // as typed
  Text126 folded;             // case folded, as the search compares it
  std::int64_t scanned = 0;   // the text looked through so far
  std::uint64_t generation = 0;
  std::int64_t anchor = -1;   // where the view stood when the filter began, until the scan passes it
  bool pinnedToEnd = false;   // the view stood on the last page: it stays there as lines are found
};

struct Pager {
  int rows = 24;             // rows of text; the status row is the one below them
  int columns = 80;
  // Layout: long lines wrap unless chopped; chopped, `shift` columns are scrolled away.
  bool chop = false;
  int shift = 0;
  bool numbers = false;
  // The top of the page: the start of its line and which of the line's rows.
  std::int64_t top = 0;
  int topRow = 0;
  PagerMode mode = PagerMode::Page;
  char prefix = 0;           // PagerMode::Prefix: '-' or ':' typed, waiting for its letter
  // The match shown in reverse colours (length 0: none), and the date header jumped to
  // last (-1: none).
  std::int64_t matchAt = 0;
  std::size_t matchLength = 0;
  std::int64_t headerAt = -1;
  Text126 lastPattern;       // the last text searched for, and which way
  bool lastForward = true;
  PromptKind prompt = PromptKind::Forward;
  LineEditor editor;
  Text126 history[HistoryCapacity];  // the latest first
  int historyCount = 0;
  int historyAt = -1;        // the text recalled at the prompt (-1: the one being typed)
  Search search;
  Filter filter;
  bool following = false;    // F: the end of a growing file stays in view
  long number = -1;          // digits typed before a key (-1: none)
  std::int64_t goalLine = 0; // a line number asked for that the count has not reached (0: none)
  StatusText message;        // on the status row until the next key
  bool repaint = false;      // the terminal is to be drawn afresh, every cell (r, Ctrl-L)
  std::int64_t textEnd = 0;  // the text's end the page was laid out for
};

enum class PagerAnswer { Unchanged, Redraw, Leave };

// The files named to the viewer, for :n and :p; Viewed() is the current one.
struct ViewFiles {
  Text255 names[MaxViewFiles];
  int count = 0;
  int current = 0;
};
ViewFiles& Files();

// The viewer as it opens on the text: its last page, `rows` rows of `columns` columns.
void StartPager(Pager& pager, int rows, int columns = 80);
// A new size of the view (the terminal was resized); a view at the end stays there.
void SetPagerSize(Pager& pager, int rows, int columns);
// The options of the command line: line numbers, chopped lines.
void SetPagerOptions(Pager& pager, bool numbers, bool chop);
// Where a new view goes first: to the last line (`line` 0 or below: the first line; above
// the count: the end), or to the first match of a text searched for from the top.
void PagerGoToLine(Pager& pager, std::int64_t line);
void PagerSearchFromTop(Pager& pager, std::string_view pattern);
PagerAnswer PagerKey(Pager& pager, int key);

// True while there is work to do between keys.
bool PagerBusy(const Pager& pager);
// How long the key loop may wait for a key: 0 while busy, FollowWaitMs while following
// (or while piped text is still coming), -1 (no limit) otherwise.
int PagerWaitMs(const Pager& pager);
// Does a chunk of that work: the search under way first, then a line waited for, then the
// filter, then the line count; or, following, asks the file's size. Redraw when the page
// itself changed.
PagerAnswer PagerWork(Pager& pager);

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

// The status row, exactly `columns` characters: the file's name at the left (a long one
// cut from the left), then where the page stands ("Lines 97-120 of 120", "Lines 97-120,
// counting 45%", "Counting lines 45%" while the first line's number is not known yet,
// "Empty file"; " (end)" when the last line is shown), and at the right the message or
// "h help  q quit". What stands at the right gives way first, then the name.
// While a text is typed the row is "/", "?" or "&" and the text.
StatusText StatusLine(const Pager& pager);
