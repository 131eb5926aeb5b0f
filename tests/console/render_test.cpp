// SPDX-License-Identifier: MIT
// The renderer: the bytes a frame sends for what changed, colour codes, the view on
// terminals of every size, line drawing outside UTF-8, the hand-back; and the plain rows of
// a terminal that cannot place its cursor. Where what a frame shows matters more than its
// exact bytes, the bytes go to a small terminal (tests/support/terminal_emulator.h).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "host/dos/codepage.h"
#include "host/terminal/plain_rows.h"
#include "host/terminal/renderer.h"
#include "tests/support/terminal_emulator.h"

namespace {

// The caps of an xterm-like terminal whose alternate set is entered as xterm enters it.
TerminalCaps WithAlternateSet(TerminalCaps caps) {
  // ESC ( 0 puts the DEC line-drawing set in place of the normal one, and ESC ( B puts ASCII back.
  // Letters sent between the two show as lines and corners.
  caps.enterAlt.Assign("\x1b(0");
  caps.leaveAlt.Assign("\x1b(B");
  // Each code here maps to itself, so a cell that wants the code 'l' is sent as 'l'. The list has
  // no entry for a solid block, which is why 0xDB is expected as 'a' in the glyph test. The caps
  // come in by value, so the caller's own stay as they were.
  for (char c : std::string_view("`afgijklmnopqrstuvwxyz{|}~")) caps.altCharacter[static_cast<unsigned char>(c)] = c;
  return caps;
}

// The model, the front buffer and the caps last for a whole test, so a second Frame() gives the
// difference from the first. That is why many tests draw one frame and drop its bytes before they
// change anything. GoogleTest builds a new fixture for each test, so nothing carries over from one
// to the next.
class RenderTest : public testing::Test {
 protected:
  // Draws the model into the front buffer and gives the bytes sent.
  std::string Frame(int columns = 80, int rows = 25) {
    // Without this the bytes of earlier frames would still stand in front, and comparing a later
    // frame byte for byte would fail.
    out_->Clear();
    RenderFrame(*screen_, *front_, caps_, columns, rows, *out_);
    // Copied into a string, so a test can keep one frame's bytes while the buffer is filled by the
    // next.
    return std::string(out_->View());
  }
  void Put(int column, int row, char c, std::uint8_t attribute = 0x07) {
    // Columns and rows count from 1, as in the terminal's own codes. The cast keeps a byte such as
    // '\xc0' at 0xC0 where char is signed.
    screen_->cells[CellIndex(column, row)] = Cell{static_cast<std::uint8_t>(c), attribute};
  }
  void PutText(int column, int row, std::string_view text, std::uint8_t attribute = 0x07) {
    // There is no check against the row's end, so the caller keeps the text inside it. "LOG: "
    // from column 1 fills columns 1 to 5, which is why the tests then put the cursor at 6.
    for (char c : text) Put(column++, row, c, attribute);
  }
  void CursorAt(int column, int row) {
    screen_->cursorColumn = column;
    screen_->cursorRow = row;
  }

  std::unique_ptr<ScreenModel> screen_ = std::make_unique<ScreenModel>();
  std::unique_ptr<FrontBuffer> front_ = std::make_unique<FrontBuffer>();
  // A test that needs other caps sets them before its first frame, since what the front buffer
  // records was drawn under the caps of that time.
  TerminalCaps caps_;
  std::unique_ptr<TerminalOutput> out_ = std::make_unique<TerminalOutput>(-1);
};

TEST_F(RenderTest, FirstFrameOfABlankScreenIsOneClearInBlack) {
  // The colour comes before the erase because many terminals fill erased cells with the current
  // background. 0 resets, 37 and 40 are light grey on black, the codes for attribute 0x07. After
  // the clear the blank cells are already right and the cursor is at home, so nothing follows.
  EXPECT_EQ(Frame(), "\x1b[0;37;40m\x1b[H\x1b[2J");
}

TEST_F(RenderTest, NothingChangedSendsNothing) {
  Put(1, 23, 'L');
  CursorAt(2, 23);
  Frame();
  EXPECT_EQ(Frame(), "");
}

TEST_F(RenderTest, OneChangedCellAwayFromTheCursor) {
  CursorAt(6, 23);
  Frame();
  Put(40, 10, 'x');
  // The codes give the row first, then the column. Writing the x leaves the terminal's cursor at
  // column 41, so it has to be sent back to the model's cursor.
  EXPECT_EQ(Frame(), "\x1b[10;40Hx\x1b[23;6H");
}

TEST_F(RenderTest, ATypedCharacterAtTheCursorIsOneByte) {
  CursorAt(6, 23);
  Frame();
  Put(6, 23, 'a');
  screen_->cursorColumn = 7;
  // The terminal's cursor already stands on the cell and steps to column 7 by itself, just where
  // the model now has it, so no move is needed before or after.
  EXPECT_EQ(Frame(), "a");
}

TEST_F(RenderTest, APromptWithATrailingBlankEndsWithTheBlankNotAMove) {
  Frame();
  PutText(1, 23, "LOG: ");
  CursorAt(6, 23);
  // The blank in column 5 did not change, but writing it takes the cursor from 5 to 6 in one byte,
  // cheaper than a move code. The first move leaves out the column because a missing one means 1.
  EXPECT_EQ(Frame(), "\x1b[23HLOG: ");
}

TEST_F(RenderTest, ColourCodeOnlyForTheColourThatChanges) {
  Frame();
  Put(1, 1, 'a', 0x1F);
  Put(2, 1, 'b', 0x1F);
  Put(3, 1, 'c', 0x17);
  Put(4, 1, 'd', 0x07);
  Put(5, 1, 'e', 0x87);
  screen_->cursorColumn = 6;
  // In an attribute the low four bits are the foreground, bits 4 to 6 the background and bit 7
  // blinking. From 0x07 to 0x1F both colours change (97;44), to 0x17 just the foreground (37), to
  // 0x07 just the background (40). Turning blinking on for 0x87 takes the full form, which starts
  // from a reset.
  EXPECT_EQ(Frame(), "\x1b[97;44mab\x1b[37mc\x1b[40md\x1b[0;5;37;40me");
}

TEST_F(RenderTest, ClearedCellsAreSentAsBlanks) {
  PutText(1, 1, "ab");
  screen_->cursorColumn = 3;
  Frame();
  PutText(1, 1, "  ");
  screen_->cursorColumn = 1;
  // The cursor stood at column 3, so a carriage return is the shortest way to column 1. The rest
  // of the row is blank as well, so one erase to the row's end covers both cells, and an erase
  // leaves the cursor where it is.
  EXPECT_EQ(Frame(), "\r\x1b[K");
}

TEST_F(RenderTest, ABlankedRowEndIsErasedInOneCodeInItsOwnColours) {
  PutText(6, 23, "meeting moved");
  // A cell in another colour near the row's end makes 0x1F the last colour sent, so the next frame
  // has to change colour before it can erase.
  Put(79, 23, 'z', 0x1F);
  CursorAt(19, 23);
  Frame();
  for (int column = 6; column <= 80; ++column) Put(column, 23, ' ');
  screen_->cursorColumn = 6;
  // From the colour of the 'z' back to light grey on black first: the erase takes it.
  EXPECT_EQ(Frame(), "\x1b[23;6H\x1b[37;40m\x1b[K");
  // A single changed blank is just written.
  Put(10, 23, 'q');
  Frame();
  Put(10, 23, ' ');
  // One blank is a single byte where the erase code takes three. The blank moves the cursor on to
  // column 11, hence the move back to 6.
  EXPECT_EQ(Frame(), "\x1b[23;10H \x1b[23;6H");
}

TEST_F(RenderTest, BackspaceEchoIsThreeBytes) {
  Put(6, 23, 'a');
  CursorAt(7, 23);
  Frame();
  Put(6, 23, ' ');
  screen_->cursorColumn = 6;
  // From column 7 the first backspace steps to 6, the blank overwrites the 'a' and steps to 7
  // again, and the second backspace ends at 6.
  EXPECT_EQ(Frame(), "\b \b");
}

TEST_F(RenderTest, RightEdgeLeavesTheCursorUnknown) {
  Frame();
  Put(80, 1, 'a');
  Put(1, 2, 'b');
  CursorAt(2, 2);
  // After a character in the last column, terminals differ on whether the cursor stays or has
  // wrapped. The next cell is therefore reached by an explicit move to row 2, even though a wrap
  // would have led to the same place.
  EXPECT_EQ(Frame(), "\x1b[1;80Ha\x1b[2Hb");
}

TEST_F(RenderTest, An80x24TerminalShowsRow25OnlyWhileTheCursorIsThere) {
  Put(1, 1, 'a');
  Put(1, 24, 'y');
  Put(1, 25, 'z');
  CursorAt(5, 24);
  TerminalEmulator terminal(80, 24);
  // With the cursor in row 24 the view is model rows 1 to 24, so the 'z' of row 25 does not show.
  terminal.Feed(Frame(80, 24));
  EXPECT_EQ(terminal.RowText(1), "a");
  EXPECT_EQ(terminal.RowText(24), "y");
  EXPECT_EQ(terminal.CursorRow(), 24);
  // Row 25 comes into view by moving the view down one row: model row 2 is now on terminal row 1
  // and row 25 on terminal row 24.
  CursorAt(5, 25);
  terminal.Feed(Frame(80, 24));
  EXPECT_EQ(terminal.RowText(1), "");  // model row 2
  EXPECT_EQ(terminal.RowText(23), "y");
  EXPECT_EQ(terminal.RowText(24), "z");
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.Errors(), "");
}

TEST_F(RenderTest, ALargerTerminalShowsTheTopLeftAndNothingBeyondIt) {
  Put(80, 25, 'q');
  TerminalEmulator terminal(120, 40);
  // At exactly 80x25 the first frame may clear in black. Here that would also colour column 81 and
  // row 26 on a terminal that erases with the current background, so the black has to stay within
  // the model's cells.
  terminal.Feed(Frame(120, 40));
  EXPECT_EQ(terminal.At(80, 25).character, U'q');
  // Black is black inside the 80x25, and the terminal's own colours stay outside.
  EXPECT_EQ(terminal.At(1, 1).background, 0);
  EXPECT_EQ(terminal.At(80, 24).background, 0);
  // The emulator gives -1 for a cell in the terminal's default background, as opposed to 0, which
  // is black set by a colour code.
  EXPECT_EQ(terminal.At(81, 1).background, -1);
  EXPECT_EQ(terminal.At(1, 26).background, -1);
  EXPECT_EQ(terminal.Errors(), "");
  CursorAt(80, 25);
  Put(79, 25, 'p');
  EXPECT_EQ(Frame(120, 40), "\x1b[25;79Hp");
}

TEST_F(RenderTest, ResizeDrawsEverythingAgain) {
  Put(5, 5, 'k');
  Frame(80, 25);
  const std::string bytes = Frame(100, 30);
  // rfind with a start of 0 can match at the very front alone, so this checks that the frame
  // begins with the clear. It is the clear in the terminal's own colours, since 100x30 has room
  // outside the model.
  EXPECT_EQ(bytes.rfind(std::string(ClearSequence), 0), 0u);
  EXPECT_NE(bytes.find('k'), std::string::npos);
}

TEST_F(RenderTest, BottomRightCellSkippedWhereItWouldScroll) {
  // Stands for a terminal that scrolls when its last cell is written, which would push the whole
  // picture up a row.
  caps_.lastCellSafe = false;
  Frame();
  Put(80, 25, 'e');
  Put(79, 25, 'd');
  screen_->cursorColumn = 1;
  EXPECT_EQ(Frame(), "\x1b[25;79Hd\x1b[H");
  // On a taller terminal that cell is not the last one.
  front_->valid = false;
  EXPECT_NE(Frame(80, 26).find('e'), std::string::npos);
}

TEST_F(RenderTest, CursorVisibility) {
  Frame();
  screen_->cursorVisible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
  screen_->cursorVisible = true;
  EXPECT_EQ(Frame(), "\x1b[?25h");
}

// Every cell in its own PC colours, blanks and cleared areas included, whatever the
// terminal can erase with and whatever its size.
TEST_F(RenderTest, BlackIsBlack) {
  // bce says whether an erase fills with the current background, ech whether the terminal can
  // erase a number of characters in place. Each changes which codes the renderer may use for
  // blanks, while the picture must come out the same.
  const struct {
    bool bce;
    bool ech;
    int columns;
    int rows;
  } cases[] = {{true, true, 80, 25}, {false, false, 80, 25}, {true, false, 100, 30}, {true, true, 100, 30}, {false, true, 60, 20}};
  for (const auto& c : cases) {
    caps_.backColourErase = c.bce;
    caps_.eraseCharacters = c.ech;
    *screen_ = ScreenModel{};
    *front_ = FrontBuffer{};
    // A block of blue blanks, columns 3 to 75. Blanks are the cells an erase may stand in for, so
    // they are where a wrong background would appear.
    for (int row = 5; row <= 18; ++row) PutText(3, row, std::string(73, ' '), 0x1F);
    PutText(20, 1, "Title", 0x1F);
    // The emulator is given the same bce as the caps, so that it erases in the way the renderer
    // was told the terminal does.
    TerminalEmulator terminal(c.columns, c.rows, c.bce);
    terminal.Feed(Frame(c.columns, c.rows));
    // A terminal under 80x24 gives its last row to the message, which is not drawn in the model's
    // colours. 60x20 leaves 19 rows to compare, while 100x30 is cut to the model's 25. The model's
    // cursor is at the top left, so terminal and model positions are the same.
    const int rows = std::min(c.rows - (c.columns < 80 || c.rows < 24 ? 1 : 0), 25);
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= std::min(c.columns, 80); ++column) {
        const int background = screen_->cells[CellIndex(column, row)].attribute >> 4;
        const int shown = background == 1 ? 4 : 0;  // ANSI's number for PC blue
        // ASSERT rather than EXPECT: the first wrong cell ends the test instead of printing a line
        // for up to 2000 of them.
        ASSERT_EQ(terminal.At(column, row).background, shown) << column << "," << row << " bce " << c.bce;
      }
    }
    EXPECT_EQ(terminal.Errors(), "");
  }
}

struct GlyphCase {
  bool utf8;
  bool alternateSet;
  std::uint8_t character;
  std::string sent;
};

TEST_F(RenderTest, CellsGoOutAsGlyphs) {
  const GlyphCase cases[] = {
      {true, false, 'A', "A"},           {true, false, 0xB0, "\xe2\x96\x91"}, {true, false, 0x82, "\xc3\xa9"},
      {true, false, 0x01, "\xe2\x98\xba"}, {true, true, 0xC4, "\xe2\x94\x80"}, {true, false, 0x00, " "},
      {false, false, 'A', "A"},          {false, false, 0x82, "e"},           {false, false, 0x01, "?"},
      {false, false, 0x1B, "<"},         {false, false, 0x00, " "},           {false, false, 0xC4, "-"},
      {false, false, 0xCD, "-"},         {false, false, 0xB3, "|"},           {false, false, 0xBA, "|"},
      {false, false, 0xDA, "+"},         {false, false, 0xBC, "+"},           {false, false, 0xC5, "+"},
      {false, false, 0xB1, "#"},         {false, false, 0xDB, "#"},           {false, false, 0xE0, "a"},
      {false, true, 0xDA, "\x1b(0l\x1b(B"}, {false, true, 0xC9, "\x1b(0l\x1b(B"}, {false, true, 0xCD, "\x1b(0q\x1b(B"},
      {false, true, 0xBA, "\x1b(0x\x1b(B"}, {false, true, 0xD9, "\x1b(0j\x1b(B"}, {false, true, 0xB2, "\x1b(0a\x1b(B"},
      {false, true, 0xDB, "\x1b(0a\x1b(B"},  // no solid block in this set: the checker board
      {false, true, 0x82, "e"},  // (the C set here: the test runs in a UTF-8 locale)
  };
  for (const GlyphCase& c : cases) {
    caps_ = c.alternateSet ? WithAlternateSet(TerminalCaps{}) : TerminalCaps{};
    // Set after the alternate set is filled in, so one case can have both. The case with both
    // expects the UTF-8 bytes for 0xC4, so UTF-8 goes before the alternate set.
    caps_.utf8 = c.utf8;
    *front_ = FrontBuffer{};
    *screen_ = ScreenModel{};
    Frame();
    screen_->cells[CellIndex(1, 1)].character = c.character;
    // The attribute is untouched and the cursor goes to the cell after the glyph, so no colour
    // code or move is sent and the frame is the glyph's bytes alone.
    screen_->cursorColumn = 2;
    EXPECT_EQ(Frame(), c.sent) << "utf8 " << c.utf8 << " byte " << int{c.character};
  }
}

// Outside UTF-8 each cell goes out in the locale's own set: the glyph where the set has it,
// a look-alike or '?' where it has not, and never a byte 0x80 to 0x9F (a C1 control code on
// a terminal of an 8-bit set), whatever the set, the model's bytes or the alternate set.
struct SetGlyphCase {
  const char* set;
  std::uint8_t character;
  std::string sent;
};

TEST_F(RenderTest, OutsideUtf8CellsGoOutInTheLocalesSet) {
  // The same model byte gives different results by set. 0x82 is an e with an acute accent: 0xE9 in
  // ISO-8859-1 but a plain 'e' in ASCII. 0xAB is one half, which ISO-8859-1 has at 0xBD;
  // ISO-8859-15 uses that place for another letter, so '?' goes out.
  const SetGlyphCase cases[] = {
      {"ISO-8859-1", 0x82, "\xe9"},     {"ISO-8859-1", 0x9C, "\xa3"}, {"ISO-8859-1", 0xAB, "\xbd"},
      {"ISO-8859-1", 0xF8, "\xb0"},     {"ISO-8859-1", 0x14, "\xb6"}, {"ISO-8859-1", 0x9F, "f"},
      {"ISO-8859-1", 0xE0, "a"},         {"ISO-8859-15", 0x82, "\xe9"}, {"ISO-8859-15", 0xAB, "?"},
      {"ISO-8859-15", 0x9B, "\xa2"},    {"ANSI_X3.4-1968", 0x82, "e"}, {"ANSI_X3.4-1968", 0x9C, "L"},
      {"ANSI_X3.4-1968", 0x01, "?"},     {"KOI8-R", 0x82, "e"},         {"KOI8-R", 0xC4, "-"},
  };
  for (const SetGlyphCase& c : cases) {
    SetHostCharset(c.set);
    caps_ = TerminalCaps{};
    caps_.utf8 = false;
    *front_ = FrontBuffer{};
    *screen_ = ScreenModel{};
    Frame();
    screen_->cells[CellIndex(1, 1)].character = c.character;
    screen_->cursorColumn = 2;
    EXPECT_EQ(Frame(), c.sent) << c.set << " byte " << int{c.character};
  }
  // CP1252 and KOI8-R have printable characters of their own between 0x80 and 0x9F. A plain
  // conversion to those sets would produce the forbidden bytes, which is why KOI8-R shows 0xC4 as
  // '-' above.
  for (const char* set : {"ISO-8859-1", "ISO-8859-15", "ISO-8859-2", "ISO-8859-5", "KOI8-R", "CP1252", "ANSI_X3.4-1968"}) {
    SetHostCharset(set);
    for (bool alternateSet : {false, true}) {
      caps_ = alternateSet ? WithAlternateSet(TerminalCaps{}) : TerminalCaps{};
      caps_.utf8 = false;
      *front_ = FrontBuffer{};
      *screen_ = ScreenModel{};
      // One cell for each byte value, so a single frame covers the whole range, control codes
      // included.
      for (int c = 0; c < 256; ++c) screen_->cells[c].character = static_cast<std::uint8_t>(c);
      const std::string sent = Frame();
      // The search runs over the entire frame, so colour codes, moves and the switches of the
      // alternate set are checked along with the glyphs.
      for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto byte = static_cast<unsigned char>(sent[i]);
        ASSERT_FALSE(byte >= 0x80 && byte <= 0x9F) << set << ": byte " << int{byte} << " at " << i;
      }
    }
  }
  // The charset is set for the whole process and outlives the fixture. Tests that run later expect
  // UTF-8, so it is put back here.
  SetHostUtf8(true);
}

TEST_F(RenderTest, AFrameInTheAlternateSetIsEnabledOnceAndLeftAtItsEnd) {
  caps_ = WithAlternateSet(TerminalCaps{});
  caps_.utf8 = false;
  // The other way to reach the line-drawing set: ESC ) 0 loads it as the second set once, then the
  // single bytes 0x0E and 0x0F switch to it and back.
  caps_.enableAlt.Assign("\x1b)0");
  caps_.enterAlt.Assign("\x0e");
  caps_.leaveAlt.Assign("\x0f");
  Frame();
  PutText(1, 1, "\xda\xc4\xc4\xbf ok \xb3");
  screen_->cursorColumn = 10;
  // The four corner and line cells share one switch. The set is left for " ok ", since those
  // letters would otherwise show as graphics, and entered again for the last line. The nine
  // characters end with the cursor at column 10.
  EXPECT_EQ(Frame(), "\x1b)0\x0elqqk\x0f ok \x0ex\x0f");
  Put(1, 2, '\xc0');
  screen_->cursorColumn = 1;
  screen_->cursorRow = 3;
  // The set was enabled by the frame before, so 0x0E is enough here. It is left before the closing
  // move, and the frame ends in the normal set.
  EXPECT_EQ(Frame(), "\x1b[2H\x0em\x0f\x1b[3H");
  TerminalEmulator terminal(80, 25, true, true, false);
  *front_ = FrontBuffer{};
  // The emulator has seen none of the earlier bytes. A fresh front buffer makes this a full frame,
  // with the enabling code in it again.
  terminal.Feed(Frame());
  EXPECT_EQ(terminal.RowText(1), "\u250c\u2500\u2500\u2510 ok \u2502");
  EXPECT_EQ(terminal.Errors(), "");
}

struct AttributeCase {
  TerminalCaps::Colours colours;
  std::uint8_t attribute;
  std::string code;
};

TEST(RenderAttribute, ColourCodes) {
  using C = TerminalCaps::Colours;
  // PC colours have blue in bit 0 and red in bit 2, ANSI the other way round, so 1 becomes 4 and 3
  // becomes 6 while 2 and 5 stay. 0x12 is green (2) on blue (1), giving 32;44. With eight colours
  // a foreground of 8 or more becomes bold plus the colour less 8. Without colours a background
  // other than black becomes reverse video.
  const AttributeCase cases[] = {
      {C::Sixteen, 0x07, "\x1b[0;37;40m"},    // light grey on black: black is black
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
      {C::Eight, 0x07, "\x1b[0;37;40m"},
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
  // 0x94 is the blink bit, background 1 and foreground 4. The blink bit is dropped; it does not
  // turn into a bright background.
  EXPECT_EQ(std::string(out.View()), "\x1b[0;31;44m");
}

TEST_F(RenderTest, EightColoursTakeBoldAwayByAReset) {
  caps_.colours = TerminalCaps::Colours::Eight;
  Frame();
  PutText(1, 1, "ab", 0x1F);
  Put(3, 1, 'c', 0x17);
  Put(4, 1, 'd', 0x1E);
  screen_->cursorColumn = 5;
  // Bold is taken off by code 0, which also clears the colours, so both are sent again with it.
  // 'c' in 0x17 keeps its blue background but must repeat the 44. 0x1E has foreground 14, which is
  // 8 plus 6: bold and 33.
  EXPECT_EQ(Frame(), "\x1b[0;1;37;44mab\x1b[0;37;44mc\x1b[0;1;33;44md");
}

TEST_F(RenderTest, WithoutColoursAttributesThatLookAlikeAreNotSentAgain) {
  caps_.colours = TerminalCaps::Colours::None;
  EXPECT_EQ(Frame(), std::string(ClearSequence));  // a plain blank is the terminal's own
  Put(1, 1, 'a', 0x07);
  Put(2, 1, 'b', 0x02);  // green: plain too
  Put(3, 1, 'c', 0x1F);
  screen_->cursorColumn = 4;
  // 0x07 and 0x02 both come out as plain text without colours, so 'a' and 'b' follow each other
  // with no code between. The blue background of 0x1F becomes reverse video, its bright foreground
  // bold.
  EXPECT_EQ(Frame(), "ab\x1b[0;1;7mc");
}

// ---------------------------------------------------------------------------------------
// Small terminals: the view follows the cursor; the message is said once and fits

TEST(SmallTerminalMessage, FitsOneColumnShortOfEveryWidth) {
  for (int columns = 1; columns <= 200; ++columns) {
    const std::string_view text = SmallTerminalMessage(columns);
    // The last column stays free, so writing the message cannot leave the cursor at the right edge
    // of the last row, where some terminals scroll. At one column that leaves no room, and the
    // text has to be empty.
    EXPECT_LE(static_cast<int>(text.size()), columns - 1) << columns;
    if (columns >= 8) {
      EXPECT_NE(text.find("80x24"), std::string_view::npos) << columns;
    }
  }
  // The long text has 72 characters and fits the 78 that 79 columns allow. At 60 columns the limit
  // is 59, so the short one of 36 is taken.
  EXPECT_EQ(SmallTerminalMessage(79), "This terminal is smaller than 80x24: enlarge it to see the whole screen.");
  EXPECT_EQ(SmallTerminalMessage(60), "This terminal is smaller than 80x24.");
}

struct ViewCase {
  int columns;
  int rows;
  std::pair<int, int> cursor;    // in the model
  std::pair<int, int> shownAt;   // where the terminal shows it, the message on its last row
};

TEST_F(RenderTest, TheViewHoldsTheCursor) {
  // The view moves just far enough to hold the cursor. On 40x10 the message leaves nine rows, so
  // the cursor at (75,23) needs a shift of 35 columns and 14 rows and shows at (40,9). On 79x30
  // the last of the 25 model rows is clear of the message, so just one column is shifted. On 1x1
  // and 2x2 no message is shown and the view has the last row.
  const ViewCase cases[] = {
      {60, 20, {6, 23}, {6, 19}},   {60, 20, {1, 1}, {1, 1}},     {40, 10, {75, 23}, {40, 9}},
      {79, 30, {80, 25}, {79, 25}}, {200, 10, {21, 24}, {21, 9}}, {1, 1, {6, 23}, {1, 1}},
      {2, 2, {80, 25}, {2, 2}},     {80, 24, {5, 25}, {5, 24}},   {80, 24, {5, 24}, {5, 24}},
  };
  for (const ViewCase& c : cases) {
    *front_ = FrontBuffer{};
    *screen_ = ScreenModel{};
    CursorAt(c.cursor.first, c.cursor.second);
    Put(c.cursor.first, c.cursor.second, '@');
    TerminalEmulator terminal(c.columns, c.rows);
    terminal.Feed(Frame(c.columns, c.rows));
    EXPECT_EQ(std::make_pair(terminal.CursorColumn(), terminal.CursorRow()), c.shownAt) << c.columns << "x" << c.rows;
    EXPECT_EQ(terminal.At(c.shownAt.first, c.shownAt.second).character, U'@') << c.columns << "x" << c.rows;
    EXPECT_EQ(terminal.Errors(), "");
  }
}

TEST(ShownRows, WhatEachTerminalSizeShows) {
  const struct {
    // shown is the number of model rows visible while the message is still due, shownOnceSeen the
    // number after it was read. 80x23 goes from 22 to 23; 60x40 has 25 both times because row 40
    // lies beyond the model.
    int columns, rows, shown, shownOnceSeen;
  } cases[] = {{80, 25, 25, 25}, {80, 24, 24, 24}, {120, 50, 25, 25}, {80, 23, 22, 23}, {79, 25, 24, 25},
               {60, 10, 9, 10},  {60, 40, 25, 25}, {80, 1, 1, 1},     {6, 10, 10, 10}};  // (no message fits 6)
  for (const auto& c : cases) {
    auto front = std::make_unique<FrontBuffer>();
    // Asked before any frame was drawn, so the answer has to foresee whether the coming frame will
    // show the message.
    EXPECT_EQ(ShownModelRows(*front, c.columns, c.rows), c.shown) << c.columns << "x" << c.rows;
    // The frame agrees, and once the message is seen its row is the view's.
    auto screen = std::make_unique<ScreenModel>();
    TerminalOutput out(-1);
    RenderFrame(*screen, *front, TerminalCaps{}, c.columns, c.rows, out);
    EXPECT_EQ(ShownModelRows(*front, c.columns, c.rows), c.shown) << c.columns << "x" << c.rows;
    SmallTerminalNoticeSeen(*front);
    EXPECT_EQ(ShownModelRows(*front, c.columns, c.rows), c.shownOnceSeen) << c.columns << "x" << c.rows;
  }
}

TEST_F(RenderTest, TheMessageIsSaidOnceAndItsRowGoesBackToTheView) {
  PutText(1, 23, "LOG: typed");
  CursorAt(11, 23);
  TerminalEmulator terminal(60, 20);
  terminal.Feed(Frame(60, 20));
  EXPECT_EQ(terminal.RowText(20), "This terminal is smaller than 80x24.");
  EXPECT_EQ(terminal.RowText(19), "LOG: typed");
  EXPECT_TRUE(terminal.At(40, 20).background == -1);  // in the terminal's own colours
  // A redraw (after a program ran, say) says it again: it is still the same message.
  front_->valid = false;
  terminal.Feed(Frame(60, 20));
  EXPECT_EQ(terminal.RowText(20), "This terminal is smaller than 80x24.");
  SmallTerminalNoticeSeen(*front_);
  terminal.Feed(Frame(60, 20));
  EXPECT_EQ(terminal.RowText(20), "LOG: typed");
  EXPECT_EQ(terminal.CursorRow(), 20);
  // The view grew by a row, so the text moved from terminal row 19 to 20. Its old copy in row 19
  // must be gone.
  for (int row = 1; row <= 19; ++row) EXPECT_EQ(terminal.RowText(row), "") << row;
  // Another small size: the view follows, the message is not said again.
  terminal.Resize(50, 15);
  terminal.Feed(Frame(50, 15));
  EXPECT_EQ(terminal.RowText(15), "LOG: typed");
  EXPECT_EQ(terminal.Errors(), "");
}

// A model that takes the terminal's size is never said to be too large for it, even while
// the terminal is smaller for a moment: the view holds the cursor and the last row is the view's.
TEST_F(RenderTest, AModelThatFollowsTheTerminalIsNeverSaidToBeSmall) {
  front_->saysSmall = false;
  PutText(1, 25, "status");
  CursorAt(1, 25);
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{79, 23}, std::pair{10, 3}, std::pair{1, 1}}) {
    // The emulator is new for each size while the front buffer is kept. That works because a
    // change of size makes the renderer draw the whole view again.
    TerminalEmulator terminal(columns, rows);
    terminal.Feed(Frame(columns, rows));
    EXPECT_EQ(terminal.RowText(rows), std::string("status").substr(0, static_cast<std::size_t>(columns))) << columns << "x" << rows;
    EXPECT_EQ(ShownModelRows(*front_, columns, rows), rows);
    EXPECT_EQ(terminal.Errors(), "");
  }
}

TEST_F(RenderTest, TheMessageBeyondRow25IsErasedWhenSeen) {
  TerminalEmulator terminal(60, 40);
  terminal.Feed(Frame(60, 40));
  EXPECT_EQ(terminal.RowText(40), "This terminal is smaller than 80x24.");
  // The model ends at row 25, so no cell of the view will ever be drawn over row 40. The next
  // frame has to erase the message on its own account.
  SmallTerminalNoticeSeen(*front_);
  terminal.Feed(Frame(60, 40));
  EXPECT_EQ(terminal.RowText(40), "");
  EXPECT_EQ(terminal.Errors(), "");
}

// ---------------------------------------------------------------------------------------
// Any size, any resize: a terminal shows exactly the view of the model

// Where the model's cell should show on a terminal in the renderer's colours.
void ExpectCellShows(const TerminalEmulator::Cell& shown, const Cell& cell, bool utf8, int column, int row) {
  // PC colour to ANSI colour: the bits for blue and red change places, so 1 becomes 4 and 6
  // becomes 3. It is written out here so that the check does not lean on the renderer's own table.
  static constexpr int Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  ASSERT_EQ(shown.background, Ansi[background]) << column << "," << row;
  if (cell.character != ' ' && cell.character != 0) {
    // A blank's foreground and blinking show nowhere (an erase does not even set them).
    ASSERT_EQ(shown.foreground, Ansi[foreground & 7] + (foreground >= 8 ? 8 : 0)) << column << "," << row;
    ASSERT_EQ(shown.blink, (cell.attribute & 0x80) != 0) << column << "," << row;
  }
  if (utf8) {
    const std::string_view glyph = GlyphUtf8(cell.character);
    // A second emulator decodes the expected glyph's bytes in the same way as the screen under
    // test, so the two characters can be compared directly.
    TerminalEmulator one(2, 1);
    one.Feed(glyph);
    ASSERT_EQ(shown.character, one.At(1, 1).character) << column << "," << row << " byte " << int{cell.character};
  } else if (cell.character >= 32 && cell.character < 127) {
    // Outside UTF-8 other bytes may go out as look-alikes, so just printable ASCII has one certain
    // answer.
    ASSERT_EQ(shown.character, cell.character) << column << "," << row;
  }
}

struct RandomRun {
  std::mt19937 random;
  // Both ends are included, so Pick(0, 3) == 0 comes true about one time in four. Each call moves
  // the generator on, and adding or removing a call changes all that follows it in the run.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  int Size() {
    // Mostly around and below 80x25, now and then up to 1000.
    switch (Pick(0, 3)) {
      case 0: return Pick(1, 12);
      case 1: return Pick(13, 90);
      case 2: return Pick(20, 30);
      default: return Pick(91, 1000);
    }
  }
};

// Rounds of random frames on random terminals and resizes; with `anyModel`, each round on a
// model of its own size (else the 80x25 one).
void CheckSizesAndResizes(RandomRun& run, int rounds, bool anyModel) {
  for (int round = 0; round < rounds; ++round) {
    TerminalCaps caps;
    caps.backColourErase = run.Pick(0, 1) == 1;
    caps.eraseCharacters = run.Pick(0, 1) == 1;
    caps.lastCellSafe = run.Pick(0, 3) != 0;
    caps.utf8 = run.Pick(0, 3) != 0;
    if (!caps.utf8 && run.Pick(0, 1) == 1) caps = [&] {
      TerminalCaps alt = WithAlternateSet(caps);
      alt.utf8 = false;
      return alt;
    }();
    auto screen = std::make_unique<ScreenModel>();
    if (anyModel) {
      const int modelColumns = run.Pick(0, 1) == 0 ? run.Pick(1, 40) : run.Pick(41, 300);
      screen = std::make_unique<ScreenModel>(modelColumns, run.Pick(0, 1) == 0 ? run.Pick(1, 12) : run.Pick(13, 120));
    }
    auto front = std::make_unique<FrontBuffer>();
    TerminalOutput out(-1);
    int columns = run.Size();
    int rows = run.Size();
    // The emulator gets the same abilities as the caps. If the two disagreed, a correct frame
    // could show wrongly, or a wrong one pass.
    TerminalEmulator terminal(columns, rows, caps.backColourErase, caps.lastCellSafe, caps.utf8);
    for (int step = 0; step < 12; ++step) {
      // Change the model: cells, a blanked area, the cursor; now and then a new size.
      const int changes = run.Pick(0, 60);
      for (int i = 0; i < changes; ++i) {
        // A quarter of the cells get a random attribute and the rest share two common ones, so
        // that neighbours often have the same colours.
        const int attribute = run.Pick(0, 3) == 0 ? run.Pick(0, 255) : (run.Pick(0, 1) == 0 ? 0x07 : 0x1F);
        screen->cells[run.Pick(0, screen->columns * screen->rows - 1)] =
            Cell{static_cast<std::uint8_t>(run.Pick(0, 255)), static_cast<std::uint8_t>(attribute)};
      }
      if (run.Pick(0, 4) == 0) {
        const int top = run.Pick(1, screen->rows);
        const auto attribute = static_cast<std::uint8_t>(run.Pick(0, 1) == 0 ? 0x07 : 0x17);
        for (int row = top; row <= std::min(screen->rows, top + run.Pick(0, 10)); ++row) {
          for (int column = 1; column <= screen->columns; ++column) {
            screen->cells[ModelIndex(*screen, column, row)] = Cell{' ', attribute};
          }
        }
      }
      // The cursor is kept inside the model, which the later check that the view holds it depends
      // on.
      screen->cursorColumn = run.Pick(1, screen->columns);
      screen->cursorRow = run.Pick(1, screen->rows);
      screen->cursorVisible = run.Pick(0, 5) != 0;
      if (run.Pick(0, 3) == 0) {
        columns = run.Size();
        rows = run.Size();
        // The terminal changes size before the frame that is drawn for that size, as it does in
        // use. Until then the front buffer still describes the old one.
        terminal.Resize(columns, rows);
      }
      // Called whether or not a message is showing, so the renderer also has to cope with the call
      // at other times.
      if (run.Pick(0, 4) == 0) SmallTerminalNoticeSeen(*front);
      out.Clear();
      RenderFrame(*screen, *front, caps, columns, rows, out);
      // A frame that reached the buffer's capacity might not be held whole, so the length must
      // stay strictly below it.
      ASSERT_LT(out.View().size(), TerminalOutput::Capacity);
      terminal.Feed(out.View());
      ASSERT_EQ(terminal.Errors(), "") << columns << "x" << rows;

      const bool notice = front->notice == FrontBuffer::Notice::Showing;
      const int viewColumns = std::min(columns, screen->columns);
      // The view is as tall as the terminal, less the message's row if it shows, but no taller
      // than the model. 60x20 with the message and an 80x25 model gives 19.
      const int viewRows = std::min(rows - (notice ? 1 : 0), screen->rows);
      ASSERT_GE(viewRows, 1);
      ASSERT_EQ(viewRows, ShownModelRows(*front, columns, rows));
      // viewColumn and viewRow count the model's columns and rows hidden to the left and above.
      // Model column 75 with 35 hidden shows at column 40.
      const int shownColumn = screen->cursorColumn - front->viewColumn;
      const int shownRow = screen->cursorRow - front->viewRow;
      ASSERT_TRUE(shownColumn >= 1 && shownColumn <= viewColumns && shownRow >= 1 && shownRow <= viewRows)
          << "the cursor's cell is in the view, " << columns << "x" << rows;
      ASSERT_EQ(terminal.CursorColumn(), shownColumn);
      ASSERT_EQ(terminal.CursorRow(), shownRow);
      ASSERT_EQ(terminal.CursorVisible(), screen->cursorVisible);
      for (int row = 1; row <= rows; ++row) {
        if (notice && row == rows) {
          ASSERT_EQ(terminal.RowText(row), SmallTerminalMessage(columns));
          continue;
        }
        // Beyond the view, only what the terminal had of its own: never a cell the program wrote.
        const int lastColumn = row <= viewRows ? viewColumns : 0;
        // Looks at 90 columns at most past the view, which keeps terminals up to 1000 columns wide
        // from slowing the run.
        for (int column = lastColumn + 1; column <= std::min(columns, lastColumn + 90); ++column) {
          ASSERT_EQ(terminal.At(column, row), TerminalEmulator::Cell{}) << column << "," << row << " of " << columns << "x" << rows;
        }
        for (int column = 1; column <= lastColumn; ++column) {
          // The renderer leaves this cell out where writing it would scroll, so its content says
          // nothing about the model.
          if (!caps.lastCellSafe && column == columns && row == rows) continue;
          const Cell& cell = screen->cells[ModelIndex(*screen, column + front->viewColumn, row + front->viewRow)];
          ASSERT_NO_FATAL_FAILURE(ExpectCellShows(terminal.At(column, row), cell, caps.utf8, column, row))
              << "round " << round << " step " << step << ", " << columns << "x" << rows;
        }
      }
    }
    out.Clear();
    // The front buffer is in whatever state the random steps left it, hidden cursor and odd
    // colours included, and the hand-back has to bring all of that to the defaults.
    AppendHandBack(*front, out);
    terminal.Feed(out.View());
    EXPECT_TRUE(terminal.DefaultAttributes());
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.CursorColumn(), 1);
  }
}

TEST(RenderSizes, EverySizeAndResizeShowsTheViewAndTouchesNothingElse) {
  // A fixed seed repeats the same run, so a failure can be reproduced from the round and step it
  // prints.
  RandomRun run{std::mt19937(20261222)};
  CheckSizesAndResizes(run, 120, false);
}

TEST(RenderSizes, AModelOfAnySizeShowsTheSameWay) {
  RandomRun run{std::mt19937(20261226)};
  CheckSizesAndResizes(run, 120, true);
}

// ---------------------------------------------------------------------------------------
// The hand-back

struct HandBackCase {
  const char* name;
  int row;  // the last row that shows something, 0 for none
  int rows;
  bool hidden;
  int look;  // the colours the terminal is left in
  std::pair<int, int> cursor;
  std::string bytes;
};

TEST(RenderHandBack, LeavesTheCursorBelowWhatShowsSendingOnlyWhatIsNeeded) {
  // The cursor goes to column 1 of the row after the last one that shows something: row 23 gives
  // row 24. If that last row is also the terminal's last, the cursor goes there and a line feed
  // scrolls one free row in. Colours are reset unless they are known to be the default, and a
  // cursor already in place costs no bytes.
  const HandBackCase cases[] = {
      {"cleared", 0, 25, false, DefaultLook, {1, 1}, ""},
      {"cleared, cursor elsewhere", 0, 25, false, DefaultLook, {6, 23}, "\x1b[H"},
      {"prompt", 23, 25, false, 0x07, {6, 23}, "\x1b[0m\x1b[24H"},
      {"in colour", 23, 25, false, 0x1F, {6, 23}, "\x1b[0m\x1b[24H"},
      {"colour unknown", 23, 25, false, -1, {0, 0}, "\x1b[0m\x1b[24H"},
      {"already there", 23, 25, false, DefaultLook, {1, 24}, ""},
      {"error line", 24, 25, false, DefaultLook, {1, 24}, "\x1b[25H"},
      {"full", 25, 25, false, DefaultLook, {3, 3}, "\x1b[25H\r\n"},
      {"80x24", 24, 24, false, DefaultLook, {1, 24}, "\r\n"},
      {"hidden cursor", 0, 25, true, DefaultLook, {1, 1}, "\x1b[?25h"},
  };
  for (const HandBackCase& c : cases) {
    auto front = std::make_unique<FrontBuffer>();
    front->valid = true;
    front->columns = 80;
    front->rows = c.rows;
    front->cursorVisible = !c.hidden;
    front->look = c.look;
    front->cursorColumn = c.cursor.first;
    front->cursorRow = c.cursor.second;
    // Blanks in light grey on black count as showing nothing, so the single 'x' set below decides
    // which row is the last.
    for (ShownCell& cell : front->cells) cell = ShownCell{' ', 0x07};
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
  front->look = DefaultLook;
  front->cells[CellIndex(1, 10)].look = 0x17;
  TerminalOutput out(-1);
  AppendHandBack(*front, out);
  // A blank on blue can be seen, so row 10 is the last that shows and the cursor goes to row 11.
  // The colours are at their default already, hence no reset.
  EXPECT_EQ(std::string(out.View()), "\x1b[11H");
}

TEST(RenderHandBack, ABlankEndingClearsInTheTerminalsOwnColours) {
  auto front = std::make_unique<FrontBuffer>();
  auto screen = std::make_unique<ScreenModel>();
  screen->cells[CellIndex(1, 23)].character = 'L';
  TerminalOutput out(-1);
  RenderFrame(*screen, *front, TerminalCaps{}, 80, 25, out);
  out.Clear();
  AppendBlankEnding(*front, out);
  // Adds no bytes: the blank ending also records in the front buffer that the screen is clear, the
  // cursor at home and the colours at their default. The two calls belong in this order.
  AppendHandBack(*front, out);
  EXPECT_EQ(std::string(out.View()), std::string(ClearSequence));
}

TEST(RenderHandBack, AChildGetsDefaultColoursAndTheCursorThenEverythingIsDrawnAgain) {
  auto front = std::make_unique<FrontBuffer>();
  auto screen = std::make_unique<ScreenModel>();
  screen->cursorVisible = false;
  TerminalOutput out(-1);
  RenderFrame(*screen, *front, TerminalCaps{}, 80, 25, out);
  out.Clear();
  AppendChildHandOver(*front, out);
  // The cursor is shown for the child even though the model hides it.
  EXPECT_EQ(std::string(out.View()), "\x1b[0m\x1b[?25h");
  out.Clear();
  RenderFrame(*screen, *front, TerminalCaps{}, 80, 25, out);
  // The child may have written anywhere, so the frame after it starts with a full clear and hides
  // the cursor again.
  EXPECT_EQ(std::string(out.View()), "\x1b[0;37;40m\x1b[H\x1b[2J\x1b[?25l");
}

TEST(KnownTerminals, TypesThatNeedNoTerminfoToClear) {
  for (const char* term : {"xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color", "linux", "vt100"}) {
    EXPECT_TRUE(KnownAnsiTerminal(term)) << term;
  }
  for (const char* term : {"", "dumb", "vt52", "unknown"}) EXPECT_FALSE(KnownAnsiTerminal(term)) << term;
}

// ---------------------------------------------------------------------------------------
// Plain rows

class PlainRowsTest : public testing::Test {
 protected:
  // Gives the bytes of one telling. front_ lasts for the test and holds what was told before, so a
  // second call gives what is new since the first.
  std::string Tell(bool utf8 = true, bool waitsForKey = true) {
    TerminalOutput out(-1);
    RenderPlainRows(*screen_, front_, utf8, waitsForKey, out);
    return std::string(out.View());
  }
  void PutText(int column, int row, std::string_view text) {
    for (char c : text) screen_->cells[CellIndex(column++, row)] = Cell{static_cast<std::uint8_t>(c), 0x1F};
  }
  void Blank(int row) {
    for (int column = 1; column <= 80; ++column) screen_->cells[CellIndex(column, row)] = Cell{' ', 0x07};
  }

  std::unique_ptr<ScreenModel> screen_ = std::make_unique<ScreenModel>();
  PlainFront front_;
};

TEST_F(PlainRowsTest, ChangedRowsInOrderAndTheCursorsRowLastWithTheCursorOnIt) {
  PutText(21, 1, "Jotta      Installation");
  PutText(3, 5, "\xda\xc4\xc4\xbf");
  PutText(1, 24, "Shall we continue ?[Y]");
  screen_->cursorColumn = 21;
  screen_->cursorRow = 24;
  // Leading blanks are kept and trailing ones dropped. The cursor's row is printed whole, then a
  // carriage return and its first 20 characters again, which leaves the terminal's cursor at
  // column 21, on the 'Y'. That places it without any escape code.
  EXPECT_EQ(Tell(), "                    Jotta      Installation\r\n"
                    "  \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90\r\n"
                    "Shall we continue ?[Y]\rShall we continue ?[");
  EXPECT_EQ(Tell(), "");  // nothing changed, the cursor where it was
  // Typed over: the echo is told as it goes.
  screen_->cells[CellIndex(21, 24)].character = 'y';
  screen_->cursorColumn = 22;
  // Brings front_ up to date with a character already echoed elsewhere; otherwise the next telling
  // would print the whole row again. The last argument says whether Enter ended the line.
  PlainEchoTold(*screen_, front_, false);
  EXPECT_EQ(Tell(), "");
}

// A model wider and taller than 80x25 is told whole: a row past column 80, a row past 25; a
// model of another size afterwards is told afresh.
TEST(PlainRowsSizes, AModelOfAnySizeIsToldWhole) {
  ScreenModel wide(100, 30);
  for (int column = 1; column <= 100; ++column) wide.cells[ModelIndex(wide, column, 2)].character = 'w';
  wide.cells[ModelIndex(wide, 3, 30)].character = 'z';
  wide.cursorColumn = 1;
  wide.cursorRow = 1;
  PlainFront front;
  TerminalOutput out(-1);
  RenderPlainRows(wide, front, true, true, out);
  // The cursor's row is blank here, so nothing is printed for it and the output ends with a
  // finished line.
  EXPECT_EQ(std::string(out.View()), std::string(100, 'w') + "\r\n  z\r\n");
  ScreenModel small(4, 2);
  small.cells[ModelIndex(small, 1, 2)].character = 's';
  out.Clear();
  RenderPlainRows(small, front, true, false, out);
  EXPECT_EQ(std::string(out.View()), "s\r\n");
}

TEST_F(PlainRowsTest, ANewScreenTellsOnlyWhatChangedAndNotBlankRows) {
  PutText(1, 1, "title");
  PutText(1, 10, "old line");
  PutText(1, 23, "What Drive[C]");
  screen_->cursorColumn = 12;
  screen_->cursorRow = 23;
  Tell();
  Blank(10);
  PutText(1, 11, "new line");
  PutText(1, 23, "What Drive?[C]");
  screen_->cursorColumn = 13;
  // The first telling stopped in the middle of the prompt's row, so a line end comes first. The
  // title did not change and row 10 is now blank, so neither is told. "What Drive?[" has 12
  // characters, which puts the cursor at 13.
  EXPECT_EQ(Tell(), "\r\nnew line\r\nWhat Drive?[C]\rWhat Drive?[");
}

TEST_F(PlainRowsTest, APromptWithItsCursorAtTheEndIsPrintedUpToTheCursor) {
  PutText(1, 23, "LOG: ");
  screen_->cursorColumn = 6;
  screen_->cursorRow = 23;
  // The blank after the colon is kept because the cursor stands behind it, and no carriage return
  // is needed since the text ends right at the cursor.
  EXPECT_EQ(Tell(), "LOG: ");
  // Typed, Enter, and the next prompt on a cleared screen.
  PutText(6, 23, "plain one");
  screen_->cursorColumn = 1;
  screen_->cursorRow = 24;
  // With Enter told, the terminal is at the start of a new line. That is why the next prompt comes
  // without a line end before it.
  PlainEchoTold(*screen_, front_, true);
  Blank(23);
  PutText(1, 23, "LOG: ");
  screen_->cursorColumn = 6;
  screen_->cursorRow = 23;
  EXPECT_EQ(Tell(), "LOG: ");
}

TEST_F(PlainRowsTest, AQuestionAskedAgainPutsTheCursorBackOnIt) {
  PutText(1, 24, "Shall we continue ?[x]");
  screen_->cursorColumn = 21;
  screen_->cursorRow = 24;
  Tell();
  screen_->cursorColumn = 1;
  screen_->cursorRow = 25;
  PlainEchoTold(*screen_, front_, true);  // the Enter after the refused answer
  screen_->cursorColumn = 21;
  screen_->cursorRow = 24;
  // The row's text is the same as before, but Enter took the terminal's cursor off it, so the
  // question is printed again to have the cursor on the answer.
  EXPECT_EQ(Tell(), "Shall we continue ?[x]\rShall we continue ?[");
}

TEST_F(PlainRowsTest, OutsideUtf8FramesAreAsciiAndNothingIsEverAnEscape) {
  PutText(3, 5, "\xc9\xcd\xbb \x1b[2J \x01");
  screen_->cursorVisible = false;
  const std::string told = Tell(false);
  // Double-line corners become '+', the escape byte '<' and byte 0x01 '?'. With the cursor hidden
  // the row is simply ended, not left open for an answer.
  EXPECT_EQ(told, "  +-+ <[2J ?\r\n");
  EXPECT_EQ(told.find('\x1b'), std::string::npos);
}

TEST_F(PlainRowsTest, AtTheEndTheRowsComeInTheirOrder) {
  PutText(1, 1, "title");
  PutText(1, 10, "closing page");
  screen_->cursorColumn = 1;
  screen_->cursorRow = 1;
  // With no key awaited the cursor's row is not held back to the end, so the title in row 1 stays
  // before the closing page.
  EXPECT_EQ(Tell(true, false), "title\r\nclosing page\r\n");
}

TEST_F(PlainRowsTest, HandBackEndsTheLine) {
  TerminalOutput out(-1);
  AppendPlainHandBack(front_, out);
  // Nothing was told yet, so there is no open line to end. As this adds no bytes, the same buffer
  // can serve for the second check.
  EXPECT_EQ(std::string(out.View()), "");
  PutText(1, 1, "x");
  Tell();
  AppendPlainHandBack(front_, out);
  // The 'x' is in the cursor's row, which is left without a line end, so the hand-back supplies it
  // and what follows starts on a line of its own.
  EXPECT_EQ(std::string(out.View()), "\r\n");
}

}  // namespace
