// SPDX-License-Identifier: MIT
// The screen writer against the screen model: attributes, counts, wrapping and dropping at
// the model's edges, the frame styles, blanked areas, and the console state left alone.
#include "screen/screen_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/terminal/screen_model.h"

namespace {

// A cell no writer call produces, so an untouched cell is easy to tell.
constexpr Cell Untouched{0xFA, 0x5A};

// Every test runs against the one shared screen state that Screen() returns, so nothing carries
// over only because SetUp overwrites all of the cells and console fields checked here.
// ScreenWriter() holds separate state that SetUp does not touch, so a test that changes it must
// put it back itself.
class ScreenWriterTest : public ::testing::Test {
 protected:
  // Also called directly inside the table-driven loops, so that each case starts from untouched
  // cells and CountChanged sees that case alone.
  void SetUp() override {
    for (Cell& cell : Screen().cells) cell = Untouched;
    Screen().cursorColumn = 33;
    Screen().cursorRow = 12;
    Screen().textColour = 14;
    Screen().background = 3;
    Screen().cursorVisible = true;
  }
  static const Cell& At(int column, int row) { return Screen().cells[CellIndex(column, row)]; }
  // Compares final contents and does not count stores: a cell written twice counts once, and a
  // store of exactly the Untouched pair would go unseen.
  static int CountChanged() {
    int changed = 0;
    for (const Cell& cell : Screen().cells) changed += cell == Untouched ? 0 : 1;
    return changed;
  }
  // The literals repeat those in SetUp, so change both together. A writer that moved the cursor or
  // switched the current colours would fail here even when its cells are right.
  static void ExpectConsoleStateKept() {
    EXPECT_EQ(Screen().cursorColumn, 33);
    EXPECT_EQ(Screen().cursorRow, 12);
    EXPECT_EQ(Screen().textColour, 14);
    EXPECT_EQ(Screen().background, 3);
    EXPECT_TRUE(Screen().cursorVisible);
  }
};

struct AttrCase {
  unsigned foreground, background;
  int attribute;
};

// The attribute is the foreground ORed with the background times 16, cut to 8 bits. For example 7
// on 8 gives 7 + 128 = 135, 132 on 1 gives 0x84 | 0x10 = 148, and a background of 16 shifts out
// completely.
TEST_F(ScreenWriterTest, MakeAttrPacksColoursIntoOneByte) {
  const AttrCase cases[] = {
      {15, 1, 0x1F}, {2, 1, 18}, {4, 1, 20}, {7, 8, 135},  // a background of 8 blinks
      {132, 1, 148},                                       // a foreground's upper bits OR in
      {0, 0, 0},     {15, 15, 255}, {0, 16, 0},            // kept to 8 bits
  };
  for (const AttrCase& c : cases) {
    EXPECT_EQ(MakeAttr(c.foreground, c.background), c.attribute)
        << "foreground " << c.foreground << ", background " << c.background;
  }
}

struct ReplicateCase {
  int count;
  std::size_t length;
};

// The limit does not clamp: 80 gives 80 characters, but 81 gives a single one. The count is passed
// as one byte, so 255 is the largest possible case.
TEST_F(ScreenWriterTest, ReplicateGivesOneCopyAboveEighty) {
  const ReplicateCase cases[] = {{0, 0}, {1, 1}, {2, 2}, {79, 79}, {80, 80}, {81, 1}, {200, 1}, {255, 1}};
  for (const ReplicateCase& c : cases) {
    const Text80 text = Replicate(static_cast<std::uint8_t>(c.count), '#');
    EXPECT_EQ(text.Length(), c.length) << "count " << c.count;
    // An empty text also yields npos, so for count 0 only the length check above proves anything.
    EXPECT_EQ(text.View().find_first_not_of('#'), std::string_view::npos) << "count " << c.count;
  }
}

// Columns 75 to 80 take the first six characters, and the remaining four land in columns 1 to 4 of
// row 2. The untouched cells on either side and the count of 10 rule out stray stores.
TEST_F(ScreenWriterTest, WriteAtWrapsPastColumnEightyIntoTheNextRow) {
  WriteAt(75, 1, 15, 1, "ABCDEFGHIJ");
  const std::string expected = "ABCDEFGHIJ";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(75 + i, 1), (Cell{std::uint8_t(expected[std::size_t(i)]), 0x1F}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At(1 + i, 2), (Cell{std::uint8_t(expected[std::size_t(6 + i)]), 0x1F}));
  EXPECT_EQ(At(5, 2), Untouched);
  EXPECT_EQ(At(74, 1), Untouched);
  EXPECT_EQ(CountChanged(), 10);
}

// The text has 90 characters. Without the cut the ten 'b's would wrap into row 4, which is why its
// first cell is checked.
TEST_F(ScreenWriterTest, WriteAtWritesOnlyTheFirstEightyCharacters) {
  std::string text(80, 'a');
  text += std::string(10, 'b');
  WriteAt(1, 3, 2, 1, text);
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(At(column, 3), (Cell{'a', 18})) << column;
  EXPECT_EQ(At(1, 4), Untouched);
  EXPECT_EQ(CountChanged(), 80);
}

TEST_F(ScreenWriterTest, WriteCellsStoresEveryByteAsItIs) {
  const char bytes[] = {'\0', '\x01', '\x7F', '\xB0', '\xFF'};
  // The view needs its explicit length: built from a plain pointer it would end at the leading
  // zero byte and hold nothing.
  WriteCells(10, 7, 0x9C, std::string_view(bytes, sizeof bytes));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(At(10 + i, 7), (Cell{std::uint8_t(bytes[i]), 0x9C})) << i;
  }
  EXPECT_EQ(CountChanged(), 5);
}

struct CentredCase {
  std::size_t length;
  int firstColumn;
};

// The halving is in whole numbers, so lengths 2 and 3 both start at 40 - 1 = 39, and length 79
// starts at 40 - 39 = 1.
TEST_F(ScreenWriterTest, WriteCentredStartsAtFortyMinusHalfTheLength) {
  const CentredCase cases[] = {{74, 3}, {79, 1}, {1, 40}, {2, 39}, {3, 39}, {39, 21}, {56, 12}};
  for (const CentredCase& c : cases) {
    SetUp();
    WriteCentred(8, 15, 1, std::string(c.length, 'x'));
    EXPECT_EQ(At(c.firstColumn - 1, 8), Untouched) << "length " << c.length;
    EXPECT_EQ(At(c.firstColumn, 8), (Cell{'x', 0x1F})) << "length " << c.length;
    EXPECT_EQ(CountChanged(), static_cast<int>(c.length)) << "length " << c.length;
  }
}

TEST_F(ScreenWriterTest, WriteCentredOfAnEmptyTextWritesNothing) {
  WriteCentred(8, 15, 1, "");
  EXPECT_EQ(CountChanged(), 0);
}

TEST_F(ScreenWriterTest, EightyCharactersCentredOnRowOneDropOnlyTheCellBeforeTheFirst) {
  // Eighty characters start at 40 - 40 = 0. The 'Z' falls before the first cell, the 78 'm's fill
  // columns 1 to 78 and the 'E' lands in column 79.
  std::string text = "Z" + std::string(78, 'm') + "E";
  WriteCentred(1, 4, 1, text);  // column 0 of row 1: one cell before the model
  EXPECT_EQ(At(1, 1), (Cell{'m', 20}));
  EXPECT_EQ(At(79, 1), (Cell{'E', 20}));
  EXPECT_EQ(At(80, 1), Untouched);
  EXPECT_EQ(CountChanged(), 79);
  ExpectConsoleStateKept();
}

// Column 0 of a row is the cell just before its column 1, which from row 2 on is column 80 of the
// row above. The same text length therefore loses nothing here, unlike on row 1.
TEST_F(ScreenWriterTest, EightyCharactersCentredOnRowTwoStartAtTheEndOfRowOne) {
  WriteCentred(2, 4, 1, "Z" + std::string(79, 'm'));
  EXPECT_EQ(At(80, 1), (Cell{'Z', 20}));
  EXPECT_EQ(At(79, 2), (Cell{'m', 20}));
  EXPECT_EQ(At(80, 2), Untouched);
}

// Only six of the ten characters fit in columns 75 to 80 of row 25. There is no row to wrap into,
// so the last four are dropped.
TEST_F(ScreenWriterTest, ATextRunningPastTheLastCellWritesNothingBeyondTheModel) {
  WriteAt(75, 25, 15, 1, "0123456789");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(75 + i, 25), (Cell{std::uint8_t('0' + i), 0x1F}));
  EXPECT_EQ(CountChanged(), 6);
  ExpectConsoleStateKept();  // the fields stored behind the cells are intact
}

TEST_F(ScreenWriterTest, StoresFarOutsideTheModelAreDropped) {
  WriteAt(1, 26, 15, 1, "lost");
  WriteAt(1, 0, 15, 1, "lost");
  WriteAt(200, 25, 15, 1, "lost");
  // The first of the 50 cells is the model's last one and is really written. ClearArea below
  // covers it again, so it does not add to the 160 counted at the end.
  WriteAttribute(80, 25, 0x1F, 50);
  WriteCharacters(1, 30, "lost");
  ClearArea(1, 24, 80, 40, 7, 0);  // only rows 24 and 25 exist
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(At(column, row), Untouched) << column << "," << row;
  }
  // Two rows of 80 cells.
  EXPECT_EQ(CountChanged(), 160);
  ExpectConsoleStateKept();
}

// Checks all 2000 cells, so a store outside the panel is caught as well as a wrong one inside.
// ASSERT stops at the first mismatch and spares the log thousands of lines.
TEST_F(ScreenWriterTest, DrawPanelFramesInASingleLineAndBlanksTheInside) {
  DrawPanel(3, 5, 75, 18, 15, 1, 1);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = column >= 3 && column <= 75 && row >= 5 && row <= 18;
      if (!inside) {
        ASSERT_EQ(At(column, row), Untouched) << column << "," << row;
        continue;
      }
      const bool edgeRow = row == 5 || row == 18;
      const bool edgeColumn = column == 3 || column == 75;
      std::uint8_t expected = ' ';
      // Corners must be tested first, because a corner cell lies on both an edge row and an edge
      // column.
      if (edgeRow && edgeColumn) {
        expected = row == 5 ? (column == 3 ? 218 : 191) : (column == 3 ? 192 : 217);
      } else if (edgeRow) {
        expected = 196;
      } else if (edgeColumn) {
        expected = 179;
      }
      ASSERT_EQ(At(column, row), (Cell{expected, 31})) << column << "," << row;
    }
  }
  ExpectConsoleStateKept();
}

struct StyleCase {
  std::uint16_t style;
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// Styles 0 to 4 have their own character sets. For any other tested value the low byte of the
// style is itself the character for the whole frame: 65 draws 'A', 257 draws 1 and 0xFFFF draws
// 255.
TEST_F(ScreenWriterTest, DrawBoxTakesItsCharactersFromTheStyle) {
  const StyleCase cases[] = {
      {0, 32, 32, 32, 32, 32, 32},
      {1, 218, 191, 192, 217, 196, 179},
      {2, 201, 187, 200, 188, 205, 186},
      {3, 214, 183, 211, 189, 196, 186},
      {4, 213, 184, 212, 190, 205, 179},
      {5, 5, 5, 5, 5, 5, 5},
      {65, 'A', 'A', 'A', 'A', 'A', 'A'},
      {256, 0, 0, 0, 0, 0, 0},  // compared in 16 bits: not style 0
      {257, 1, 1, 1, 1, 1, 1},  // not style 1
      {0xFFFF, 255, 255, 255, 255, 255, 255},
  };
  for (const StyleCase& c : cases) {
    SetUp();
    DrawBox(10, 4, 20, 9, 4, 1, c.style);
    const std::uint8_t a = 20;
    const std::string style = "style " + std::to_string(c.style);
    EXPECT_EQ(At(10, 4), (Cell{c.topLeft, a})) << style;
    EXPECT_EQ(At(20, 4), (Cell{c.topRight, a})) << style;
    EXPECT_EQ(At(10, 9), (Cell{c.bottomLeft, a})) << style;
    EXPECT_EQ(At(20, 9), (Cell{c.bottomRight, a})) << style;
    for (int column = 11; column <= 19; ++column) {
      EXPECT_EQ(At(column, 4), (Cell{c.horizontal, a})) << style << " column " << column;
      EXPECT_EQ(At(column, 9), (Cell{c.horizontal, a})) << style << " column " << column;
    }
    for (int row = 5; row <= 8; ++row) {
      EXPECT_EQ(At(10, row), (Cell{c.vertical, a})) << style << " row " << row;
      EXPECT_EQ(At(20, row), (Cell{c.vertical, a})) << style << " row " << row;
      EXPECT_EQ(At(15, row), Untouched) << style << ": DrawBox leaves the inside alone";
    }
    // Two rows of 11 cells plus two sides of 4 cells between them, 30 in all. Style 0 counts the
    // same, since its blanks carry attribute 20 and so differ from Untouched.
    EXPECT_EQ(CountChanged(), 2 * 11 + 2 * 4) << style;
  }
}

// Erasing replaces the frame cells with blanks of attribute 7, while the panel's inside keeps its
// attribute 31 because DrawBox does not reach it.
TEST_F(ScreenWriterTest, StyleZeroErasesAFrameInTheGivenColours) {
  DrawPanel(3, 5, 75, 18, 15, 1, 1);
  DrawBox(3, 5, 75, 18, 7, 0, 0);
  EXPECT_EQ(At(3, 5), (Cell{' ', 7}));
  EXPECT_EQ(At(40, 18), (Cell{' ', 7}));
  EXPECT_EQ(At(75, 10), (Cell{' ', 7}));
  EXPECT_EQ(At(40, 10), (Cell{' ', 31}));
}

// Both horizontal edges fall on row 6 and the bottom one must win, so the corners are 200 and 188
// instead of 201 and 187. No side row exists, which leaves five cells.
TEST_F(ScreenWriterTest, ABoxWithBottomEqualToTopLeavesTheBottomCharacters) {
  DrawBox(10, 6, 14, 6, 15, 1, 2);
  EXPECT_EQ(At(10, 6), (Cell{200, 31}));
  for (int column = 11; column <= 13; ++column) EXPECT_EQ(At(column, 6), (Cell{205, 31}));
  EXPECT_EQ(At(14, 6), (Cell{188, 31}));
  EXPECT_EQ(CountChanged(), 5);
}

// Left 10 and right 11 are neighbouring columns, so the run between the corners is empty. A
// horizontal drawn there anyway would overwrite a corner or spill into column 12.
TEST_F(ScreenWriterTest, ABoxOneColumnWidePutsNoHorizontalBetweenTheCorners) {
  DrawBox(10, 6, 11, 8, 15, 1, 1);
  EXPECT_EQ(At(10, 6), (Cell{218, 31}));
  EXPECT_EQ(At(11, 6), (Cell{191, 31}));
  EXPECT_EQ(At(10, 7), (Cell{179, 31}));
  EXPECT_EQ(At(11, 7), (Cell{179, 31}));
  EXPECT_EQ(At(10, 8), (Cell{192, 31}));
  EXPECT_EQ(At(11, 8), (Cell{217, 31}));
  EXPECT_EQ(At(12, 6), Untouched);
  EXPECT_EQ(CountChanged(), 6);
}

// Taken literally, a right edge of 100 would make the area 100 cells wide and run 20 cells into
// row 2.
TEST_F(ScreenWriterTest, ClearAreaTakesARightEdgeAboveEightyAsEighty) {
  ClearArea(1, 1, 100, 1, 7, 0);
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(At(column, 1), (Cell{' ', 7})) << column;
  EXPECT_EQ(At(1, 2), Untouched);
  EXPECT_EQ(CountChanged(), 80);
}

struct AreaCase {
  int left, top, right, bottom;
  int cells;
};

// Both edges belong to the area: 4 to 74 is 71 columns and 6 to 17 is 12 rows. In the last case
// the right edge is first cut to 80, leaving 80 - 60 + 1 = 21 cells.
TEST_F(ScreenWriterTest, ClearAreaCoversWidthTimesHeight) {
  const AreaCase cases[] = {
      {4, 6, 74, 17, 71 * 12},
      {5, 5, 5, 5, 1},
      {10, 8, 20, 7, 0},  // top below bottom: no row
      {10, 8, 9, 9, 0},   // a width of 0
      {60, 3, 90, 3, 21},
  };
  for (const AreaCase& c : cases) {
    SetUp();
    ClearArea(c.left, c.top, c.right, c.bottom, 2, 1);
    EXPECT_EQ(CountChanged(), c.cells) << c.left << "," << c.top << " to " << c.right << "," << c.bottom;
  }
}

TEST_F(ScreenWriterTest, TheTwoPartialWritersKeepTheOtherHalfOfEachCell) {
  // The four characters cross the row end: 'w' and 'x' in columns 79 and 80 of row 3, 'y' and 'z'
  // in columns 1 and 2 of row 4. The attribute run of two below covers just the middle pair.
  WriteCharacters(79, 3, "wxyz");
  EXPECT_EQ(At(79, 3), (Cell{'w', Untouched.attribute}));
  EXPECT_EQ(At(2, 4), (Cell{'z', Untouched.attribute}));
  WriteAttribute(80, 3, 0x4E, 2);
  EXPECT_EQ(At(80, 3), (Cell{'x', 0x4E}));
  EXPECT_EQ(At(1, 4), (Cell{'y', 0x4E}));
  EXPECT_EQ(At(2, 4), (Cell{'z', Untouched.attribute}));
  // A count of 0 must store nothing, so the total stays at the four cells written before.
  WriteAttribute(5, 5, 0x11, 0);
  EXPECT_EQ(CountChanged(), 4);
  ExpectConsoleStateKept();
}

struct VideoCase {
  const char* value;  // nullptr: unset
  std::uint16_t segment;
};

TEST_F(ScreenWriterTest, InitScreenChoosesTheSegmentAndNeverWaitsForARetrace) {
  const VideoCase cases[] = {{nullptr, 0xB800}, {"MONO", 0xB000}, {"mono", 0xB000}, {"COLOR", 0xB800}, {"", 0xB800}};
  for (const VideoCase& c : cases) {
    if (c.value == nullptr) {
      unsetenv("JOTTA_VIDEO");
    } else {
      setenv("JOTTA_VIDEO", c.value, 1);
    }
    // Set to true before each call, so that finding it false afterwards proves InitScreen cleared
    // it.
    ScreenWriter().retraceWait = true;
    InitScreen();
    EXPECT_EQ(ScreenWriter().videoSegment, c.segment) << (c.value ? c.value : "unset");
    EXPECT_FALSE(ScreenWriter().retraceWait);
  }
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("JOTTA_VIDEO");
  EXPECT_EQ(CountChanged(), 0);
  ExpectConsoleStateKept();
}

TEST_F(ScreenWriterTest, TheRetraceBranchStoresTheSameCells) {
  ScreenWriter().retraceWait = true;
  WriteAt(1, 1, 15, 1, "ab");
  WriteCharacters(1, 2, "c");
  WriteAttribute(1, 3, 0x21, 1);
  // SetUp does not reset this flag, so leaving it on would send later tests through the retrace
  // branch.
  ScreenWriter().retraceWait = false;
  EXPECT_EQ(At(1, 1), (Cell{'a', 31}));
  EXPECT_EQ(At(2, 1), (Cell{'b', 31}));
  EXPECT_EQ(At(1, 2).character, 'c');
  EXPECT_EQ(At(1, 3).attribute, 0x21);
}

}  // namespace
