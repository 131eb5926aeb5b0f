// SPDX-License-Identifier: MIT
#include "host/terminal/screen_model.h"

#include <algorithm>

// Keeps a text screen as one flat array of cells, row by row, with a cursor that the writing
// functions move. A character written in the last column runs on into the line end, which scrolls
// when on the last row. Blanks take the colours current at that moment, so colours must be set
// before clearing, resizing or scrolling.
ScreenModel::ScreenModel(int columnCount, int rowCount)
    : columns(std::clamp(columnCount, 1, MaxModelSide)), rows(std::clamp(rowCount, 1, MaxModelSide)), cells(columns * rows) {}

namespace {
bool screenMade = false;  // Screen() has made the model
}  // namespace

ScreenModel& Screen() {
  static ScreenModel screen;
  screenMade = true;
  return screen;
}

bool ScreenMade() { return screenMade; }

std::uint8_t CurrentAttribute(const ScreenModel& screen) {
  // Text colour 30 (14 plus 16) on background 1 gives 0x10 | 0x0E = 0x1E, then 0x9E with the blink
  // bit.
  auto attribute = static_cast<unsigned>((screen.background & 0x07u) << 4) | (screen.textColour & 0x0Fu);
  if ((screen.textColour & 0x10u) != 0) attribute |= 0x80u;
  return static_cast<std::uint8_t>(attribute);
}

void ClearModel(ScreenModel& screen) {
  const Cell blank{' ', CurrentAttribute(screen)};
  for (Cell& cell : screen.cells) cell = blank;
  screen.cursorColumn = 1;
  screen.cursorRow = 1;
}

void ResizeModel(ScreenModel& screen, int columns, int rows) {
  screen.columns = std::clamp(columns, 1, MaxModelSide);
  screen.rows = std::clamp(rows, 1, MaxModelSide);
  // Counts from the clamped sides just stored, so the array matches what ModelIndex can reach.
  screen.cells.Assign(screen.columns * screen.rows, Cell{' ', CurrentAttribute(screen)});
  screen.cursorColumn = std::min(screen.cursorColumn, screen.columns);
  screen.cursorRow = std::min(screen.cursorRow, screen.rows);
}

void ScrollModelUp(ScreenModel& screen) {
  const int count = screen.cells.Size();
  // Going upwards reads each cell before it is overwritten; a one-row model skips this and is only
  // blanked.
  for (int i = 0; i < count - screen.columns; ++i) screen.cells[i] = screen.cells[i + screen.columns];
  const Cell blank{' ', CurrentAttribute(screen)};
  for (int i = count - screen.columns; i < count; ++i) screen.cells[i] = blank;
}

void ModelLineEnd(ScreenModel& screen) {
  screen.cursorColumn = 1;
  if (screen.cursorRow < screen.rows) {
    ++screen.cursorRow;
  } else {
    ScrollModelUp(screen);
  }
}

void PutModelCharacter(ScreenModel& screen, std::uint8_t character) {
  // The index is not checked, so the cursor must already lie within the model.
  screen.cells[ModelIndex(screen, screen.cursorColumn, screen.cursorRow)] = Cell{character, CurrentAttribute(screen)};
  if (screen.cursorColumn < screen.columns) {
    ++screen.cursorColumn;
  } else {
    ModelLineEnd(screen);
  }
}

void ModelStepBack(ScreenModel& screen) {
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > 1) {
    screen.cursorColumn = screen.columns;
    --screen.cursorRow;
  }
}

int LastNonBlankRow(const ScreenModel& screen) {
  for (int row = screen.rows; row >= 1; --row) {
    for (int column = 1; column <= screen.columns; ++column) {
      const Cell& cell = screen.cells[ModelIndex(screen, column, row)];
      // Blinking alone does not count: a space with attribute 0x87 is blank, one with 0x17 is not.
      if ((cell.character != ' ' && cell.character != 0) || (cell.attribute & 0x70u) != 0) return row;
    }
  }
  return 0;
}
