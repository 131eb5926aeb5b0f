// SPDX-License-Identifier: MIT
// The viewer on the screen model: the page on the rows above the status row (light grey
// on black, date headers white on blue, the match in the screen's reverse colours, line
// numbers when asked for), or the help made from view_keys's table; the status row
// (view_status, black on light grey) below them; and the key
// loop around them, which does the pager's work between keys. The view takes the pager's
// rows and columns, as far as the screen model reaches; the key loop gives the model and
// the pager the terminal's size, again whenever it changes.
#pragma once

#include <cstdint>

#include "viewer/pager.h"
#include "viewer/view_status.h"

constexpr unsigned TextAttribute = 0x07;
constexpr unsigned HeaderAttribute = 0x1F;
constexpr unsigned ReverseAttribute = 0x70;

// Stores the page (or the keys, in help), the status row and blanks below it into the
// screen model.
void DrawView(const Pager& pager);

// How the view begins: the command line's options.
struct ViewStart {
  bool numbers = false;
  bool chop = false;
  std::int64_t line = -1;  // the line to show first (0: the first; -1: the last page)
  Text126 pattern;         // a text to search for from the top first (empty: none)
  bool smartCase = false;  // -i: less's rule (under both names)
  bool blindCase = false;  // -I: searches never mind case
  Text40 day;              // +:d DATE: that day's header first (empty: none)
};

// Shows Viewed() on the whole terminal (its alternate screen, where it has one) and follows
// the keys until q, Esc or the end of the input; then gives the terminal back (VIEW.EXE
// clearing its screen first) and ends the program with `exitCode`.
[[noreturn]] void RunViewer(const ViewStart& start, int exitCode = 0);
