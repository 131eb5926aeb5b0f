// SPDX-License-Identifier: MIT
#include "host/terminal/plain_rows.h"

#include <algorithm>

#include "host/terminal/glyphs.h"

namespace {

// A cell holding 0 counts as a blank, so one replacing the other never makes a row look changed.
std::uint8_t PlainOf(std::uint8_t c) { return c == 0 ? static_cast<std::uint8_t>(' ') : c; }

// Only characters are compared, so a change of colour alone never prints a row again.
bool RowTold(const ScreenModel& screen, const PlainFront& front, int row) {
  for (int column = 1; column <= screen.columns; ++column) {
    const int at = ModelIndex(screen, column, row);
    if (PlainOf(screen.cells[at].character) != front.shown[at]) return false;
  }
  return true;
}

void TellRow(const ScreenModel& screen, PlainFront& front, int row) {
  for (int column = 1; column <= screen.columns; ++column) {
    const int at = ModelIndex(screen, column, row);
    front.shown[at] = PlainOf(screen.cells[at].character);
  }
}

// The row's length without its trailing blanks.
int RowLength(const ScreenModel& screen, int row) {
  int length = screen.columns;
  while (length > 0 && PlainOf(screen.cells[ModelIndex(screen, length, row)].character) == ' ') --length;
  return length;
}

void PrintCells(const ScreenModel& screen, int row, int count, bool utf8, TerminalOutput& out) {
  for (int column = 1; column <= count; ++column) {
    out.Append(PlainCharacter(screen.cells[ModelIndex(screen, column, row)].character, utf8));
  }
}

}  // namespace

void RenderPlainRows(const ScreenModel& screen, PlainFront& front, bool utf8, bool waitsForKey, TerminalOutput& out) {
  if (!front.valid || front.shown.Size() != screen.cells.Size()) {
    // Starting from blanks makes empty rows count as told already; lineStart is kept, because this
    // reset does not move the terminal's cursor.
    front.shown.Assign(screen.cells.Size(), ' ');
    front.valid = true;
    front.cursorColumn = 0;
    front.cursorRow = 0;
  }
  const int cursorRow = waitsForKey && screen.cursorVisible ? std::clamp(screen.cursorRow, 1, screen.rows) : 0;
  const auto freshLine = [&] {
    if (!front.lineStart) out.Append("\r\n");
    front.lineStart = true;
  };
  bool printed = false;
  for (int row = 1; row <= screen.rows; ++row) {
    if (row == cursorRow || RowTold(screen, front, row)) continue;
    // Recorded before the length test, so that a row gone blank is settled without being printed.
    TellRow(screen, front, row);
    const int length = RowLength(screen, row);
    if (length == 0) continue;
    freshLine();
    PrintCells(screen, row, length, utf8, out);
    out.Append("\r\n");
    printed = true;
  }
  if (cursorRow == 0) return;
  const int column = std::clamp(screen.cursorColumn, 1, screen.columns);
  // Rows just printed would stand below the old cursor row, so an unchanged one is skipped only
  // when nothing was printed.
  if (!printed && RowTold(screen, front, cursorRow) && front.cursorColumn == column && front.cursorRow == cursorRow) {
    return;
  }
  TellRow(screen, front, cursorRow);
  front.cursorColumn = column;
  front.cursorRow = cursorRow;
  // Blanks before the cursor count: with 5 characters and the cursor in column 7, length is 6.
  const int length = std::max(RowLength(screen, cursorRow), column - 1);
  if (length == 0 && front.lineStart) return;
  freshLine();
  PrintCells(screen, cursorRow, length, utf8, out);
  // With 5 characters and the cursor in column 3, all 5 go out, then a carriage return and the
  // first 2 again.
  if (length > column - 1) {
    out.Append('\r');
    PrintCells(screen, cursorRow, column - 1, utf8, out);
  }
  // Length 0 gets here only after freshLine has ended an open line.
  front.lineStart = length == 0;
}

void PlainEchoTold(const ScreenModel& screen, PlainFront& front, bool lineEnd) {
  const int row = std::clamp(screen.cursorRow, 1, screen.rows);
  // Nothing told yet of a model of this size: the next rendering tells it all.
  if (front.shown.Size() != screen.cells.Size()) front.valid = false;
  // This only gives the plane its size, so that TellRow stays within it; valid remains false.
  if (!front.valid) front.shown.Assign(screen.cells.Size(), ' ');
  // A line end or a wrap has already moved the cursor off the row typed on, so its neighbours are
  // told too.
  for (int r = std::max(row - 1, 1); r <= std::min(row + 1, screen.rows); ++r) TellRow(screen, front, r);
  front.cursorColumn = screen.cursorColumn;
  front.cursorRow = row;
  front.lineStart = lineEnd;
}

void AppendPlainHandBack(const PlainFront& front, TerminalOutput& out) {
  if (!front.lineStart) out.Append("\r\n");
}

