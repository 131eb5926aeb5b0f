// The one screen: 80 by 25 cells of character (code page 437) and attribute, with the
// console's cursor and current colours. The console operations and the screen writer both
// act on it; the terminal shows it. Column 1 is at the left, row 1 at the top.
#pragma once

#include <cstdint>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCells = ScreenColumns * ScreenRows;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

struct ScreenModel {
  Cell cells[ScreenCells];
  int cursorColumn = 1;        // 1 to 80
  int cursorRow = 1;           // 1 to 25
  std::uint8_t textColour = 7;  // foreground 0 to 15, plus 16 for blinking
  std::uint8_t background = 0;  // 0 to 7
  bool cursorVisible = true;
};

// The screen of this process.
ScreenModel& Screen();

// The cell number of (column, row): (row - 1) * 80 + (column - 1).
constexpr int CellIndex(int column, int row) { return (row - 1) * ScreenColumns + (column - 1); }
