// The one screen: 80 by 25 cells of character (code page 437) and attribute, with the
// console's cursor and current colours. The console operations and the screen writer both
// act on it; the terminal shows it. Column 1 is at the left, row 1 at the top.
// The operations below are the console's writing rules on the model alone: wrap after
// column 80, a line end on row 25 scrolls the screen up.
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
  // The current colours. At start they are those of the cell under the cursor, blink
  // cleared: on the fresh screen, light grey on black.
  std::uint8_t textColour = 7;  // foreground 0 to 15, plus 16 for blinking
  std::uint8_t background = 0;  // 0 to 7
  bool cursorVisible = true;
};

// The screen of this process.
ScreenModel& Screen();

// The cell number of (column, row): (row - 1) * 80 + (column - 1).
constexpr int CellIndex(int column, int row) { return (row - 1) * ScreenColumns + (column - 1); }

// The attribute byte of the current colours: background in bits 4 to 6, the foreground in
// bits 0 to 3 and blinking in bit 7.
std::uint8_t CurrentAttribute(const ScreenModel& screen);

// Every cell blank in the current colours; cursor to 1, 1.
void ClearModel(ScreenModel& screen);
// Rows 2 to 25 move up one row; row 25 becomes blanks in the current colours.
void ScrollModelUp(ScreenModel& screen);
// Stores the character at the cursor in the current colours and moves on: after column 80
// to column 1 of the next row, scrolling when that was row 25.
void PutModelCharacter(ScreenModel& screen, std::uint8_t character);
// Column 1 of the next row, scrolling on row 25.
void ModelLineEnd(ScreenModel& screen);
// One cell back (to column 80 of the row above from column 1; nothing at 1, 1).
void ModelStepBack(ScreenModel& screen);
// The last row holding a character other than a blank or a background other than black,
// or 0 when the screen is all blank.
int LastNonBlankRow(const ScreenModel& screen);
