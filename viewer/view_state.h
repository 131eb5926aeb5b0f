// SPDX-License-Identifier: MIT
// The viewer's state: the session's (the view's size and layout, the status row's typing,
// history and last pattern, the message) and the file view's (which row of which line stands
// at the top, the match shown, the search, the filter, following, a line number waited for);
// showing another file starts a fresh file view and keeps the session. The procedures over
// it are the pager's and the units it is made of (view_motion, view_actions, view_prompt).
//
// The view has any number of rows and columns (up to MaxViewRows and MaxViewColumns): the
// caller says how many the screen gives it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/terminal/line_editor.h"
#include "host/dos/text.h"
#include "viewer/view_day.h"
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
  int helpTop = 0;           // PagerMode::Help: the help screen's rows above the first shown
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
  TopDay topDay;             // the day of the top line, for the status row under the host name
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
