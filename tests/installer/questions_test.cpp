// SPDX-License-Identifier: MIT
// The five installation questions: their screens cell by cell, the defaults and the composed
// answers, the refused drives and STOP, driven by scripted keys.
#include "installer/questions.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/console.h"
#include "installer/answers.h"
#include "installer/prompts.h"
#include "screen/screen_writer.h"
#include "tests/installer/screen_dump.h"
#include "tests/support/console_feed.h"

namespace {

// Drives the five installation questions with scripted keys and checks both what they draw and
// what they store in the shared answers. SetUp blanks the console, prepares the screen and empties
// the answers; gtest runs it once per test, so loops whose questions run in this process call it
// again for each row. Keys are fed before a question is asked, and each \r ends one typed line.
// Questions that should return are checked on the spot, while those that should end the program
// run in a child through RunUntilExit, which hands back the final screen.
class QuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    InitScreen();
    Answers() = InstallationAnswers{};
  }
};

using AnswerField = Text255 InstallationAnswers::*;

struct QuestionCase {
  const char* name;
  void (*ask)();
  int helpPage;
  std::string_view header;  // empty: none
  std::string_view prompt;
  // Counted from 1 on row 23. It may lie inside the prompt, so that typing covers the default: at
  // column 13 of "What Drive?[C]" a typed d replaces the C and leaves both brackets.
  int cursorColumn;
  std::string_view typed;  // an accepted answer, shown where the cursor stood
};

const QuestionCase Questions[] = {
    {"boot_drive", AskBootDrive, 7, "1. What is your Boot Drive?                 [C:]", "What Drive[C]", 12, "a"},
    {"install_drive", AskInstallDrive, 1, "2. What drive to install TALLIX on?         [C:]", "What Drive?[C]", 13, "d"},
    {"program_dir", AskProgramDir, 2, "", "What Directory?", 17, "util"},
    {"log_dir", AskLogDir, 3, "3. What directory path for the log files?   [C:\\log\\] ", "What Directory?[LOG]", 16,
     "logs"},
    {"lister_name", AskListerName, 4, "4. What is your \"file lister\" program?      [LIST]  ", "What File Name?[LIST]", 17,
     "type"},
};

TEST_F(QuestionsTest, EachQuestionScreenShowsItsHeaderPromptAndHelpAndReadsAtItsColumn) {
  for (const QuestionCase& q : Questions) {
    SCOPED_TRACE(q.name);
    SetUp();
    Answers().installDrive.Assign("C:");
    FeedKeys(std::string(q.typed) + "\r");
    q.ask();
    const ScreenSnapshot screen = TakeSnapshot();
    EXPECT_TRUE(MatchesGolden(screen, std::string("question_") + q.name));
    EXPECT_TRUE(ShowsText(screen, 21, 1, InstallerTitle, WhiteOnBlue));
    if (q.header.empty()) {
      EXPECT_EQ(screen.At(40, 5), (Cell{196, WhiteOnBlue})) << "the frame's top edge, no header";
    } else {
      // Centred on column 40 with the half rounded down: a 48-character header starts at 40 - 24 =
      // 16.
      EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(q.header.size() / 2), 5, q.header, RedOnBlue));
      EXPECT_EQ(screen.At(3, 5), (Cell{218, WhiteOnBlue})) << "the header stands inside the frame's corners";
    }
    const HelpPage& help = HelpPageAt(q.helpPage);
    for (int i = 1; i <= help.count; ++i) {
      const std::string_view line = help.lines[i - 1];
      EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(line.size() / 2), 7 + i, line, WhiteOnBlue));
    }
    // The prompt in green on blue up to the cursor column, the typed answer over it in the
    // console's white on blue.
    EXPECT_TRUE(ShowsText(screen, 1, 23, q.prompt.substr(0, std::size_t(q.cursorColumn - 1)), GreenOnBlue));
    EXPECT_TRUE(ShowsText(screen, q.cursorColumn, 23, q.typed, WhiteOnBlue));
    const std::size_t shownAfter = std::size_t(q.cursorColumn - 1) + q.typed.size();
    // Without this test substr would throw when the answer runs past the prompt: "util" at column
    // 17 gives 16 + 4 = 20, beyond the 15 characters of "What Directory?". For the log directory,
    // 15 + 4 = 19 of 20 leaves the closing bracket to check.
    if (shownAfter < q.prompt.size()) {
      EXPECT_TRUE(ShowsText(screen, q.cursorColumn + int(q.typed.size()), 23, q.prompt.substr(shownAfter), GreenOnBlue));
    }
  }
}

struct ComposeCase {
  void (*ask)();
  std::string_view installDrive;  // set before the question
  std::string_view keys;
  AnswerField field;
  std::string_view expected;
};

// A drive answer is upper-cased and given a colon as a whole, so DX becomes DX: and a: becomes
// A::. For a directory or the lister a single character counts as no answer, while two are enough:
// u leaves the program directory at C:, ut gives C:\UT. The joining backslash is added even when
// the typed text starts with its own.
TEST_F(QuestionsTest, AnswersGetTheirDefaultsAndAreComposedIntoDrivesAndPaths) {
  const ComposeCase cases[] = {
      {AskBootDrive, "", "\r", &InstallationAnswers::bootDrive, "C:"},
      {AskBootDrive, "", "a\r", &InstallationAnswers::bootDrive, "A:"},
      {AskBootDrive, "", "p\r", &InstallationAnswers::bootDrive, "P:"},
      {AskInstallDrive, "", "\r", &InstallationAnswers::installDrive, "C:"},
      {AskInstallDrive, "", "d\r", &InstallationAnswers::installDrive, "D:"},
      {AskInstallDrive, "", "DX\r", &InstallationAnswers::installDrive, "DX:"},  // only the first letter counts
      {AskInstallDrive, "", "a:\r", &InstallationAnswers::installDrive, "A::"},
      {AskProgramDir, "C:", "\r", &InstallationAnswers::programDir, "C:"},
      {AskProgramDir, "C:", "u\r", &InstallationAnswers::programDir, "C:"},
      {AskProgramDir, "C:", "util\r", &InstallationAnswers::programDir, "C:\\UTIL"},
      {AskProgramDir, "D:", "games\\log\r", &InstallationAnswers::programDir, "D:\\GAMES\\LOG"},
      {AskProgramDir, "C:", "ut\r", &InstallationAnswers::programDir, "C:\\UT"},
      {AskLogDir, "C:", "\r", &InstallationAnswers::logDir, "C:\\LOG"},
      {AskLogDir, "C:", "x\r", &InstallationAnswers::logDir, "C:\\LOG"},
      {AskLogDir, "C:", "logs\r", &InstallationAnswers::logDir, "C:\\LOGS"},
      {AskLogDir, "C:", "\\logs\r", &InstallationAnswers::logDir, "C:\\\\LOGS"},
      {AskLogDir, "D:", "notes\\2026\r", &InstallationAnswers::logDir, "D:\\NOTES\\2026"},
      {AskListerName, "C:", "\r", &InstallationAnswers::listerName, "LIST"},
      {AskListerName, "C:", "t\r", &InstallationAnswers::listerName, "LIST"},
      {AskListerName, "C:", "type\r", &InstallationAnswers::listerName, "TYPE"},
      {AskListerName, "C:", "zz\r", &InstallationAnswers::listerName, "ZZ"},  // taken though no such program
      {AskListerName, "C:", "STOP \r", &InstallationAnswers::listerName, "STOP "},
      {AskProgramDir, "C:", " stop\r", &InstallationAnswers::programDir, "C:\\ STOP"},
      {AskLogDir, "C:", "l\x08og\r", &InstallationAnswers::logDir, "C:\\OG"},  // Backspace took the l back
  };
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " on " + std::string(c.installDrive));
    // The install drive has to be set after this call, which would otherwise wipe it.
    SetUp();
    Answers().installDrive = c.installDrive;
    FeedKeys(c.keys);
    c.ask();
    EXPECT_EQ((Answers().*c.field).View(), c.expected);
  }
}

// AskProgramDir reads the install drive to build its path but must leave it, and the other
// answers, as they were.
TEST_F(QuestionsTest, OnlyTheQuestionsOwnAnswerIsSet) {
  Answers().installDrive.Assign("E:");
  FeedKeys("util\r");
  AskProgramDir();
  EXPECT_EQ(Answers().installDrive.View(), "E:");
  EXPECT_TRUE(Answers().bootDrive.Empty());
  EXPECT_TRUE(Answers().logDir.Empty());
  EXPECT_TRUE(Answers().listerName.Empty());
}

// The drive, the backslash and 126 letters make 129 characters, so a path buffer sized for the
// typed line alone would lose the end.
TEST_F(QuestionsTest, ALongAnswerIsComposedInFull) {
  const std::string name(126, 'n');  // the longest line ReadTypedLine gives
  Answers().installDrive.Assign("C:");
  FeedKeys(name + "\r");
  AskLogDir();
  EXPECT_EQ(Answers().logDir.View(), "C:\\" + std::string(126, 'N'));
}

struct RefusedCase {
  void (*ask)();
  std::string_view keys;  // a refused answer, then no, then an accepted one
  AnswerField field;
  std::string_view expected;
};

// The script passes through two prompts in turn. In the third case the leading space makes " d" a
// refused drive, no returns to the question, q is refused, n returns again, and p is accepted as
// P:.
TEST_F(QuestionsTest, ARefusedDriveIsAskedAgainAfterANoAtShallWeStop) {
  const RefusedCase cases[] = {
      {AskInstallDrive, "q\rn\rd\r", &InstallationAnswers::installDrive, "D:"},
      {AskInstallDrive, "1\rn\r\r", &InstallationAnswers::installDrive, "C:"},
      {AskInstallDrive, " d\rno\rq\rn\rp\r", &InstallationAnswers::installDrive, "P:"},
      {AskInstallDrive, "z\rx\rn\rb\r", &InstallationAnswers::installDrive, "B:"},  // x at Shall we stop? is read again
      {AskBootDrive, "q\rn\ra\r", &InstallationAnswers::bootDrive, "A:"},
      {AskBootDrive, "\x81\rn\r\r", &InstallationAnswers::bootDrive, "C:"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys));
    SetUp();
    FeedKeys(c.keys);
    c.ask();
    EXPECT_EQ((Answers().*c.field).View(), c.expected);
    // The question was drawn afresh: no message is left on rows 20 and 21.
    const ScreenSnapshot screen = TakeSnapshot();
    EXPECT_EQ(screen.Row(20), std::string(80, ' '));
    EXPECT_EQ(screen.Row(21).substr(0, 14), std::string(14, ' '));
  }
}

void InstallDriveOnly() { AskInstallDrive(); }
void BootDriveOnly() { AskBootDrive(); }

// A drive outside A to P brings up the message on row 20 and the stop question on row 21. There an
// empty line, y, yes and stop end the program, and so does running out of keys, as in the last
// script. Only the first character is judged, which is why " c" is refused.
TEST_F(QuestionsTest, ARefusedDriveEndsTheInstallerOnYesAtShallWeStop) {
  const std::string_view cases[] = {"q\r\r", "Q\ry\r", "1\ryes\r", " c\r\r", "q\rstop\r", "q\r"};
  for (std::string_view keys : cases) {
    SCOPED_TRACE(std::string(keys));
    // No SetUp is needed between rows: the child changes its own copy of the answers, and
    // RunUntilExit resets the screen of this process.
    const ScreenSnapshot screen = RunUntilExit(keys, InstallDriveOnly);
    EXPECT_TRUE(ShowsText(screen, 5, 20, "It must be between A and P  ", WhiteOnBlue));
    EXPECT_TRUE(ShowsText(screen, 1, 21, "Shall we stop?", WhiteOnBlue));
    EXPECT_TRUE(ShowsText(screen, 16, 5, "2. What drive to install TALLIX on?         [C:]", RedOnBlue));
  }
  EXPECT_TRUE(MatchesGolden(RunUntilExit("q\r\r", InstallDriveOnly), "install_drive_refused"));
  const ScreenSnapshot boot = RunUntilExit("z\ry\r", BootDriveOnly);
  EXPECT_TRUE(ShowsText(boot, 5, 20, "It must be between A and P  ", WhiteOnBlue));
  EXPECT_TRUE(ShowsText(boot, 1, 21, "Shall we stop?y", WhiteOnBlue));
}

// The word must be the whole line: " stop" and "STOP " are taken as ordinary answers in the
// composing test above. RunUntilExit expects exit code 0, so stopping counts as a normal end.
TEST_F(QuestionsTest, StopOrTheEndOfInputAtAnyQuestionEndsTheInstaller) {
  const std::string_view keys[] = {"stop\r", "Stop\r", "STOP\r", ""};
  for (const QuestionCase& q : Questions) {
    for (std::string_view k : keys) {
      SCOPED_TRACE(std::string(q.name) + " with \"" + std::string(k) + "\"");
      const ScreenSnapshot screen = RunUntilExit(k, q.ask);
      // Still the question's own screen: its prompt on row 23.
      EXPECT_TRUE(ShowsText(screen, 1, 23, q.prompt.substr(0, std::size_t(q.cursorColumn - 1)), GreenOnBlue));
      // S is past P, so at the two drive questions a letter test made first would have refused the
      // word and left this message.
      EXPECT_TRUE(screen.Row(20).find("It must be") == std::string::npos) << "STOP comes before the drive test";
    }
  }
}

}  // namespace
