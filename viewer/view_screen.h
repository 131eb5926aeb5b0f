// The viewer on the screen model: the page on the rows above the status row (light grey
// on black, date headers white on blue, the match in the screen's reverse colours), the
// status row (black on light grey) on the last row the terminal shows, so that it is seen
// on 80x24 as on 80x25; and the key loop around them, which does the pager's work between
// keys.
#pragma once

#include "viewer/pager.h"

constexpr unsigned TextAttribute = 0x07;
constexpr unsigned HeaderAttribute = 0x1F;
constexpr unsigned ReverseAttribute = 0x70;

// Stores the page (or the keys, in help), the status row and blanks below it into the
// screen model.
void DrawView(const Pager& pager);

// Shows Viewed() from its end and follows the keys until q, Esc or the end of the input;
// then clears the screen and ends the program with exit code 0.
[[noreturn]] void RunViewer();
