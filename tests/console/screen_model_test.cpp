// The screen model's own rules: attributes of the current colours, stepping back, the last
// row that shows something.
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
