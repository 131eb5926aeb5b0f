// The viewer's paging: which lines of the file stand on the 24 text rows, how the keys move
// them, and the status line of row 25. Pure values, no screen and no file.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/dos/text.h"

constexpr int PageRows = 24;  // rows 1 to 24 show the file; row 25 is the status line

// `top` is the 0-based number of the file line on row 1. Between keys it stays within
// 0 to LastTop(lineCount), so a file longer than a page always fills the page.
struct Pager {
  int lineCount = 0;
  int top = 0;
};

// The highest `top`: the last page ends with the file's last line.
int LastTop(int lineCount);

enum class PagerAnswer { Unchanged, Moved, Leave };

// Up and Down move one line, PgUp and PgDn one page, Home and End to either end; Esc, and
// the end of the input, leave. Other keys change nothing.
PagerAnswer PagerKey(Pager& pager, int key);

// Row 25: the file's name at the left, the lines shown ("Lines 25-48 of 120", or "Empty
// file"), and "PgUp PgDn Esc" at the right, padded to exactly 80 characters. A name too
// long to leave room for the rest keeps its first characters.
Text80 StatusLine(std::string_view name, const Pager& pager);
