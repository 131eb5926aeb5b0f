// SPDX-License-Identifier: MIT
// The installer's shared screens and prompts: the help pages, the yes/no prompt, the stop
// question, the introduction and the preview, each checked cell by cell on the screen model
// with scripted keys.
#include "installer/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/console.h"
#include "screen/screen_writer.h"
#include "tests/installer/screen_dump.h"
#include "tests/support/console_feed.h"

namespace {

// A blank of the cleared screen: black background, whatever the foreground was.
bool IsBlackBlank(const Cell& cell) { return cell.character == ' ' && (cell.attribute & 0xF0) == 0; }

class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    InitScreen();
  }
};

struct UpperCase {
  // The text before and after the conversion.
  std::string_view in, out;
};

TEST_F(PromptsTest, UpperCaseTextChangesOnlyTheLettersAToZ) {
  const UpperCase cases[] = {
      {"", ""},
      {"c", "C"},
      {"games\\log", "GAMES\\LOG"},
      {"Mixed Case 09 az AZ", "MIXED CASE 09 AZ AZ"},
      {"`{@[", "`{@["},                    // the neighbours of the letter ranges
      {"\x81t\xE1\xA4", "\x81T\xE1\xA4"},  // letters above the ASCII range stay
  };
  for (const UpperCase& c : cases) {
    // UpperCaseText changes its argument in place, so each row works on a fresh Text255.
    Text255 text = c.in;
    UpperCaseText(text);
    EXPECT_EQ(text.View(), c.out) << "from \"" << c.in << "\"";
  }
}

TEST_F(PromptsTest, HelpPagesHaveTheirLineCounts) {
  // Indexed by page - 1, as pages count from 1; the numbers on either side, 0 and 10, must give a
  // page without lines.
  const int counts[] = {3, 4, 3, 4, 8, 4, 3, 2, 5};
  for (int page = 1; page <= 9; ++page) EXPECT_EQ(HelpPageAt(page).count, counts[page - 1]) << "page " << page;
  EXPECT_EQ(HelpPageAt(0).count, 0);
  EXPECT_EQ(HelpPageAt(10).count, 0);
}

TEST_F(PromptsTest, EachHelpPageDrawsTheStandardInstallerScreen) {
  for (int page = 1; page <= 9; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ResetScreen();
    ShowHelpPage(page);
    const ScreenSnapshot screen = TakeSnapshot();
    EXPECT_TRUE(MatchesGolden(screen, "help_page_" + std::to_string(page)));
    EXPECT_TRUE(ShowsText(screen, 21, 1, InstallerTitle, WhiteOnBlue));
    // 218 and 217 are the upper left and lower right single-line corners of code page 437, so
    // these two cells pin the frame to columns 3 to 75 and rows 5 to 18.
    EXPECT_EQ(screen.At(3, 5), (Cell{218, WhiteOnBlue}));
    EXPECT_EQ(screen.At(75, 18), (Cell{217, WhiteOnBlue}));
    const HelpPage& help = HelpPageAt(page);
    for (int i = 1; i <= help.count; ++i) {
      const std::string_view line = help.lines[i - 1];
      EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(line.size() / 2), 7 + i, line, WhiteOnBlue));
    }
    // Below the last help line the inside of the frame, columns 4 to 74, must be blank down to row
    // 17; with 3 lines that is rows 11 to 17.
    for (int row = 8 + help.count; row <= 17; ++row) EXPECT_EQ(screen.Text(4, row, 71), std::string(71, ' '));
    // The rest of the screen is black, and the cursor waits at the top left.
    EXPECT_TRUE(IsBlackBlank(screen.At(1, 1)));
    EXPECT_TRUE(IsBlackBlank(screen.At(80, 25)));
    EXPECT_TRUE(IsBlackBlank(screen.At(2, 5)));
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_EQ(screen.cursorRow, 1);
    // White on blue stays selected after the page is drawn, so text written next without a colour
    // of its own takes it.
    EXPECT_EQ(screen.textColour, 15);
    EXPECT_EQ(screen.background, 1);
  }
}

TEST_F(PromptsTest, HelpLinesAreCentredOnTheirTrailingBlanksToo) {
  ShowHelpPage(1);
  const ScreenSnapshot screen = TakeSnapshot();
  // The sentence is 54 characters plus two trailing blanks. Trimming them would move the start
  // from column 12 to 40 - 27 = 13.
  EXPECT_EQ(HelpPageAt(1).lines[0].size(), 56U);
  EXPECT_TRUE(ShowsText(screen, 12, 8, "We can install the programs onto any legal disk drive.  ", WhiteOnBlue));
  ShowHelpPage(9);
  EXPECT_TRUE(ShowsText(TakeSnapshot(), 40, 12, " ", WhiteOnBlue));
}

// A yes/no prompt at column 21 of row 24, as the introduction places it.
void PlaceYesNoPrompt() {
  ShowHelpPage(5);
  WriteAt(1, 24, 2, 1, "Shall we continue ?[Y]");
  // "Shall we continue ?[" fills columns 1 to 20, so the cursor lands on the default Y and the
  // answer is typed over it.
  MoveCursor(21, 24);
}

struct YesNoCase {
  std::string_view keys;
  bool yes;
  std::string_view row24From21;  // what stands from column 21 of row 24 afterwards
};

TEST_F(PromptsTest, AskYesNoTakesTheFirstCharacterAndReadsARejectedAnswerAgainInPlace) {
  // Each answer starts again at column 21 without erasing what stood there. In the last row "x"
  // gives "x]", "maybe" covers both cells, and "No" then replaces only the first two letters,
  // leaving "Noybe".
  const YesNoCase cases[] = {
      {"\r", true, "Y]"},
      {"y\r", true, "y]"},
      {"yes\r", true, "yes"},
      {"yellow\r", true, "yellow"},
      {"YO\r", true, "YO"},
      {"n\r", false, "n]"},
      {"nope\r", false, "nope"},
      {"NEVER\r", false, "NEVER"},
      {" y\rn\r", false, "ny"},          // a leading blank is rejected; the answer is typed over
      {"x\ry\r", true, "y]"},
      {"OK\rn\r", false, "nK"},          // the rejected text stays visible
      {"STOP \ry\r", true, "yTOP "},     // STOP with a blank is no STOP
      {"x\rmaybe\rNo\r", false, "Noybe"},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys));
    ResetScreen();
    PlaceYesNoPrompt();
    FeedKeys(c.keys);
    EXPECT_EQ(AskYesNo(), c.yes);
    const ScreenSnapshot screen = TakeSnapshot();
    EXPECT_TRUE(ShowsText(screen, 1, 24, "Shall we continue ?[", GreenOnBlue));
    // Compares characters only, because an echoed answer and the rest of the prompt differ in
    // colour.
    EXPECT_EQ(screen.Text(21, 24, c.row24From21.size()), c.row24From21);
    // Nothing was written as a message anywhere else.
    EXPECT_EQ(screen.Row(20), std::string(80, ' '));
    // Rows 20 and 21 are where ConfirmStop writes its problem and question; a rejected answer must
    // not bring up either.
    EXPECT_EQ(screen.Row(21), std::string(80, ' '));
  }
}

TEST_F(PromptsTest, TheEchoOfAnAnswerIsWhiteOnBlue) {
  PlaceYesNoPrompt();
  FeedKeys("yes\r");
  EXPECT_TRUE(AskYesNo());
  EXPECT_TRUE(ShowsText(TakeSnapshot(), 21, 24, "yes", WhiteOnBlue));
}

// Drops the answer, so that RunUntilExit gets a body without a result.
void AskYesNoOnly() { AskYesNo(); }

TEST_F(PromptsTest, AskYesNoEndsTheInstallerOnStopOrAtTheEndOfInput) {
  // The empty input ends at once, while "x" is rejected first and the input runs out at the second
  // reading. The last case shows that STOP still counts after a rejected answer.
  const std::string_view cases[] = {"stop\r", "Stop\r", "STOP\r", "sToP\r", "", "x\r", "OK\rSTOP\r"};
  for (std::string_view keys : cases) {
    SCOPED_TRACE(std::string(keys));
    PlaceYesNoPrompt();
    RunUntilExit(keys, AskYesNoOnly);
  }
}

void RefuseDrive() {
  ShowHelpPage(1);
  // The message ends in a blank and the detail is another, so two blanks follow the P on the
  // screen.
  ConfirmStop("It must be between A and P ", " ");
}

TEST_F(PromptsTest, ConfirmStopShowsTheProblemAndEndsOnYes) {
  // Enter alone counts as yes here too, and STOP ends the program just as a yes does.
  const std::string_view cases[] = {"\r", "y\r", "Yes\r", "x\ry\r", "stop\r"};
  for (std::string_view keys : cases) {
    SCOPED_TRACE(std::string(keys));
    const ScreenSnapshot screen = RunUntilExit(keys, RefuseDrive);
    EXPECT_TRUE(ShowsText(screen, 5, 20, "It must be between A and P  ", WhiteOnBlue));
    EXPECT_TRUE(ShowsText(screen, 1, 21, "Shall we stop?", WhiteOnBlue));
    // The message has 27 characters and the detail one, which fill columns 5 to 32 of row 20;
    // column 33 is the first cell that must be untouched.
    EXPECT_TRUE(IsBlackBlank(screen.At(33, 20))) << "the detail is one blank, no more";
  }
}

TEST_F(PromptsTest, ConfirmStopReturnsOnNoAndClearsNothing) {
  ShowHelpPage(1);
  FeedKeys("n\r");
  ConfirmStop("Can not make the directory ", "C:\\LOG");
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_TRUE(MatchesGolden(screen, "confirm_stop_answered_no"));
  EXPECT_TRUE(ShowsText(screen, 5, 20, "Can not make the directory C:\\LOG", WhiteOnBlue));
  // The question is 14 characters long, so the answer is echoed directly behind it at column 15.
  EXPECT_TRUE(ShowsText(screen, 1, 21, "Shall we stop?n", WhiteOnBlue));
  // The help page is still there under the message, and so are the message and the answer: a
  // caller that goes on has to redraw or clear the rows itself.
  EXPECT_TRUE(ShowsText(screen, 12, 8, HelpPageAt(1).lines[0], WhiteOnBlue));
  EXPECT_EQ(screen.textColour, 15);
  EXPECT_EQ(screen.background, 1);
}

void IntroductionOnly() { ShowIntroduction(); }

TEST_F(PromptsTest, TheIntroductionShowsPageFiveAndAsksToContinue) {
  const ScreenSnapshot screen = RunUntilExit("n\r", IntroductionOnly);
  EXPECT_TRUE(MatchesGolden(screen, "introduction_answered_no"));
  EXPECT_TRUE(ShowsText(screen, 1, 24, "Shall we continue ?[", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 21, 24, "n", WhiteOnBlue));
  // The one-letter answer covers just the Y, and the bracket behind it keeps the prompt's green.
  EXPECT_TRUE(ShowsText(screen, 22, 24, "]", GreenOnBlue));
  for (int i = 0; i < 8; ++i) {
    const std::string_view line = HelpPageAt(5).lines[i];
    // The index counts from 0 here, so 8 + i is the same row as 7 + i in the loops that count from
    // 1.
    EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(line.size() / 2), 8 + i, line, WhiteOnBlue));
  }
}

TEST_F(PromptsTest, ANoOnTheIntroductionEndsBeforeThePreview) {
  const std::string_view cases[] = {"n\r", "no\r", "stop\r", ""};
  for (std::string_view keys : cases) {
    SCOPED_TRACE(std::string(keys));
    const ScreenSnapshot screen = RunUntilExit(keys, IntroductionOnly);
    // The preview would put a double-line corner, 201, in this cell and its title on row 8, so the
    // two checks together show that it was never drawn.
    EXPECT_EQ(screen.At(3, 5).character, 218) << "the single-line frame of the introduction";
    EXPECT_EQ(screen.Row(8).find("Preview"), std::string::npos);
  }
}

TEST_F(PromptsTest, ThePreviewListsTheQuestionsWithItemFiveBelowItemSix) {
  // Two answers are needed: "y" leaves the introduction and "yes" the preview, after which
  // ShowIntroduction returns instead of ending the program.
  FeedKeys("y\ryes\r");
  ShowIntroduction();
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_TRUE(MatchesGolden(screen, "preview_answered_yes"));
  EXPECT_TRUE(ShowsText(screen, 21, 1, InstallerTitle, WhiteOnBlue));
  // 201 and 188 are the double-line corners of code page 437. This frame reaches down to row 21,
  // three rows lower than that of the help pages.
  EXPECT_EQ(screen.At(3, 5), (Cell{201, WhiteOnBlue}));
  EXPECT_EQ(screen.At(75, 21), (Cell{188, WhiteOnBlue}));
  // Centred like the help lines: 31 characters start at 40 - 15 = 25, and the 33 of the heading
  // below at 40 - 16 = 24.
  EXPECT_TRUE(ShowsText(screen, 25, 8, "Preview of Installation Options", RedOnBlue));
  EXPECT_TRUE(ShowsText(screen, 24, 10, "Installation Options and Defaults", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 15, 12, "1. What is your Boot Drive?                 [C:]", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 15, 13, "2. What drive to install TALLIX on?         [C:]", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 15, 14, "3. What directory path for the log files?   [C:\\log\\] ", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 15, 15, "4. What is your \"file lister\" program?      [LIST]  ", GreenOnBlue));
  // Item 6 on row 16 and item 5 on row 17 are the expected order, so sorting the list by number
  // would break this test and the golden screen.
  EXPECT_TRUE(ShowsText(screen, 15, 16, "6. Do you want the manual printed?          [Y]  ", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 15, 17, "5. Do you want the autoexec.bat file fixed  [Y]  ", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 1, 24, "Shall we continue ?[", GreenOnBlue));
  // Three letters from column 21 run over the closing bracket at column 22.
  EXPECT_TRUE(ShowsText(screen, 21, 24, "yes", WhiteOnBlue));
  EXPECT_EQ(screen.textColour, 15);
  EXPECT_EQ(screen.background, 1);
}

TEST_F(PromptsTest, ANoOnThePreviewEndsBeforeTheFirstQuestion) {
  // Enter accepts the introduction's default Y, so the "n" is the answer to the preview.
  const ScreenSnapshot screen = RunUntilExit("\rn\r", IntroductionOnly);
  EXPECT_TRUE(ShowsText(screen, 25, 8, "Preview of Installation Options", RedOnBlue));
  EXPECT_TRUE(ShowsText(screen, 21, 24, "n", WhiteOnBlue));
}

}  // namespace
