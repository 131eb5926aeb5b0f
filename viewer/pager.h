// SPDX-License-Identifier: MIT
// The viewer's state and what the keys do to it. The state is the session's (the view's
// size and layout, the status row's typing, history and last pattern, the message) and the
// file view's (which row of which line stands at the top, the match shown, the search, the
// filter, following, a line number waited for): showing another file starts a fresh file
// view and keeps the session. Which key does what is the table of view_keys; the status
// row's text is view_status's; no screen here (view_screen draws it). Every answer comes at
// once: what takes long (a search, the filter, the line count, a line the count has not
// reached) goes on a chunk at a time in PagerWork between keys.
//
// The view has any number of rows and columns (up to MaxViewRows and MaxViewColumns): the
// caller says how many the screen gives it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/terminal/line_editor.h"
#include "host/dos/text.h"
#include "viewer/view_filter.h"
#include "viewer/view_search.h"

constexpr int MaxViewRows = 512;
constexpr int MaxViewColumns = 1024;
constexpr int NumberColumns = 8;      // a line's number, right-aligned in 7 at least, and a blank
constexpr int HistoryCapacity = 20;   // texts kept for Up and Down at the search prompts
constexpr int MaxViewFiles = 64;
constexpr int FollowWaitMs = 250;     // how often a followed file is asked for its size
constexpr int WheelRows = 3;          // rows a notch of the mouse wheel moves
constexpr int TypedAheadCapacity = 64; // keys kept while a search is under way

enum class PagerMode { Page, Prompt, Help, Prefix };
enum class PromptKind { Forward, Backward, Filter, Examine, Day, Command, Save };
constexpr int MarkCount = 52;         // a to z and A to Z

using StatusText = BoundedText<MaxViewColumns>;

// What stays for the whole session, whichever file is shown: the view's size, how lines
// are laid out, what is being typed on the status row, the texts typed before and the last
// one searched for, a number typed before a key, and the message on the status row.
struct ViewSession {
  int rows = 24;             // rows of text; the status row is the one below them
  int columns = 80;
  // Layout: long lines wrap unless chopped; with or without their numbers.
  bool chop = false;
  bool numbers = false;
  PagerMode mode = PagerMode::Page;
  int prefix = 0;            // PagerMode::Prefix: '-', ':', 'Z' or Esc typed, waiting for its letter
  PromptKind prompt = PromptKind::Forward;
  bool promptLiteral = false; // Ctrl-R at the prompt: the text is taken literally
  int pipeMark = 0;           // PromptKind::Command: the mark whose line the text begins at
  LineEditor editor;
  Text126 history[HistoryCapacity];  // the latest first
  int historyCount = 0;
  int historyAt = -1;        // the text recalled at the prompt (-1: the one being typed)
  Text126 lastPattern;       // the last text searched for, and which way
  bool lastForward = true;
  CaseRule caseRule = CaseRule::Smart;  // -i (smart, the default), -I (blind), or exact
  Pattern searched;          // the last text searched for, as a pattern under its case rule
  bool lit = true;           // the matches on the page are lit (Esc-u: not until the next search)
  long number = -1;          // digits typed before a key (-1: none)
  // Keys typed while a search (or a line waited for) was under way, acted on once it is done.
  int typedAhead[TypedAheadCapacity] = {};
  int typedAheadCount = 0;
  StatusText message;        // on the status row until the next key
  bool repaint = false;      // the terminal is to be drawn afresh, every cell (r, Ctrl-L)
};

// Where the view stands in the file shown, and the work under way on it: a file shown
// anew starts with a fresh one.
struct FileView {
  // The top of the page: the start of its line and which of the line's rows; chopped,
  // `shift` columns are scrolled away.
  std::int64_t top = 0;
  int topRow = 0;
  int shift = 0;
  // The match shown in reverse colours (length 0: none), and the date header jumped to
  // last (-1: none).
  std::int64_t matchAt = 0;
  std::size_t matchLength = 0;
  std::int64_t headerAt = -1;
  Search search;
  Filter filter;
  bool following = false;    // F: the end of a growing file stays in view
  std::int64_t goalLine = 0; // a line number asked for that the count has not reached (0: none)
  // The marks' lines (m letter; -1: not set), and the top before the last jump ('').
  std::int64_t marks[MarkCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::int64_t jumpedFrom = -1;
  std::int32_t dayWanted = 0; // :d: the day looked for, as yyyymmdd (0: none)
  std::int64_t textEnd = 0;  // the text's end the page was laid out for
};

// The viewer: the session, and its view of the file shown.
struct Pager : ViewSession, FileView {};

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
// The header of the day `date` ("1/4/2027" or "2027-01-04"), or of the first day after it.
void PagerGoToDay(Pager& pager, std::string_view date);
// What a key does: the command view_keys's table gives it, in the mode the view is in.
// Ctrl-C (KeyBreak) stops what is under way and the view stays. While a search is under way
// (WaitsForWork) other keys are kept, and TypedAheadKey hands them back in turn once it is
// done.
PagerAnswer PagerKey(Pager& pager, int key);
bool WaitsForWork(const Pager& pager);
int TypedAheadKey(Pager& pager);

// The file at `index` of Files() in place of the one shown, in a fresh file view; the one
// shown stays (and the message says why) when it cannot be opened.
void SwitchFile(Pager& pager, int index);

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
// The columns the line numbers take when shown: as many digits as the largest line counted
// needs (seven at least), and a blank.
int NumberColumnsOf(const Pager& pager);

// True while the filter still has text to look through.
bool FilterBusy(const Pager& pager);
