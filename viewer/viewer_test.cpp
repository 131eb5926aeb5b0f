// The viewer's paging, its status line, the lines it reads and the page it draws.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "host/terminal/keys.h"
#include "host/terminal/screen_model.h"
#include "viewer/pager.h"
#include "viewer/view_file.h"
#include "viewer/view_screen.h"

namespace {

// One key press. The tops are zero-based line indexes, and a page is 24 rows, so the furthest top
// is the line count less 24, or 0 for a shorter file.
struct KeyCase {
  int lineCount;
  int top;
  int key;
  int expectedTop;
  PagerAnswer expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `KeyCase`. Without it a failing case is printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.lineCount << " lines, top " << c.top << ", key " << c.key;
}

class PagerKeys : public testing::TestWithParam<KeyCase> {};

// The key acts on the pager in place, so the press has to come before the top is looked at. The
// line count is compared too, as a key may move the page but not alter the file's length.
TEST_P(PagerKeys, MoveWithinTheFile) {
  const KeyCase& c = GetParam();
  Pager pager{c.lineCount, c.top};
  EXPECT_EQ(PagerKey(pager, c.key), c.expected);
  EXPECT_EQ(pager.top, c.expectedTop);
  EXPECT_EQ(pager.lineCount, c.lineCount);
}

// Page keys move by a full 24 rows and are clamped at both ends: from top 72 of 100 lines, 72 + 24
// = 96 is held at 100 - 24 = 76, and from 6 a page up stops at 0. `Moved` is expected just where
// the top differs, so a key pressed against either end has to answer `Unchanged`.
INSTANTIATE_TEST_SUITE_P(Keys, PagerKeys, testing::Values(
    // A file shorter than a page never moves.
    KeyCase{10, 0, KeyDown, 0, PagerAnswer::Unchanged},
    KeyCase{10, 0, KeyPageDown, 0, PagerAnswer::Unchanged},
    KeyCase{10, 0, KeyEnd, 0, PagerAnswer::Unchanged},
    KeyCase{0, 0, KeyDown, 0, PagerAnswer::Unchanged},
    KeyCase{0, 0, KeyUp, 0, PagerAnswer::Unchanged},
    // Exactly one page: the last page is the first.
    KeyCase{24, 0, KeyDown, 0, PagerAnswer::Unchanged},
    KeyCase{25, 0, KeyDown, 1, PagerAnswer::Moved},
    KeyCase{25, 1, KeyDown, 1, PagerAnswer::Unchanged},
    // Lines and pages in a long file.
    KeyCase{100, 0, KeyUp, 0, PagerAnswer::Unchanged},
    KeyCase{100, 5, KeyUp, 4, PagerAnswer::Moved},
    KeyCase{100, 0, KeyPageDown, 24, PagerAnswer::Moved},
    KeyCase{100, 24, KeyPageDown, 48, PagerAnswer::Moved},
    KeyCase{100, 48, KeyPageDown, 72, PagerAnswer::Moved},
    KeyCase{100, 72, KeyPageDown, 76, PagerAnswer::Moved},  // the last page stays full
    KeyCase{100, 76, KeyPageDown, 76, PagerAnswer::Unchanged},
    KeyCase{100, 76, KeyDown, 76, PagerAnswer::Unchanged},
    KeyCase{100, 30, KeyPageUp, 6, PagerAnswer::Moved},
    KeyCase{100, 6, KeyPageUp, 0, PagerAnswer::Moved},
    KeyCase{100, 0, KeyPageUp, 0, PagerAnswer::Unchanged},
    KeyCase{100, 50, KeyHome, 0, PagerAnswer::Moved},
    KeyCase{100, 0, KeyHome, 0, PagerAnswer::Unchanged},
    KeyCase{100, 3, KeyEnd, 76, PagerAnswer::Moved},
    // Leaving, and keys that mean nothing here.
    KeyCase{100, 40, KeyEscape, 40, PagerAnswer::Leave},
    KeyCase{100, 40, KeyEndOfInput, 40, PagerAnswer::Leave},
    KeyCase{100, 40, KeyEnter, 40, PagerAnswer::Unchanged},
    KeyCase{100, 40, 'q', 40, PagerAnswer::Unchanged},
    KeyCase{100, 40, KeyIgnored, 40, PagerAnswer::Unchanged},
    KeyCase{100, 40, KeyBackspace, 40, PagerAnswer::Unchanged}));

// The pager is carried from step to step, so each key starts from wherever the earlier ones left
// the top.
TEST(PagerKeys, EveryKeyKeepsTheTopInRange) {
  const int keys[] = {KeyUp, KeyDown, KeyPageUp, KeyPageDown, KeyHome, KeyEnd};
  // Sizes at and beside one page (24) and two pages (48), where a clamp that is off by one would
  // show, besides an empty file and a long one.
  for (int lineCount : {0, 1, 23, 24, 25, 47, 48, 49, 1000}) {
    Pager pager{lineCount, 0};
    for (int step = 0; step < 200; ++step) {
      // A fixed, repeatable mix: `step / 3` skips one key after every third step, giving indexes
      // 0, 1, 2, 4, 5, 0, 2, 3, 4 and so on, so that the keys do not just follow each other in
      // array order.
      PagerKey(pager, keys[(step * 7 + step / 3) % 6]);
      ASSERT_GE(pager.top, 0) << lineCount;
      ASSERT_LE(pager.top, LastTop(lineCount)) << lineCount;
    }
  }
}

// `expected` has to open the row, while `lines` may stand anywhere in it.
struct StatusCase {
  std::string name;
  int lineCount;
  int top;
  std::string expected;  // without the padding between the lines and the keys
  std::string lines;     // the part that follows the name
};

void PrintTo(const StatusCase& c, std::ostream* out) {
  *out << c.lineCount << " lines, top " << c.top;
}

class StatusLines : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLines, NameLinesAndKeys) {
  const StatusCase& c = GetParam();
  Text80 status = StatusLine(c.name, Pager{c.lineCount, c.top});
  std::string text(status.View());
  // Fatal on purpose: `substr(66)` below throws on a row shorter than that.
  ASSERT_EQ(text.size(), 80u);
  EXPECT_EQ(text.substr(0, c.expected.size()), c.expected);
  // The hint is 14 characters with its closing blank, so it fills columns 67 to 80.
  EXPECT_EQ(text.substr(66), "PgUp PgDn Esc ");
  EXPECT_NE(text.find(c.lines), std::string::npos) << text;
}

// In the long-name case the row is 1 blank, 44 characters of the name, 19 for the gap and line
// numbers, 2 blanks and the 14 of the hint, which makes 80.
INSTANTIATE_TEST_SUITE_P(Status, StatusLines, testing::Values(
    StatusCase{"C:\\LOG\\MAIN.LOG", 120, 0, " C:\\LOG\\MAIN.LOG  Lines 1-24 of 120", "Lines 1-24 of 120"},
    StatusCase{"C:\\LOG\\MAIN.LOG", 120, 96, " C:\\LOG\\MAIN.LOG  Lines 97-120 of 120", "Lines 97-120"},
    StatusCase{"WORK", 5, 0, " WORK  Lines 1-5 of 5", "Lines 1-5 of 5"},
    StatusCase{"NEW.LOG", 0, 0, " NEW.LOG  Empty file", "Empty file"},
    // A long name gives way to the line numbers and the keys.
    StatusCase{std::string(79, 'N'), 120, 0, std::string(" ").append(44, 'N').append("  Lines 1-24 of 120"),
               "  Lines 1-24 of 120"}));

struct ScreenLineCase {
  std::string raw;
  std::string expected;
};

// Gives the size alone, since some raw lines hold control bytes.
void PrintTo(const ScreenLineCase& c, std::ostream* out) { *out << c.raw.size() << " bytes"; }

class ScreenLines : public testing::TestWithParam<ScreenLineCase> {};

TEST_P(ScreenLines, TabsAndTheEightiethColumn) {
  EXPECT_EQ(std::string(ScreenLine(GetParam().raw).View()), GetParam().expected);
}

// Tab stops stand every 8 columns: after 7 characters a tab is one blank, after 8 it is eight.
// Text past column 80 is dropped, so a tab after 78 characters leaves two blanks and no room for
// "zz", and ten tabs push the "x" off the row.
INSTANTIATE_TEST_SUITE_P(Lines, ScreenLines, testing::Values(
    ScreenLineCase{"", ""},
    ScreenLineCase{" 9:05 called the bank", " 9:05 called the bank"},
    ScreenLineCase{"\tx", "        x"},
    ScreenLineCase{"ab\tc", "ab      c"},
    ScreenLineCase{"1234567\tx", "1234567 x"},
    ScreenLineCase{"12345678\tx", "12345678        x"},
    ScreenLineCase{std::string(80, 'a'), std::string(80, 'a')},
    ScreenLineCase{std::string(78, 'a') + "\tzz", std::string(80, 'a').replace(78, 2, "  ")},
    ScreenLineCase{std::string(10, '\t') + "x", std::string(80, ' ')},
    ScreenLineCase{"\x01\x0c\xdb", "\x01\x0c\xdb"}));  // other bytes show as their glyphs

// A scratch drive C: for the files the viewer reads.
class ViewerFiles : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because `mkdtemp` puts the folder's real name over the X's.
    char pattern[] = "/tmp/viewer_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("JOTTA_DRIVE_C", folder_.c_str(), 1);
  }
  // The environment belongs to the whole process, so the variable is removed along with the folder
  // it names.
  void TearDown() override {
    unsetenv("JOTTA_DRIVE_C");
    std::filesystem::remove_all(folder_);
  }
  // Binary mode keeps the CR LF pairs and the end mark byte for byte. The temporary stream closes
  // at the end of the statement, so the file is complete before a test loads it.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::filesystem::path folder_;
};

// Byte 0x1A ends the text, leaving five lines. The literal is split after `\x1a` because the "a"
// and "f" of "after" would otherwise be read as more hex digits.
TEST_F(ViewerFiles, ReadsLinesUpToTheEndMark) {
  Put("MAIN.LOG", "Opening the new file MAIN.LOG . \r\n"
                  "=====  7/30/1990 09:05 AM=====\r\n"
                  "\tindented\r\n" +
                  std::string(100, 'x') + "\r\n"
                  "last\r\n\x1a" "after the mark\r\n");
  LoadResult result = LoadViewedFile("C:\\MAIN.LOG");
  ASSERT_EQ(result.code, 0);
  const ViewedFile& viewed = Viewed();
  EXPECT_EQ(viewed.name, std::string_view("C:\\MAIN.LOG"));
  // Fatal, so that the indexes below stay within the vector.
  ASSERT_EQ(viewed.lines.size(), 5u);
  EXPECT_EQ(viewed.lines[0], std::string_view("Opening the new file MAIN.LOG . "));
  EXPECT_EQ(viewed.lines[2], std::string_view("        indented"));
  EXPECT_EQ(viewed.lines[3], std::string_view(std::string(80, 'x')));
  EXPECT_EQ(viewed.lines[4], std::string_view("last"));
}

// The name is asked for in lower case though the file was written in upper case, so this also
// covers matching without regard to case.
TEST_F(ViewerFiles, EmptyFileHasNoLines) {
  Put("EMPTY.LOG", "");
  LoadResult result = LoadViewedFile("c:\\empty.log");
  EXPECT_EQ(result.code, 0);
  EXPECT_TRUE(Viewed().lines.empty());
}

struct FailureCase {
  std::string name;
  int code;
  std::string message;
};

// The codes are the DOS ones: 2 for a missing file in a folder that exists, 3 for a missing folder
// or drive, 5 for a folder opened as a file.
TEST_F(ViewerFiles, FilesThatCannotBeOpened) {
  std::filesystem::create_directory(folder_ / "LOG");
  const FailureCase cases[] = {
      {"C:\\MISSING.LOG", 2, "ERROR Not able to open C:\\MISSING.LOG (file not found)"},
      {"C:\\NODIR\\MAIN.LOG", 3, "ERROR Not able to open C:\\NODIR\\MAIN.LOG (path not found)"},
      {"Q:\\MAIN.LOG", 3, "ERROR Not able to open Q:\\MAIN.LOG (path not found)"},
      {"C:\\LOG", 5, "ERROR Not able to open C:\\LOG (access denied)"},
  };
  for (const FailureCase& c : cases) {
    LoadResult result = LoadViewedFile(c.name);
    EXPECT_EQ(result.code, c.code) << c.name;
    EXPECT_FALSE(result.opened) << c.name;
    EXPECT_EQ(std::string(LoadFailureMessage(c.name, result).View()), c.message);
  }
}

struct DefaultNameCase {
  const char* logDir;  // nullptr: unset
  std::string expected;
};

// The directory is joined to MAIN.LOG as it stands, with no backslash put in. Unset, empty and
// one-character values give the default, and the long value is cut to its first 40 characters
// before the name is added.
TEST(DefaultName, FollowsTheLogbooksLogDirectory) {
  const DefaultNameCase cases[] = {
      {nullptr, "C:\\LOG\\MAIN.LOG"},
      {"", "C:\\LOG\\MAIN.LOG"},
      {"D", "C:\\LOG\\MAIN.LOG"},
      {"D:\\NOTES\\", "D:\\NOTES\\MAIN.LOG"},
      {"D:\\NOTES", "D:\\NOTESMAIN.LOG"},
      {"/home/ann/notes/", "/home/ann/notes/MAIN.LOG"},
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EMAIN.LOG"},
  };
  for (const DefaultNameCase& c : cases) {
    // An unset variable and an empty one are separate cases, and `setenv` cannot be given a null
    // value.
    if (c.logDir == nullptr) {
      unsetenv("LOGDIR");
    } else {
      setenv("LOGDIR", c.logDir, 1);
    }
    EXPECT_EQ(std::string(DefaultViewName().View()), c.expected) << (c.logDir ? c.logDir : "unset");
  }
  unsetenv("LOGDIR");
}

// Reads back the shared screen; rows and columns count from 1.
std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= ScreenColumns; ++column) {
    text += static_cast<char>(Screen().cells[CellIndex(column, row)].character);
  }
  return text;
}

TEST(DrawView, PageRowsAndStatusRow) {
  ViewedFile file;
  file.name.Assign("C:\\LOG\\MAIN.LOG");
  for (int i = 1; i <= 30; ++i) file.lines.push_back(Text80(("line " + std::to_string(i)).c_str()));
  // Fill the screen with something the page must cover.
  for (Cell& cell : Screen().cells) cell = Cell{'#', 0x1F};

  DrawView(file, Pager{30, 6});
  EXPECT_EQ(RowText(1), "line 7" + std::string(74, ' '));
  EXPECT_EQ(RowText(24), "line 30" + std::string(73, ' '));
  EXPECT_EQ(RowText(25), std::string(StatusLine(file.name, Pager{30, 6}).View()));
  // Checked across the full width, so the blanks after the text must carry the row's attribute as
  // well.
  for (int column = 1; column <= ScreenColumns; ++column) {
    EXPECT_EQ(Screen().cells[CellIndex(column, 1)].attribute, 0x07) << column;
    EXPECT_EQ(Screen().cells[CellIndex(column, 25)].attribute, 0x70) << column;
  }

  // A short file leaves the rows below its end blank.
  file.lines.resize(3);
  // Drawn over the earlier page without clearing, so rows 4 to 24 come out blank only if the draw
  // overwrites them.
  DrawView(file, Pager{3, 0});
  EXPECT_EQ(RowText(3), "line 3" + std::string(74, ' '));
  EXPECT_EQ(RowText(4), std::string(80, ' '));
  EXPECT_EQ(RowText(24), std::string(80, ' '));
}

}  // namespace
