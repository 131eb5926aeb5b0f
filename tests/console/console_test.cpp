// SPDX-License-Identifier: MIT
// The console operations on the screen model, and ReadTypedLine and ReadKey fed keys
// without a terminal.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/dos/codepage.h"
#include "host/terminal/console.h"
#include "host/dos/files.h"
#include "host/dos/program_face.h"
#include "host/terminal/keys.h"
#include "host/terminal/screen_model.h"
#include "tests/support/console_feed.h"

namespace {

// Drives the console without a terminal: writes land in the cells of the screen model, plain text
// is collected in output_, and keys come from FeedKeys. Tests then read back cells, rows and the
// cursor. The console's state is shared by the whole process, so each test starts with a reset,
// and a test that changes the program name has to clear it again.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHostUtf8(true);
    ResetConsole();
    CaptureConsoleOutput(&output_);
  }
  void TearDown() override {
    // The console holds a pointer to output_, so it is withdrawn before the fixture and its string
    // are destroyed.
    CaptureConsoleOutput(nullptr);
    // Reading the code also clears it; a code left pending would silence the writes and reads of
    // the next test.
    IoResult();
  }
  static const Cell& At(int column, int row) { return Screen().cells[CellIndex(column, row)]; }
  // The row's code page bytes with trailing blanks removed, so "" means blank up to the end of the
  // range. Leading blanks stay, but a text that ends in blanks cannot be told from one without
  // them.
  static std::string RowText(int row, int from = 1, int to = ScreenColumns) {
    std::string text;
    for (int column = from; column <= to; ++column) text.push_back(static_cast<char>(At(column, row).character));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  static std::pair<int, int> Cursor() { return {CursorColumn(), CursorRow()}; }
  // A line typed at "LOG: " on row 23, as the prompt loop reads it.
  static Text126 ReadAtThePrompt(bool* atEnd = nullptr) {
    // The prompt takes columns 1 to 5, so typed text starts at column 6 and 75 characters fit on
    // row 23 before it wraps.
    MoveCursor(1, 23);
    ConsoleWrite("LOG: ");
    return ReadTypedLine(atEnd);
  }

  std::string output_;
};

TEST_F(ConsoleTest, StartsInLightGreyOnBlackAtTheTopLeft) {
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  ConsoleWrite("a");
  EXPECT_EQ(At(1, 1), (Cell{'a', 0x07}));
}

// a, b and c fill columns 78 to 80; d and e go on at the start of row 2, which leaves the cursor
// in column 3.
TEST_F(ConsoleTest, WrapsAfterColumn80) {
  MoveCursor(78, 1);
  ConsoleWrite("abcde");
  EXPECT_EQ(RowText(1, 78), "abc");
  EXPECT_EQ(RowText(2), "de");
  EXPECT_EQ(Cursor(), std::make_pair(3, 2));
}

// The scroll comes with the character itself, not with the next one: x is already on row 24 and
// the cursor on a blank row 25 when the write returns.
TEST_F(ConsoleTest, ACharacterInTheLastCellScrolls) {
  MoveCursor(1, 1);
  ConsoleWrite("top");
  MoveCursor(1, 2);
  ConsoleWrite("second");
  MoveCursor(80, 25);
  ConsoleWrite("x");
  EXPECT_EQ(RowText(1), "second");
  EXPECT_EQ(At(80, 24).character, 'x');
  EXPECT_EQ(RowText(25), "");
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

// The line end on row 24 only moves down to row 25. The one on row 25 shifts everything up a row,
// so "on 24" ends on row 23, still from column 5, and "first" is lost.
TEST_F(ConsoleTest, LineEndOnRow25ScrollsAndOnRow24DoesNot) {
  MoveCursor(1, 1);
  ConsoleWrite("first");
  MoveCursor(5, 24);
  ConsoleWriteLine("on 24");
  EXPECT_EQ(RowText(1), "first");
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
  ConsoleWriteLine("on 25");
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(23, 5), "on 24");
  EXPECT_EQ(RowText(24), "on 25");
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, ScrolledInRowTakesTheCurrentColours) {
  SetBackground(1);
  MoveCursor(1, 25);
  ConsoleWriteLine();
  // Background 1 * 16 + foreground 7 gives 0x17. Row 24 now holds what was row 25, blank since the
  // reset, and keeps its old 0x07.
  EXPECT_EQ(At(40, 25).attribute, 0x17);
  EXPECT_EQ(At(40, 24).attribute, 0x07);
}

struct ColourCase {
  int text;
  int background;
  std::uint8_t attribute;
};

// Text 20 on background 1, worked through: 20 mod 16 is 4, being above 15 adds the blink bit 0x80,
// and the background adds 0x10, together 0x94. A background never reaches the blink bit: 15 mod 8
// is 7, which gives 0x7F with text 15.
TEST_F(ConsoleTest, ColourRules) {
  const ColourCase cases[] = {
      {15, 1, 0x1F}, {2, 1, 0x12}, {4, 1, 0x14}, {7, 0, 0x07}, {0, 7, 0x70},
      {16, 0, 0x80},   // above 15: mod 16, blinking
      {20, 1, 0x94},   // red on blue, blinking
      {31, 0, 0x8F},
      {15, 8, 0x0F},   // backgrounds mod 8
      {15, 9, 0x1F},
      {15, 15, 0x7F},
  };
  for (const ColourCase& c : cases) {
    SetTextColour(c.text);
    SetBackground(c.background);
    MoveCursor(1, 1);
    ConsoleWrite("c");
    EXPECT_EQ(int{At(1, 1).attribute}, int{c.attribute}) << c.text << " on " << c.background;
  }
}

TEST_F(ConsoleTest, ClearScreenBlanksInTheCurrentColours) {
  ConsoleWrite("something");
  SetTextColour(15);
  SetBackground(1);
  MoveCursor(10, 10);
  ClearScreen();
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  for (int i = 0; i < ScreenCells; ++i) EXPECT_EQ(Screen().cells[i], (Cell{' ', 0x1F})) << i;
}

TEST_F(ConsoleTest, OffScreenMovesAreIgnored) {
  MoveCursor(7, 9);
  // A bad position is ignored as a whole, not clamped: (81, 1) neither goes to column 80 nor
  // changes the row.
  const std::pair<int, int> offScreen[] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-1, -1}, {100, 100}};
  for (auto [column, row] : offScreen) {
    MoveCursor(column, row);
    EXPECT_EQ(Cursor(), std::make_pair(7, 9)) << column << "," << row;
  }
  // The far corner is accepted, so the limits are inclusive.
  MoveCursor(80, 25);
  EXPECT_EQ(Cursor(), std::make_pair(80, 25));
}

// The width is a minimum: 42 in 5 gets three blanks, 12345 in 3 stays whole, and a width of 0 or
// below adds nothing.
TEST_F(ConsoleTest, NumbersRightAlignedNeverCut) {
  const struct {
    long value;
    int width;
    std::string_view text;
  } cases[] = {{42, 5, "   42"}, {12345, 3, "12345"}, {-7, 3, " -7"}, {0, 0, "0"}, {9, 1, "9"}, {1, -4, "1"}};
  for (const auto& c : cases) {
    // Also brings the cursor back to column 1, which the cursor check below counts from.
    ClearScreen();
    ConsoleWriteNumber(c.value, c.width);
    EXPECT_EQ(RowText(1), c.text);
    EXPECT_EQ(CursorColumn(), static_cast<int>(c.text.size()) + 1);
  }
}

TEST_F(ConsoleTest, PlainOutputCarriesNoEscapeCodes) {
  ClearScreen();
  MoveCursor(1, 23);
  SetTextColour(15);
  SetBackground(1);
  ConsoleWrite("LOG: ");
  ConsoleWriteLine("\x82t\xe9");
  // The length is given because the text ends in a zero byte, which a plain literal would lose.
  // The escape byte comes out as its code page glyph, an arrow, so "[2J" is harmless text; the
  // zero byte becomes a blank.
  ConsoleWrite(std::string_view("\x01\x1b[2J\x00", 6));
  EXPECT_EQ(output_, "LOG: \xc3\xa9t\xce\x98\n\xe2\x98\xba\xe2\x86\x90[2J ");
  EXPECT_EQ(output_.find('\x1b'), std::string::npos);
}

// A character the host's set has is translated (0x9B becomes the cent sign 0xA2 in ISO-8859-1);
// one it lacks falls back to a plain letter (c in ASCII, and a for 0xE0). The escape byte becomes
// "<" in both sets.
TEST_F(ConsoleTest, PlainOutputOutsideUtf8IsInTheLocalesSetWithoutControls) {
  SetHostCharset("ISO-8859-1");
  ConsoleWriteLine("\x82\x1b!\x9b\xe0");
  SetHostCharset("ANSI_X3.4-1968");
  ConsoleWriteLine("\x82\x1b!\x9b");
  EXPECT_EQ(output_, "\xe9<!\xa2" "a\ne<!c\n");
}

TEST_F(ConsoleTest, NothingIsWrittenOrReadWhileAFileCodeIsPending) {
  FeedKeys("typed\r");
  SetIoError(101);
  ConsoleWrite("lost");
  ConsoleWriteLine("lost");
  ConsoleWriteNumber(5, 2);
  bool atEnd = true;
  EXPECT_EQ(ReadTypedLine(&atEnd), "");
  // atEnd starts as true, so this proves that the refused read stores false. A caller therefore
  // does not mistake a pending file code for the end of the input.
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(output_, "");
  // Fetching the code clears it, which is what lets the next read go through.
  EXPECT_EQ(IoResult(), 101);
  EXPECT_EQ(ReadTypedLine(&atEnd), "typed");  // the keys were left for later
}

// Typed lines, fed as a terminal sends them; '|' in a case stands for a quiet moment.
struct TypedCase {
  const char* name;
  std::string_view keys;
  std::string_view line;
  std::string_view echo;  // row 23 from column 6 after the line
};

class TypedLineTest : public ConsoleTest, public testing::WithParamInterface<TypedCase> {};

TEST_P(TypedLineTest, ReadsAndEchoes) {
  const TypedCase& c = GetParam();
  std::string keys;
  // Each FeedKeys call ends in a quiet moment. That is how a lone Esc counts as the key itself;
  // followed at once by more bytes it could be the start of a sequence.
  for (char k : c.keys) {
    if (k == '|') {
      FeedKeys(keys);
      keys.clear();
    } else {
      keys.push_back(k);
    }
  }
  FeedKeys(keys);
  MoveCursor(1, 23);
  ConsoleWrite("LOG: ");
  bool atEnd = true;
  Text126 line = ReadTypedLine(&atEnd);
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(std::string(line.View()), std::string(c.line));
  EXPECT_EQ(RowText(23, 6), std::string(c.echo));
  EXPECT_EQ(Cursor(), std::make_pair(1, 24));  // Enter echoes a line end
}

// Tabs count screen columns, not characters of the line. With the prompt in columns 1 to 5, "a"
// stands in column 6 and a Tab fills 7 and 8, so b lands in 9. After "abc" the cursor is already
// on stop 9, so two Tabs lead to 17 and 25. Inside a paste, control bytes are dropped rather than
// obeyed: Esc, Ctrl-C and Backspace vanish and "[1m" stays as text. A broken UTF-8 sequence
// becomes one "?" and the character behind it survives.
const TypedCase kTypedCases[] = {
    {"Plain", "ok at 14:30\r", "ok at 14:30", "ok at 14:30"},
    {"LfEndsToo", "ok\n", "ok", "ok"},
    {"Empty", "\r", "", ""},
    {"LeadingBlanksKept", "  two\r", "  two", "  two"},
    {"Backspace", "abx\x7f\x08" "c\r", "ac", "ac"},
    {"EscDeletesTheLine", "wrong|\x1b|right\r", "right", "right"},
    {"ArrowsAndFunctionKeysIgnored", "a\x1b[A\x1b[D\x1bOP\x1b[15~\x1b[5~b\r", "ab", "ab"},
    {"ControlKeysIgnored", std::string_view("a\x01\x1a\x00" "b\r", 6), "ab", "ab"},
    // A Tab is kept, and echoed as blanks to the next tab stop (columns 9, 17...).
    {"TabIsKept", "a\tb\r", "a\tb", "a  b"},
    {"TabAtATabStopTakesEightCells", "abc\t\tx\r", "abc\t\tx", "abc" "        " "        " "x"},
    {"BackspaceTakesTheWholeTabBack", "a\t\x7f" "b\r", "ab", "ab"},
    {"PastedTabIsKept", "\x1b[200~x\ty\x1b[201~\r", "x\ty", "x  y"},
    {"Utf8Keys", "caf\xc3\xa9 \xe2\x96\x91\r", "caf\x82 \xb0", "caf\x82 \xb0"},
    {"BrokenUtf8", "a\xc3z\xff\r", "a?z?", "a?z?"},
    {"CtrlZNeverReachesTheLine", "end\x1a\r", "end", "end"},
    {"ReportsLeaveNothing", "a\x1b[<64;1;1M\x1b[M !!\x1b]11;rgb:0/0/0\x07\x1bP1$r\x1b\\\x1b[I\x1b[2;3Rb\r", "ab", "ab"},
    {"PasteIsTyped", "ty\x1b[200~ped \x1b[1m\x03\x7fok\x1b[201~\r", "typed [1mok", "typed [1mok"},
    {"PastedLineEndEndsTheLine", "\x1b[200~one\r\ntwo\x1b[201~", "one", "one"},
};

// Each pasted line is a line of its own, said to be pasted; a typed Enter after a paste is not.
TEST_F(ConsoleTest, PastedLinesAreSaidToBePasted) {
  // The key that ends a line decides, not its text: "last" is pasted but ended by a typed Enter,
  // so it is not reported as pasted. After "first" the CR LF pair is a single line end and gives
  // one empty line. The 130 p's are cut to 126, and the excess does not spill into the next line.
  FeedKeys("\x1b[200~first\r\r\nx\n" + std::string(130, 'p') + "\rlast\x1b[201~\r\x1b[200~\r\x1b[201~typed\r");
  const struct {
    std::string line;
    bool pasted;
  } lines[] = {{"first", true}, {"", true}, {"x", true}, {std::string(126, 'p'), true},
               {"last", false}, {"", true}, {"typed", false}};
  for (const auto& wanted : lines) {
    bool atEnd = true;
    EXPECT_EQ(std::string(ReadTypedLine(&atEnd).View()), wanted.line);
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(TypedLinePasted(), wanted.pasted) << wanted.line;
  }
}

// The case's name becomes part of the test's name, so googletest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Console, TypedLineTest, testing::ValuesIn(kTypedCases),
                         [](const testing::TestParamInfo<TypedCase>& param) { return std::string(param.param.name); });

// The same keys under a host name (readline's keys) and under a DOS name (DOS's): the line,
// and row 23 from column 6 as the echo leaves it. Under the DOS name the cursor and editing
// keys do nothing.
struct FaceKeysCase {
  const char* name;
  std::string_view keys;
  std::string_view hostLine;  // also what row 23 shows from column 6
  std::string_view dosLine;
};

class FaceKeysTest : public ConsoleTest, public testing::WithParamInterface<FaceKeysCase> {
 protected:
  void TearDown() override {
    // The program name outlives the fixture; left set, it would decide the editing keys of later
    // tests.
    SetProgramName(nullptr);
    ConsoleTest::TearDown();
  }
};

TEST_P(FaceKeysTest, EditsAsEachFaceDoes) {
  const FaceKeysCase& c = GetParam();
  // The first name selects the host's editing keys, the second the DOS ones. The keys are fed anew
  // for each, since the loop below reads until the input ends.
  for (const char* name : {"jl", "JOTTA.EXE"}) {
    SCOPED_TRACE(name);
    SetProgramName(name);
    ResetConsole();
    CaptureConsoleOutput(&output_);
    FeedKeys(c.keys);
    // The last of the lines typed, as the prompt loop reads each.
    std::string line;
    std::string shown;
    std::pair<int, int> cursor;
    for (;;) {
      // Clears the previous line and its echo, so rows 23 and 24 show just the line now being
      // read.
      ClearScreen();
      bool atEnd = false;
      const Text126 typed = ReadAtThePrompt(&atEnd);
      // Leaves before the assignments, so the empty result at the end of the input does not
      // replace the last real line.
      if (atEnd) break;
      line = typed.View();
      // Joins the two parts of a wrapped line: the first 75 characters from row 23 and the rest
      // from row 24.
      shown = RowText(23, 6) + RowText(24);
      cursor = Cursor();
    }
    const std::string_view wanted = HostFace() ? c.hostLine : c.dosLine;
    EXPECT_EQ(line, wanted);
    EXPECT_EQ(shown, wanted);
    // A line above 75 characters ends on row 24, so its Enter leads to row 25. The long case has
    // 81: 75 on row 23 and 6 on row 24.
    EXPECT_EQ(cursor, std::make_pair(1, wanted.size() > 75 ? 25 : 24));
  }
}

// Under the DOS name the text is what remains once the editing keys are ignored: in "ac", Left,
// "b" the b simply follows, giving "acb", and a Backspace takes the last character wherever Left
// was pressed. The Ctrl-K case steps one further left to delete the blank too, as RowText would
// hide it at the end of the row. Some literals are split because a hex escape would otherwise
// swallow a following letter such as a or b.
const FaceKeysCase kFaceKeysCases[] = {
    {"InsertAfterLeft", "ac\x1b[Db\r", "abc", "acb"},
    {"HomeAndEnd", "bc\x1b[Ha\x1b[Fd\r", "abcd", "bcad"},
    {"CtrlAAndCtrlE", "bc\x01" "a\x05" "d\r", "abcd", "bcad"},
    {"BackspaceInTheMiddleClosesTheGap", "abxc\x1b[D\x7f\r", "abc", "abx"},
    {"DeleteUnderTheCursor", "abxc\x1b[D\x1b[D\x1b[3~\r", "abc", "abxc"},
    {"CtrlUAndTheTailMovesLeft", "wrong right\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x15\r", "right", "wrong right"},
    {"CtrlKBlanksTheTail", "keep gone\x1b" "b\x1b[D\x0b\r", "keep", "keep gone"},
    {"CtrlWDeletesAWord", "one two\x1b[D\x1b[D\x1b[D\x17\r", "two", "one two"},
    {"AltBackspaceDeletesAWord", "a/b/c\x1b\x7f\r", "a/b/", "a/b/c"},
    {"AltBAndAltF", "one two\x1b" "b\x1b" "bX\x1b" "fY\r", "XoneY two", "one twoXY"},
    {"UpBringsTheLastLineBack", "earlier\r\x1b[A!\r", "earlier!", "!"},
    {"LongLineEditedAcrossTheWrap", "0123456789012345678901234567890123456789012345678901234567890123456789"
                                    "0123456789\x1b[H>\r",
     ">0123456789012345678901234567890123456789012345678901234567890123456789" "0123456789",
     "0123456789012345678901234567890123456789012345678901234567890123456789" "0123456789>"},
};

INSTANTIATE_TEST_SUITE_P(Console, FaceKeysTest, testing::ValuesIn(kFaceKeysCases),
                         [](const testing::TestParamInfo<FaceKeysCase>& param) { return std::string(param.param.name); });

// Under a host name, what stands behind a Tab inserted or deleted before it moves to its
// new tab stop, and what the line no longer covers is blanked.
TEST_F(ConsoleTest, EditsBeforeATabLayTheRestOutAgain) {
  SetProgramName("jl");
  // In the first case a stands in column 6 and b at tab stop 9. Inserting x moves a to 7, and the
  // Tab shrinks to one blank, so b stays in 9. In the second, the new Tab pushes x to 9 and a to
  // 10, so the old Tab now reaches stop 17. The third deletes that first Tab, and the b left in
  // column 17 must be blanked.
  const struct {
    std::string_view keys;
    std::string_view line;
    std::string_view row;  // row 23 from column 6
  } cases[] = {
      {"a\tb\x1b[Hx\r", "xa\tb", "xa b"},
      {"a\tb\x1b[Hx\x1b[H\t\r", "\txa\tb", "   xa      b"},
      {"\txa\tb\x1b[H\x1b[3~\r", "xa\tb", "xa b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ResetConsole();
    CaptureConsoleOutput(&output_);
    FeedKeys(c.keys);
    EXPECT_EQ(ReadAtThePrompt(), c.line);
    EXPECT_EQ(RowText(23, 6), c.row);
  }
  // The plain fixture's TearDown does not reset the program name, so the test does it itself.
  SetProgramName(nullptr);
}

// Under a host name, Ctrl-D on an empty line ends the input: no line, nothing echoed;
// the next read takes what follows. Under a DOS name it is ignored.
TEST_F(ConsoleTest, CtrlDOnAnEmptyLineEndsTheInputUnderAHostName) {
  SetProgramName("jl");
  // Ctrl-A goes to the start, the first two Ctrl-D delete a and b under the cursor, and only the
  // third finds the line empty and ends the input.
  FeedKeys("ab\x01\x04\x04\x04next\r");
  bool atEnd = false;
  EXPECT_EQ(ReadTypedLine(&atEnd), "");
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(ReadTypedLine(&atEnd), "next");
  EXPECT_FALSE(atEnd);
  SetProgramName("L.EXE");
  FeedKeys("\x04x\r");
  EXPECT_EQ(ReadTypedLine(&atEnd), "x");
  EXPECT_FALSE(atEnd);
  SetProgramName(nullptr);
}

TEST_F(ConsoleTest, EchoIsInTheCurrentColours) {
  SetTextColour(14);
  SetBackground(1);
  FeedKeys("ab\x7f\r");
  MoveCursor(10, 5);
  ReadTypedLine();
  EXPECT_EQ(At(10, 5), (Cell{'a', 0x1E}));
  EXPECT_EQ(At(11, 5), (Cell{' ', 0x1E}));  // taken back in the same colours
}


// The line holds 126 of the 130 k's, 75 on row 23 and 51 on row 24, and Esc has to blank both
// rows. Of the 80 m's five wrap, and the five Backspaces remove exactly those.
TEST_F(ConsoleTest, LongLineWrapsAndIsErasedAcrossTheWrap) {
  std::string keys(130, 'k');
  keys += "\x1b|";
  keys += std::string(80, 'm');
  keys += std::string(5, '\x7f');
  keys += "\r";
  // Esc alone needs its quiet moment: feed the part after it separately.
  const std::size_t cut = keys.find('|');
  // The bar only marks the cut and is not fed.
  FeedKeys(keys.substr(0, cut));
  FeedKeys(keys.substr(cut + 1));
  MoveCursor(1, 23);
  ConsoleWrite("LOG: ");
  Text126 line = ReadTypedLine();
  EXPECT_EQ(std::string(line.View()), std::string(75, 'm'));
  EXPECT_EQ(RowText(23, 6), std::string(75, 'm'));
  EXPECT_EQ(RowText(24), "");
  EXPECT_EQ(RowText(25), "");
  // The 75th character fills column 80, so the cursor already stands on row 24 when Enter moves it
  // to row 25.
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, TypedLineStopsAt126) {
  FeedKeys(std::string(130, 'q') + "\r");
  MoveCursor(1, 23);
  ConsoleWrite("LOG: ");
  Text126 line = ReadTypedLine();
  EXPECT_EQ(line.Length(), 126u);
  // 75 on row 23 (from column 6), 51 on row 24; nothing further was echoed.
  EXPECT_EQ(RowText(23, 6), std::string(75, 'q'));
  EXPECT_EQ(RowText(24), std::string(51, 'q'));
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

// Six digits fill columns 75 to 80 and scroll the screen once; Enter on row 25 scrolls it again.
// The typed line, begun on row 25, therefore ends on rows 23 and 24.
TEST_F(ConsoleTest, EchoOnTheLastRowScrolls) {
  MoveCursor(1, 1);
  ConsoleWrite("gone");
  MoveCursor(75, 25);
  FeedKeys("0123456789\r");
  EXPECT_EQ(ReadTypedLine(), "0123456789");
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(23, 75), "012345");
  EXPECT_EQ(RowText(24), "6789");
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, EndOfInput) {
  FeedKeys("first\rlast without enter");
  bool atEnd = true;
  EXPECT_EQ(ReadTypedLine(&atEnd), "first");
  EXPECT_FALSE(atEnd);
  // A line cut off by the end of the input is returned as an ordinary line with atEnd false. The
  // end is reported by the next read and stays reported, to ReadKey as well.
  EXPECT_EQ(ReadTypedLine(&atEnd), "last without enter");  // nothing typed is lost
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(ReadTypedLine(&atEnd), "");
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(ReadTypedLine(&atEnd), "");
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(ReadKey(), KeyEndOfInput);
}

TEST_F(ConsoleTest, ReadKeyGivesKeysWithoutEcho) {
  FeedKeys("a\x1b[B\x1b[6~\x01\x1b[C\r");
  // Fed apart and last, with nothing behind it, so it is read as the Esc key and not as the start
  // of a sequence.
  FeedKeys("\x1b");
  const int expected[] = {'a', KeyDown, KeyPageDown, ControlKey('A'), KeyRight, KeyEnter, KeyEscape, KeyEndOfInput};
  for (int key : expected) EXPECT_EQ(ReadKey(), key);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(output_, "");
}

// Fed keys are all there at once: a wait with a limit takes them as ReadKey does, and
// without a terminal the screen model has just one size.
TEST_F(ConsoleTest, ReadKeyWithinTakesKeysThatAreThere) {
  FeedKeys("q\x1b[5~\x01");
  FeedKeys("\x1b");
  const int expected[] = {'q', KeyPageUp, ControlKey('A'), KeyEscape, KeyEndOfInput};
  // The limit of 0 does not turn a waiting key into a timeout, and the end of the input is still
  // reported as such.
  for (int key : expected) EXPECT_EQ(ReadKeyWithin(0), key);
  EXPECT_EQ(ShownScreenRows(), ScreenRows);
  EXPECT_EQ(output_, "");
}

using ConsoleDeathTest = ConsoleTest;

TEST_F(ConsoleDeathTest, CtrlCWhileReadingALineEndsWith255) {
  // The statement runs in a child process, so neither the exit nor the keys fed there touch this
  // one. Returning from the read would fail the test: what was typed before Ctrl-C is given up and
  // the Enter after it is not reached.
  EXPECT_EXIT(
      {
        FeedKeys("half typed\x03more\r");
        ReadTypedLine();
      },
      testing::ExitedWithCode(255), "");
}

TEST_F(ConsoleDeathTest, CtrlCAtReadKeyEndsWith255) {
  // Ctrl-C is not handed back as a control key the way Ctrl-A is; it ends the program from here
  // too.
  EXPECT_EXIT(
      {
        FeedKeys("\x03");
        ReadKey();
      },
      testing::ExitedWithCode(255), "");
}

}  // namespace
