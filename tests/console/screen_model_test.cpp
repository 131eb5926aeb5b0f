// SPDX-License-Identifier: MIT
// The screen model's own rules: attributes of the current colours, stepping back, the last
// row that shows something, and a model of another size than 80x25.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/terminal/screen_model.h"

namespace {

TEST(ScreenModel, CellNumbers) {
  EXPECT_EQ(CellIndex(1, 1), 0);
  EXPECT_EQ(CellIndex(80, 1), 79);
  EXPECT_EQ(CellIndex(1, 2), 80);
  EXPECT_EQ(CellIndex(80, 25), 1999);
}

TEST(ScreenModel, StepBackCrossesRowsButNotTheTopLeft) {
  auto screen = std::make_unique<ScreenModel>();
  const struct {
    int column, row, toColumn, toRow;
  } cases[] = {{5, 3, 4, 3}, {1, 3, 80, 2}, {1, 1, 1, 1}, {80, 25, 79, 25}};
  for (const auto& c : cases) {
    screen->cursorColumn = c.column;
    screen->cursorRow = c.row;
    ModelStepBack(*screen);
    EXPECT_EQ(screen->cursorColumn, c.toColumn);
    EXPECT_EQ(screen->cursorRow, c.toRow);
  }
}

TEST(ScreenModel, AttributeOfTheCurrentColours) {
  auto screen = std::make_unique<ScreenModel>();
  EXPECT_EQ(CurrentAttribute(*screen), 0x07);
  screen->textColour = 14 + 16;
  screen->background = 1;
  EXPECT_EQ(CurrentAttribute(*screen), 0x9E);
}

TEST(ScreenModel, LastNonBlankRow) {
  auto screen = std::make_unique<ScreenModel>();
  EXPECT_EQ(LastNonBlankRow(*screen), 0);
  screen->cells[CellIndex(80, 7)].character = '.';
  EXPECT_EQ(LastNonBlankRow(*screen), 7);
  screen->cells[CellIndex(1, 12)].attribute = 0x10;  // a blue blank shows
  EXPECT_EQ(LastNonBlankRow(*screen), 12);
  screen->cells[CellIndex(1, 20)] = Cell{0, 0x0F};  // a NUL in black does not
  EXPECT_EQ(LastNonBlankRow(*screen), 12);
}

TEST(ScreenModel, ItsSizeIsKeptWithinOneToTheMostEachWay) {
  const struct {
    int columns, rows, wantColumns, wantRows;
  } cases[] = {{80, 25, 80, 25}, {132, 43, 132, 43}, {1, 1, 1, 1}, {0, -5, 1, 1}, {5000, 3, MaxModelSide, 3}};
  for (const auto& c : cases) {
    const ScreenModel screen(c.columns, c.rows);
    EXPECT_EQ(screen.columns, c.wantColumns) << c.columns;
    EXPECT_EQ(screen.rows, c.wantRows) << c.rows;
    EXPECT_EQ(screen.cells.Size(), c.wantColumns * c.wantRows);
  }
  const ScreenModel standard;
  EXPECT_EQ(standard.columns, ScreenColumns);
  EXPECT_EQ(standard.rows, ScreenRows);
}

// A 7x3 model wraps after its seventh column and scrolls on its third row; a step back from
// column 1 goes to column 7 of the row above; the last row that shows something is counted
// in its own rows.
TEST(ScreenModel, AnotherSizeWrapsScrollsAndStepsBackAtItsOwnEdges) {
  ScreenModel screen(7, 3);
  const auto row = [&screen](int r) {
    std::string text;
    for (int column = 1; column <= screen.columns; ++column) {
      text += static_cast<char>(screen.cells[ModelIndex(screen, column, r)].character);
    }
    return text;
  };
  for (char c : std::string("abcdefghij")) PutModelCharacter(screen, static_cast<std::uint8_t>(c));
  EXPECT_EQ(row(1), "abcdefg");
  EXPECT_EQ(row(2), "hij    ");
  EXPECT_EQ(screen.cursorColumn, 4);
  EXPECT_EQ(screen.cursorRow, 2);
  EXPECT_EQ(LastNonBlankRow(screen), 2);
  ModelLineEnd(screen);
  ModelLineEnd(screen);  // on the last row: scrolls
  EXPECT_EQ(row(1), "hij    ");
  EXPECT_EQ(row(3), "       ");
  EXPECT_EQ(screen.cursorRow, 3);
  screen.cursorColumn = 1;
  ModelStepBack(screen);
  EXPECT_EQ(screen.cursorColumn, 7);
  EXPECT_EQ(screen.cursorRow, 2);
  ClearModel(screen);
  EXPECT_EQ(LastNonBlankRow(screen), 0);
}

}  // namespace
