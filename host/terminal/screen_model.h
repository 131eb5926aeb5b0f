// SPDX-License-Identifier: MIT
// A screen model: columns by rows cells of character (code page 437) and attribute, with the
// console's cursor and current colours. The one screen of this process is 80 by 25, as the
// DOS programs know it (the viewer fits it to its terminal instead): the console operations
// and the screen writer both act on it, and the terminal shows it. A model of another size (1 to MaxModelSide each way) is for a program
// that lays out its own screen; the renderer and plain rows show a model of any size.
// Column 1 is at the left, row 1 at the top.
// The operations below are the console's writing rules on the model alone: wrap after the
// last column, a line end on the last row scrolls the screen up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCells = ScreenColumns * ScreenRows;
constexpr int MaxModelSide = 1000;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// A model's worth of cells (or of what is known of them), numbered row by row from 0.
template <typename T>
class CellPlane {
 public:
  CellPlane() = default;
  explicit CellPlane(int count, T fill = T{}) { Assign(count, fill); }
  void Assign(int count, T fill) { cells_.assign(static_cast<std::size_t>(count < 0 ? 0 : count), fill); }
  int Size() const { return static_cast<int>(cells_.size()); }
  T& operator[](int i) { return cells_[static_cast<std::size_t>(i)]; }
  const T& operator[](int i) const { return cells_[static_cast<std::size_t>(i)]; }
  auto begin() { return cells_.begin(); }
  auto end() { return cells_.end(); }
  auto begin() const { return cells_.begin(); }
  auto end() const { return cells_.end(); }
  bool operator==(const CellPlane&) const = default;

 private:
  std::vector<T> cells_;
};

struct ScreenModel {
  // A model of `columns` by `rows`, each kept within 1 to MaxModelSide; all blank.
  explicit ScreenModel(int columnCount = ScreenColumns, int rowCount = ScreenRows);
  int columns;
  int rows;
  CellPlane<Cell> cells;       // columns * rows of them
  int cursorColumn = 1;        // 1 to columns
  int cursorRow = 1;           // 1 to rows
  // The current colours. At start they are those of the cell under the cursor, blink
  // cleared: on the fresh screen, light grey on black.
  std::uint8_t textColour = 7;  // foreground 0 to 15, plus 16 for blinking
  std::uint8_t background = 0;  // 0 to 7
  bool cursorVisible = true;
};

// The screen of this process: 80 by 25 unless the console fits it to the terminal.
ScreenModel& Screen();
// Whether Screen() has made the model yet: one not made is made blank in the fresh colours,
// cursor at 1, 1, as clearing would leave it.
bool ScreenMade();

// The cell number of (column, row) in `screen`: (row - 1) * its columns + (column - 1).
inline int ModelIndex(const ScreenModel& screen, int column, int row) { return (row - 1) * screen.columns + (column - 1); }
// The cell number of (column, row) on the screen of this process, at its width (80 for the
// DOS programs).
inline int CellIndex(int column, int row) { return ModelIndex(Screen(), column, row); }

// The attribute byte of the current colours: background in bits 4 to 6, the foreground in
// bits 0 to 3 and blinking in bit 7.
std::uint8_t CurrentAttribute(const ScreenModel& screen);

// Every cell blank in the current colours; cursor to 1, 1.
void ClearModel(ScreenModel& screen);
// The model takes a new size (each side kept within 1 to MaxModelSide), every cell blank in
// the current colours; the cursor stays where it was as far as the new size allows.
void ResizeModel(ScreenModel& screen, int columns, int rows);
// Every row but the first moves up one row; the last becomes blanks in the current colours.
void ScrollModelUp(ScreenModel& screen);
// Stores the character at the cursor in the current colours and moves on: after the last
// column to column 1 of the next row, scrolling when that was the last row.
void PutModelCharacter(ScreenModel& screen, std::uint8_t character);
// Column 1 of the next row, scrolling on the last row.
void ModelLineEnd(ScreenModel& screen);
// One cell back (to the last column of the row above from column 1; nothing at 1, 1).
void ModelStepBack(ScreenModel& screen);
// The last row holding a character other than a blank or a background other than black,
// or 0 when the screen is all blank.
int LastNonBlankRow(const ScreenModel& screen);
