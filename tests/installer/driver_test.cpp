// SPDX-License-Identifier: MIT
// The installer's main sequence from the introduction to the closing page, run in a child
// process with scripted keys, on a scratch drive C that holds the command interpreter.
#include "installer/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "installer/prompts.h"
#include "tests/installer/screen_dump.h"
#include "tests/support/scratch.h"

namespace {

// The drive C folder the child runs on; set before each run.
std::string DriveC;

// The installer as it is started from the distribution disk.
void RunFromTheDistribution() {
  setenv("JOTTA_DRIVE_C", DriveC.c_str(), 1);
  unsetenv("JOTTA_PRN");
  if (chdir(JOTTA_DIST_DIR) != 0) std::_Exit(98);
  RunInstaller();
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    DriveC = scratch_.Path().string();
    std::filesystem::create_directories(scratch_ / "DOS");
    std::filesystem::copy_file(std::filesystem::path(JOTTA_DIST_DIR) / "DOS" / "COMMAND.COM",
                               scratch_ / "DOS" / "COMMAND.COM");
  }
  ScratchFolder scratch_;
};

struct StopCase {
  std::string_view keys;         // up to and including STOP
  std::string_view promptShown;  // the prompt on row 23 of the last screen, up to the answer
};

TEST_F(DriverTest, StopAtAQuestionEndsTheInstallerOnThatQuestionsScreen) {
  const StopCase cases[] = {
      {"y\ry\rstop\r", "What Drive["},
      {"y\ry\r\rStop\r", "What Drive?["},
      {"y\ry\r\r\rSTOP\r", "What Directory?"},
      {"y\ry\r\r\r\rstop\r", "What Directory?"},
      {"y\ry\r\r\r\r\rstop\r", "What File Name?["},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys));
    const ScreenSnapshot screen = RunUntilExit(c.keys, RunFromTheDistribution);
    EXPECT_TRUE(ShowsText(screen, 1, 23, c.promptShown, GreenOnBlue));
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "LOG")) << "nothing is made after STOP";
  }
}

TEST_F(DriverTest, TheDefaultsRunToTheClosingPage) {
  // Enter at every question; no AUTOEXEC.BAT line; no manual.
  const ScreenSnapshot screen = RunUntilExit("y\ry\r\r\r\r\r\rn\rn\r", RunFromTheDistribution);
  EXPECT_TRUE(MatchesGolden(screen, "closing_page"));
  const HelpPage& closing = HelpPageAt(9);
  for (int i = 1; i <= closing.count; ++i) {
    const std::string_view line = closing.lines[i - 1];
    EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(line.size() / 2), 7 + i, line, WhiteOnBlue));
  }
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_TRUE(std::filesystem::is_directory(scratch_ / "LOG"));
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "AUTOEXEC.BAT"));
}

struct AutoexecOfferCase {
  std::string title;
  std::string_view keys;  // to the end, the manual declined
  std::string before;     // AUTOEXEC.BAT before the run ("" for none)
  std::string after;
};

// Offered whatever the log directory: reinstalling with the default after an installation
// with another directory can put the SET line right.
TEST_F(DriverTest, TheAutoexecStepIsOfferedOnEveryRun) {
  const AutoexecOfferCase cases[] = {
      {"another log directory", "y\ry\r\r\r\rnotes\r\ry\rn\r", "", "SET LOGDIR=C:\\NOTES\\\r\n"},
      {"the default after another", "y\ry\r\r\r\r\r\ry\rn\r", "SET LOGDIR=C:\\NOTES\\\r\n",
       "SET LOGDIR=C:\\NOTES\\\r\nSET LOGDIR=C:\\LOG\\\r\n"},
      {"the default, declined", "y\ry\r\r\r\r\r\rn\rn\r", "SET LOGDIR=C:\\NOTES\\\r\n",
       "SET LOGDIR=C:\\NOTES\\\r\n"},
  };
  for (const AutoexecOfferCase& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove(scratch_ / "AUTOEXEC.BAT");
    if (!c.before.empty()) WriteBytes(scratch_ / "AUTOEXEC.BAT", c.before);
    const ScreenSnapshot screen = RunUntilExit(c.keys, RunFromTheDistribution);
    EXPECT_TRUE(ShowsText(screen, 40 - 17, 8, "Great! You've now installed Jotta.", WhiteOnBlue));
    EXPECT_EQ(ReadBytes(scratch_ / "AUTOEXEC.BAT"), c.after);
  }
}

TEST_F(DriverTest, TheStepScreensFollowTheQuestions) {
  // The manual question is the last screen before the closing page: ending the input there
  // shows it, with the answers of the questions behind it.
  const ScreenSnapshot screen = RunUntilExit("y\ry\r\r\r\r\r\rn\r", RunFromTheDistribution);
  EXPECT_TRUE(ShowsText(screen, 16, 8, "We can print a small manual.  Only about 8 pages.", WhiteOnBlue));
  EXPECT_EQ(screen.Row(8).find("Great!"), std::string::npos);
}

}  // namespace
