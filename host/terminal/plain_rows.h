// SPDX-License-Identifier: MIT
// Plain rows: the screen model told as plain text, for a terminal that cannot place its
// cursor.
#pragma once

#include <cstdint>

#include "host/terminal/output_buffer.h"
#include "host/terminal/screen_model.h"

// What a terminal without cursor addressing has been told: the characters of each row as
// last printed or echoed, and the model cell its cursor stands at (0: unknown).
struct PlainFront {
  CellPlane<std::uint8_t> shown;  // numbered like the model's cells
  bool valid = false;       // false: nothing told yet (or all to be told again)
  int cursorColumn = 0;
  int cursorRow = 0;
  bool lineStart = true;    // the terminal's cursor is at the start of an empty line
};

// Prints the rows of the model whose characters changed since they were last told, each on
// a line of its own with its trailing blanks dropped; a row that became blank is not
// printed. When the program waits for a key, the row of a visible cursor comes last,
// printed whole and then again up to the cursor (after a carriage return) so that typing
// goes on where the model has the cursor. No escape codes: only printable text, carriage
// returns and line ends.
void RenderPlainRows(const ScreenModel& screen, PlainFront& front, bool utf8, bool waitsForKey, TerminalOutput& out);
// The console echoed a typed key on the cursor's row (and, after a line end, moved down):
// those rows are told, the cursor stands where the model has it.
void PlainEchoTold(const ScreenModel& screen, PlainFront& front, bool lineEnd);
// Hands the terminal back after plain text: a line end unless the cursor stands at the
// start of an empty line.
void AppendPlainHandBack(const PlainFront& front, TerminalOutput& out);
