// The renderer: the bytes a frame sends for what changed, colour codes, the terminal's size.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/dos/codepage.h"
#include "host/terminal/terminal.h"

namespace {

class RenderTest : public testing::Test {
 protected:
  // Draws the model into the front buffer and gives the bytes sent.
  std::string Frame(int columns = 80, int rows = 25) {
    out_->Clear();
    RenderFrame(screen_, front_, caps_, columns, rows, *out_);
    return std::string(out_->View());
  }
  void Put(int column, int row, char c, std::uint8_t attribute = 0x07) {
    screen_.cells[CellIndex(column, row)] = Cell{static_cast<std::uint8_t>(c), attribute};
  }

  ScreenModel screen_;
  FrontBuffer front_;
  TerminalCaps caps_;
  std::unique_ptr<TerminalOutput> out_ = std::make_unique<TerminalOutput>(-1);
};

TEST_F(RenderTest, FirstFrameOfABlankScreenIsTheClearAlone) { EXPECT_EQ(Frame(), std::string(ClearSequence)); }

TEST_F(RenderTest, NothingChangedSendsNothing) {
  Put(1, 23, 'L');
  screen_.cursorColumn = 2;
  screen_.cursorRow = 23;
  Frame();
  EXPECT_EQ(Frame(), "");
}

TEST_F(RenderTest, OneChangedCellAwayFromTheCursor) {
  screen_.cursorColumn = 6;
  screen_.cursorRow = 23;
  Frame();
  Put(40, 10, 'x');
  EXPECT_EQ(Frame(), "\x1b[10;40Hx\x1b[23;6H");
}

TEST_F(RenderTest, ATypedCharacterAtTheCursorIsOneByte) {
  screen_.cursorColumn = 6;
  screen_.cursorRow = 23;
  Frame();
  Put(6, 23, 'a');
  screen_.cursorColumn = 7;
  EXPECT_EQ(Frame(), "a");
}

TEST_F(RenderTest, APromptWithATrailingBlankEndsWithTheBlankNotAMove) {
  Frame();
  for (char c : std::string("LOG: ")) {
    Put(screen_.cursorColumn, 23, c);
    ++screen_.cursorColumn;
  }
  screen_.cursorRow = 23;
  EXPECT_EQ(Frame(), "\x1b[23HLOG: ");
}

TEST_F(RenderTest, ColourCodeOnlyWhenTheColourChanges) {
  Frame();
  Put(1, 1, 'a', 0x1F);
  Put(2, 1, 'b', 0x1F);
  Put(3, 1, 'c', 0x07);
  screen_.cursorColumn = 4;
  EXPECT_EQ(Frame(), "\x1b[0;97;44mab\x1b[0mc");
}

TEST_F(RenderTest, ClearedCellsAreSentAsBlanks) {
  Put(1, 1, 'a');
  Put(2, 1, 'b');
  screen_.cursorColumn = 3;
  Frame();
  Put(1, 1, ' ');
  Put(2, 1, ' ');
  screen_.cursorColumn = 1;
  EXPECT_EQ(Frame(), "\r\x1b[K");
}

TEST_F(RenderTest, ABlankedRowEndIsErasedInOneCode) {
  const std::string typed = "meeting moved";
  for (std::size_t i = 0; i < typed.size(); ++i) Put(6 + static_cast<int>(i), 23, typed[i]);
  Put(79, 23, 'z', 0x1F);
  screen_.cursorColumn = 19;
  screen_.cursorRow = 23;
  Frame();
  for (int column = 6; column <= 80; ++column) Put(column, 23, ' ');
  screen_.cursorColumn = 6;
  // From the colour of the 'z' back to the default colours first.
  EXPECT_EQ(Frame(), "\x1b[23;6H\x1b[0m\x1b[K");
  // A single changed blank is just written.
  Put(10, 23, 'q');
  Frame();
  Put(10, 23, ' ');
  EXPECT_EQ(Frame(), "\x1b[23;10H \x1b[23;6H");
}

TEST_F(RenderTest, BackspaceEchoIsThreeBytes) {
  Put(6, 23, 'a');
  screen_.cursorColumn = 7;
  screen_.cursorRow = 23;
  Frame();
  Put(6, 23, ' ');
  screen_.cursorColumn = 6;
  EXPECT_EQ(Frame(), "\b \b");
}

TEST_F(RenderTest, RightEdgeLeavesTheCursorUnknown) {
  Frame();
  Put(80, 1, 'a');
  Put(1, 2, 'b');
  screen_.cursorColumn = 2;
  screen_.cursorRow = 2;
  EXPECT_EQ(Frame(), "\x1b[1;80Ha\x1b[2Hb");
}

TEST_F(RenderTest, Row25IsNotDrawnOnAn80x24Terminal) {
  Frame(80, 24);
  Put(1, 25, 'z');
  Put(1, 24, 'y');
  screen_.cursorRow = 25;
  const std::string bytes = Frame(80, 24);
  EXPECT_EQ(bytes.find('z'), std::string::npos);
  EXPECT_EQ(bytes, "\x1b[24Hy\b");
}

TEST(ShownRows, WhatEachTerminalSizeShows) {
  const struct {
    int columns, rows, shown;
  } cases[] = {{80, 25, 25}, {80, 24, 24}, {120, 50, 25}, {80, 23, 22}, {79, 25, 24}, {60, 10, 9}, {80, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(ShownModelRows(c.columns, c.rows), c.shown) << c.columns << "x" << c.rows;
}

TEST_F(RenderTest, LargerTerminalShowsTheTopLeft) {
  Frame(120, 40);
  Put(80, 25, 'q');
  screen_.cursorColumn = 1;
  screen_.cursorRow = 1;
  EXPECT_EQ(Frame(120, 40), "\x1b[25;80Hq\x1b[H");
}

TEST_F(RenderTest, SmallTerminalShowsTheMessageOnItsLastRow) {
  Put(1, 1, 'a');
  Put(1, 20, 'b');
  const std::string bytes = Frame(60, 20);
  EXPECT_EQ(bytes.rfind(std::string(ClearSequence), 0), 0u);
  EXPECT_NE(bytes.find("\x1b[20H" + std::string(SmallTerminalMessage.substr(0, 59))), std::string::npos);
  EXPECT_NE(bytes.find('a'), std::string::npos);
  EXPECT_EQ(bytes.find('b'), std::string::npos);  // row 20 is the message's
}

TEST_F(RenderTest, ResizeDrawsEverythingAgain) {
  Put(5, 5, 'k');
  Frame(80, 25);
  const std::string bytes = Frame(100, 30);
  EXPECT_EQ(bytes.rfind(std::string(ClearSequence), 0), 0u);
  EXPECT_NE(bytes.find('k'), std::string::npos);
}

TEST_F(RenderTest, BottomRightCellSkippedWhereItWouldScroll) {
  caps_.lastCellSafe = false;
  Frame();
  Put(80, 25, 'e');
  Put(79, 25, 'd');
  screen_.cursorColumn = 1;
  EXPECT_EQ(Frame(), "\x1b[25;79Hd\x1b[H");
  // On a taller terminal that cell is not the last one.
  front_.valid = false;
  EXPECT_NE(Frame(80, 26).find('e'), std::string::npos);
}

TEST_F(RenderTest, CursorVisibility) {
  Frame();
  screen_.cursorVisible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
  screen_.cursorVisible = true;
  EXPECT_EQ(Frame(), "\x1b[?25h");
}

struct GlyphCase {
  bool utf8;
  std::uint8_t character;
  std::string sent;
};

TEST_F(RenderTest, CellsGoOutAsGlyphs) {
  const GlyphCase cases[] = {
      {true, 'A', "A"},          {true, 0xB0, "\xe2\x96\x91"}, {true, 0x82, "\xc3\xa9"}, {true, 0x01, "\xe2\x98\xba"},
      {true, 0x00, " "},         {false, 'A', "A"},            {false, 0x82, "\x82"},    {false, 0x01, "?"},
      {false, 0x1B, "?"},        {false, 0x00, " "},
  };
  for (const GlyphCase& c : cases) {
    caps_.utf8 = c.utf8;
    front_.valid = false;
    screen_ = ScreenModel{};
    Frame();
    screen_.cells[CellIndex(1, 1)].character = c.character;
    screen_.cursorColumn = 2;
    EXPECT_EQ(Frame(), c.sent) << "utf8 " << c.utf8 << " byte " << int{c.character};
  }
}

struct AttributeCase {
  TerminalCaps::Colours colours;
  std::uint8_t attribute;
  std::string code;
};

TEST(RenderAttribute, ColourCodes) {
  using C = TerminalCaps::Colours;
  const AttributeCase cases[] = {
      {C::Sixteen, 0x07, "\x1b[0m"},          // the terminal's own default colours
      {C::Sixteen, 0x1F, "\x1b[0;97;44m"},    // white on blue
      {C::Sixteen, 0x12, "\x1b[0;32;44m"},    // green on blue
      {C::Sixteen, 0x14, "\x1b[0;31;44m"},    // red on blue
      {C::Sixteen, 0x01, "\x1b[0;34;40m"},    // PC order: 1 blue
      {C::Sixteen, 0x03, "\x1b[0;36;40m"},    // 3 cyan
      {C::Sixteen, 0x05, "\x1b[0;35;40m"},    // 5 magenta
      {C::Sixteen, 0x06, "\x1b[0;33;40m"},    // 6 brown
      {C::Sixteen, 0x6E, "\x1b[0;93;43m"},    // yellow on brown
      {C::Sixteen, 0x08, "\x1b[0;90;40m"},    // dark grey
      {C::Sixteen, 0x70, "\x1b[0;30;47m"},    // black on light grey
      {C::Sixteen, 0x94, "\x1b[0;5;31;44m"},  // bit 7 blinks
      {C::Eight, 0x1F, "\x1b[0;1;37;44m"},    // bright by bold
      {C::Eight, 0x14, "\x1b[0;31;44m"},
      {C::Eight, 0x07, "\x1b[0m"},
      {C::None, 0x07, "\x1b[0m"},
      {C::None, 0x0F, "\x1b[0;1m"},
      {C::None, 0x1F, "\x1b[0;1;7m"},
      {C::None, 0x70, "\x1b[0;7m"},
      {C::None, 0x87, "\x1b[0;5m"},
  };
  for (const AttributeCase& c : cases) {
    TerminalCaps caps;
    caps.colours = c.colours;
    TerminalOutput out(-1);
    AppendAttribute(c.attribute, caps, out);
    EXPECT_EQ(std::string(out.View()), c.code) << "attribute " << int{c.attribute};
  }
}

TEST(RenderAttribute, NoBlinkWhereTheTerminalHasNone) {
  TerminalCaps caps;
  caps.blink = false;
  TerminalOutput out(-1);
  AppendAttribute(0x94, caps, out);
  EXPECT_EQ(std::string(out.View()), "\x1b[0;31;44m");
}

struct HandBackCase {
  const char* name;
  int row;  // the last row that shows something, 0 for none
  int rows;
  bool hidden;
  int attribute;  // the colour the terminal is left in
  std::pair<int, int> cursor;
  std::string bytes;
};

TEST(RenderHandBack, LeavesTheCursorBelowWhatShowsSendingOnlyWhatIsNeeded) {
  const HandBackCase cases[] = {
      {"cleared", 0, 25, false, 0x07, {1, 1}, ""},
      {"cleared, cursor elsewhere", 0, 25, false, 0x07, {6, 23}, "\x1b[H"},
      {"prompt", 23, 25, false, 0x07, {6, 23}, "\x1b[24H"},
      {"in colour", 23, 25, false, 0x1F, {6, 23}, "\x1b[0m\x1b[24H"},
      {"colour unknown", 23, 25, false, -1, {0, 0}, "\x1b[0m\x1b[24H"},
      {"already there", 23, 25, false, 0x07, {1, 24}, ""},
      {"error line", 24, 25, false, 0x07, {1, 24}, "\x1b[25H"},
      {"full", 25, 25, false, 0x07, {3, 3}, "\x1b[25H\r\n"},
      {"80x24", 24, 24, false, 0x07, {1, 24}, "\r\n"},
      {"hidden cursor", 0, 25, true, 0x07, {1, 1}, "\x1b[?25h"},
  };
  for (const HandBackCase& c : cases) {
    auto front = std::make_unique<FrontBuffer>();
    front->valid = true;
    front->columns = 80;
    front->rows = c.rows;
    front->cursorVisible = !c.hidden;
    front->attribute = c.attribute;
    front->cursorColumn = c.cursor.first;
    front->cursorRow = c.cursor.second;
    if (c.row > 0) front->cells[CellIndex(3, c.row)].character = 'x';
    TerminalOutput out(-1);
    AppendHandBack(*front, out);
    EXPECT_EQ(std::string(out.View()), c.bytes) << c.name;
  }
}

TEST(RenderHandBack, AColouredBlankRowShows) {
  auto front = std::make_unique<FrontBuffer>();
  front->columns = 80;
  front->rows = 25;
  front->cells[CellIndex(1, 10)].attribute = 0x17;
  TerminalOutput out(-1);
  AppendHandBack(*front, out);
  EXPECT_EQ(std::string(out.View()), "\x1b[0m\x1b[11H");
}

TEST(KnownTerminals, TypesThatNeedNoTerminfoToClear) {
  for (const char* term : {"xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color", "linux", "vt100"}) {
    EXPECT_TRUE(KnownAnsiTerminal(term)) << term;
  }
  for (const char* term : {"", "dumb", "vt52", "unknown"}) EXPECT_FALSE(KnownAnsiTerminal(term)) << term;
}

}  // namespace
