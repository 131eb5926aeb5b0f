#include "host/terminal/screen_model.h"

ScreenModel& Screen() {
  static ScreenModel screen;
  return screen;
}

std::uint8_t CurrentAttribute(const ScreenModel& screen) {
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

void ScrollModelUp(ScreenModel& screen) {
  for (int i = 0; i < ScreenCells - ScreenColumns; ++i) screen.cells[i] = screen.cells[i + ScreenColumns];
  const Cell blank{' ', CurrentAttribute(screen)};
  for (int i = ScreenCells - ScreenColumns; i < ScreenCells; ++i) screen.cells[i] = blank;
}

void ModelLineEnd(ScreenModel& screen) {
  screen.cursorColumn = 1;
  if (screen.cursorRow < ScreenRows) {
    ++screen.cursorRow;
  } else {
    ScrollModelUp(screen);
  }
}

void PutModelCharacter(ScreenModel& screen, std::uint8_t character) {
  screen.cells[CellIndex(screen.cursorColumn, screen.cursorRow)] = Cell{character, CurrentAttribute(screen)};
  if (screen.cursorColumn < ScreenColumns) {
    ++screen.cursorColumn;
  } else {
    ModelLineEnd(screen);
  }
}

void ModelStepBack(ScreenModel& screen) {
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > 1) {
    screen.cursorColumn = ScreenColumns;
    --screen.cursorRow;
  }
}

int LastNonBlankRow(const ScreenModel& screen) {
  for (int row = ScreenRows; row >= 1; --row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& cell = screen.cells[CellIndex(column, row)];
      if ((cell.character != ' ' && cell.character != 0) || (cell.attribute & 0x70u) != 0) return row;
    }
  }
  return 0;
}
