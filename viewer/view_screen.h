// The viewer on the screen model: the page of the file on rows 1 to 24 (light grey on black)
// and the status line on row 25 (black on light grey), and the key loop around them.
#pragma once

#include "viewer/pager.h"
#include "viewer/view_file.h"

// Stores the page that `pager` selects and the status line into the screen model.
void DrawView(const ViewedFile& file, const Pager& pager);

// Shows Viewed() and follows the keys until Esc or the end of the input; then clears the
// screen and ends the program with exit code 0.
[[noreturn]] void RunViewer();
