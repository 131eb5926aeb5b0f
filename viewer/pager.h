// SPDX-License-Identifier: MIT
// What the keys do to the viewer's state (view_state). Which key does what is the table of
// view_keys; how the page moves is view_motion's, the commands that reach past the page
// (marks, days, the editor, a command, saving, another file) view_actions's, the typing on
// the status row view_prompt's; the status row's text is view_status's; no screen here
// (view_screen draws it). Every answer comes at once: what takes long (a search, the
// filter, the line count, a line the count has not reached) goes on a chunk at a time in
// PagerWork between keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/view_actions.h"
#include "viewer/view_motion.h"
#include "viewer/view_state.h"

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
// What a key does: the command view_keys's table gives it, in the mode the view is in.
// Ctrl-C (KeyBreak) stops what is under way and the view stays. While a search is under way
// (WaitsForWork) other keys are kept, and TypedAheadKey hands them back in turn once it is
// done.
PagerAnswer PagerKey(Pager& pager, int key);
bool WaitsForWork(const Pager& pager);
int TypedAheadKey(Pager& pager);

// True while there is work to do between keys.
bool PagerBusy(const Pager& pager);
// How long the key loop may wait for a key: 0 while busy, FollowWaitMs while following
// (or while piped text is still coming), -1 (no limit) otherwise.
int PagerWaitMs(const Pager& pager);
// Does a chunk of that work: the search under way first, then a line waited for, then the
// top line's day (under the host name), then the filter, then the line count; or,
// following, asks the file's size. Redraw when the page itself (or the day) changed.
PagerAnswer PagerWork(Pager& pager);

// True while the filter still has text to look through.
bool FilterBusy(const Pager& pager);
