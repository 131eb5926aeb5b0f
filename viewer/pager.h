// The viewer's state and what the keys do to it: which line of the text stands on the first
// row, the search typed on the status row and the one under way, the match shown, a line
// number waited for, and the status row's text. No screen here (view_screen draws it), and
// every answer comes at once: what takes long (a search, the line count, a line the count
// has not reached) goes on a chunk at a time in PagerWork between keys.
//
// Keys: Up and Down (also k, j and Enter) one line; PgUp and PgDn (also b and Space) one
// page; Home and g the first page, End and G the last (the file's size asked again first,
// so a grown file shows its new lines); a number and then g or G that line, a number and %
// that far into the file; / and ? a text to search for forward and backward, n and N the
// next match that way and the other; [ and ] the date header before and after; h the keys;
// q and Esc leave.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/terminal/line_editor.h"
#include "host/dos/text.h"
#include "viewer/view_search.h"

enum class PagerMode { Page, Prompt, Help };

struct Pager {
  int rows = 24;             // rows of text; the status row is the one below them
  std::int64_t top = 0;      // the start of the line on the first row
  PagerMode mode = PagerMode::Page;
  // The match shown in reverse colours (length 0: none), and the date header jumped to
  // last (-1: none).
  std::int64_t matchAt = 0;
  std::size_t matchLength = 0;
  std::int64_t headerAt = -1;
  Text126 lastPattern;       // the last text searched for, and which way
  bool lastForward = true;
  bool promptForward = true;
  LineEditor prompt;
  Search search;
  long number = -1;          // digits typed before g, G or % (-1: none)
  std::int64_t goalLine = 0; // a line number asked for that the count has not reached (0: none)
  Text80 message;            // on the status row until the next key
  std::int64_t textEnd = 0;  // the text's end the page was laid out for
};

enum class PagerAnswer { Unchanged, Redraw, Leave };

// The viewer as it opens on the text: its last page, `rows` rows of text.
void StartPager(Pager& pager, int rows);
// A new number of text rows (the terminal was resized); a view at the end stays there.
void SetPagerRows(Pager& pager, int rows);
PagerAnswer PagerKey(Pager& pager, int key);

// True while there is work to do between keys.
bool PagerBusy(const Pager& pager);
// Does a chunk of that work: the search under way first, then a line waited for, then the
// line count. Redraw when the page itself changed.
PagerAnswer PagerWork(Pager& pager);

// The starts of the lines on the page (rows of them; past the text's last line, TextEnd()),
// and whether the page shows the last line.
struct PageLines {
  std::int64_t starts[25] = {};
  int count = 0;       // lines of the text on the page
  bool atEnd = false;  // the text's last line is on the page (or the text is empty)
};
PageLines LinesOnPage(const Pager& pager);

// The status row, exactly 80 characters: the file's name at the left, then where the page
// stands ("Lines 97-120 of 120", "Lines 97-120, counting 45%", "Counting lines 45%" while
// the first line's number is not known yet, "Empty file"; " (end)" when the last line is
// shown), and at the right the message or "h help  q quit". A long name gives way first.
// While a search is typed the row is "/" or "?" and the text.
Text80 StatusLine(const Pager& pager);
