// SPDX-License-Identifier: MIT
// INSTALL.EXE as a person meets it: an 80x25 terminal, keys typed, the screen and its
// colours read back. The introduction, a refused drive asked again, and STOP.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/coloured_screen.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Foreground then background, as the terminal's colour codes. 97 is bright white by a code of its
// own, not 37 with bold, so the test needs a terminal type on which the installer uses sixteen
// colours; InstallOptions leaves the type at its default.
constexpr Colours WhiteOnBlue{97, 44};
constexpr Colours GreenOnBlue{32, 44};
constexpr Colours RedOnBlue{31, 44};
// A background alone: the black areas checked are blanks, where a foreground would not show.
constexpr int Black = 40;

// Twenty blanks come first, so the J stands in column 21. That is why the colour checks take
// column 21 as title and column 20 as black.
const std::string Title = "                    Jotta      Installation  Version : 2.0a";

class InstallerInTmux : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the installer never starts with an
  // empty path as its drive C.
  void SetUp() override { ASSERT_FALSE(drive_.Path().empty()); }

  tmux::Options InstallOptions() const {
    tmux::Options options;
    options.command = {JOTTA_INSTALL_PROGRAM};
    options.workingDirectory = JOTTA_DIST_DIR;
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"LANG", "C.UTF-8"}};
    return options;
  }

  // Sends keys without waiting, so the caller must have seen the prompt first. Empty text is Enter
  // alone, which takes the default shown in brackets.
  static void Answer(tmux::Session& session, const std::string& text) {
    if (!text.empty()) session.Type(text);
    session.SendKeys({"Enter"});
  }
  // Waits for the introduction, goes on, and waits for the preview of the questions.
  static void ToThePreview(tmux::Session& session) {
    // A fatal assertion returns from this helper only. Callers wrap it in ASSERT_NO_FATAL_FAILURE,
    // or they would go on typing at the wrong screen.
    ASSERT_TRUE(session.WaitForRow(24, "Shall we continue ?[Y]")) << session.Dump();
    Answer(session, "");
    ASSERT_TRUE(session.WaitForText("Preview of Installation Options")) << session.Dump();
  }

  // New for each test, but shared by the sessions that one test starts in turn.
  ScratchFolder drive_;
};

TEST_F(InstallerInTmux, TheIntroductionShowsPageFiveInItsColoursAndWaitsOnTheY) {
  tmux::Session session(InstallOptions());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(24, "Shall we continue ?[Y]")) << session.Dump();

  const std::vector<std::string> rows = session.Rows();
  const std::string frameTop = "  ┌" + [] {
    std::string line;
    for (int i = 0; i < 71; ++i) line += "─";
    return line;
  }() + "┐";
  const std::string expected[][2] = {
      {"1", Title},
      {"5", frameTop},
      {"8", "  │      This program will install the Jotta system on your hard disk     │"},
      {"14", "  │      You can quit at any time by answering any question with STOP.    │"},
      {"15", "  │             Now, let's look at a preview of the questions.            │"},
      {"20", ""},
  };
  for (const auto& [row, text] : expected) EXPECT_EQ(tmux::TrimRight(rows[std::stoul(row) - 1]), text) << "row " << row;
  EXPECT_EQ(session.Cursor(), std::make_pair(21, 24));

  const ColouredScreen colours(session.RowsWithColours());
  EXPECT_EQ(colours.At(21, 1), WhiteOnBlue);  // the title
  EXPECT_EQ(colours.At(20, 1).background, Black);  // black is black, cleared areas too
  EXPECT_EQ(colours.At(3, 5), WhiteOnBlue);  // the frame
  EXPECT_EQ(colours.At(40, 10), WhiteOnBlue);
  EXPECT_EQ(colours.At(2, 10).background, Black);  // (tmux keeps no trailing blanks to read)
  EXPECT_EQ(colours.At(1, 24), GreenOnBlue);
  EXPECT_EQ(colours.At(21, 24), GreenOnBlue);

  Answer(session, "n");  // a no ends the installer before the preview
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  // (Polled, as every look at the last screen: tmux may tell of the end before it has shown
  // the program's last bytes.)
  EXPECT_TRUE(session.WaitForRow(24, "Shall we continue ?[n]")) << session.Dump();
  EXPECT_EQ(tmux::TrimRight(session.Row(15)), "  │             Now, let's look at a preview of the questions.            │");
}

TEST_F(InstallerInTmux, ARefusedDriveIsExplainedAndAskedAgain) {
  tmux::Session session(InstallOptions());
  ASSERT_TRUE(session.Started());
  ASSERT_NO_FATAL_FAILURE(ToThePreview(session));
  EXPECT_EQ(tmux::TrimRight(session.Row(16)), "  ║           6. Do you want the manual printed?          [Y]             ║");
  EXPECT_EQ(tmux::TrimRight(session.Row(17)), "  ║           5. Do you want the autoexec.bat file fixed  [Y]             ║");
  Answer(session, "y");
  ASSERT_TRUE(session.WaitForRow(23, "What Drive[C]")) << session.Dump();
  EXPECT_EQ(session.Cursor(), std::make_pair(12, 23));
  Answer(session, "");
  ASSERT_TRUE(session.WaitForRow(23, "What Drive?[C]")) << session.Dump();
  EXPECT_EQ(session.Cursor(), std::make_pair(13, 23));
  {
    const ColouredScreen colours(session.RowsWithColours());
    EXPECT_EQ(colours.At(16, 5), RedOnBlue);  // the header over the frame's top edge
    EXPECT_EQ(colours.At(15, 5), WhiteOnBlue);
    EXPECT_EQ(colours.At(1, 23), GreenOnBlue);
  }

  Answer(session, "q");
  ASSERT_TRUE(session.WaitForRow(21, "Shall we stop?")) << session.Dump();
  EXPECT_EQ(tmux::TrimRight(session.Row(20)), "    It must be between A and P");
  EXPECT_EQ(tmux::TrimRight(session.Row(23)), "What Drive?[q]");
  EXPECT_EQ(session.Cursor(), std::make_pair(15, 21));
  EXPECT_EQ(ColouredScreen(session.RowsWithColours()).At(5, 20), WhiteOnBlue);

  Answer(session, "n");  // asked again, on a fresh screen
  ASSERT_TRUE(session.WaitForRow(21, "")) << session.Dump();
  EXPECT_EQ(tmux::TrimRight(session.Row(20)), "");
  EXPECT_EQ(tmux::TrimRight(session.Row(23)), "What Drive?[C]");
  EXPECT_EQ(session.Cursor(), std::make_pair(13, 23));

  Answer(session, "stop");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_TRUE(session.WaitForRow(23, "What Drive?[stop")) << session.Dump();
  EXPECT_FALSE(fs::exists(drive_ / "LOG"));
}

// The question prompts on row 23, in the order the installer asks them.
const std::string Prompts[] = {"What Drive[C]", "What Drive?[C]", "What Directory?", "What Directory?[LOG]",
                               "What File Name?[LIST]"};

struct StopCase {
  int question;        // 0 to 4: the question that gets STOP after Enter at the ones before
  std::string prompt;  // row 23 afterwards: STOP typed over the prompt from the cursor
};

TEST_F(InstallerInTmux, StopAtAQuestionLeavesItsScreenAndEndsWithExitCodeZero) {
  const StopCase cases[] = {
      {0, "What Drive[STOP"},
      {3, "What Directory?STOP]"},
      {4, "What File Name?[STOP]"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.prompt);
    tmux::Session session(InstallOptions());
    ASSERT_TRUE(session.Started());
    ASSERT_NO_FATAL_FAILURE(ToThePreview(session));
    Answer(session, "");
    for (int i = 0; i < c.question; ++i) {
      ASSERT_TRUE(session.WaitForRow(23, Prompts[i])) << session.Dump();
      Answer(session, "");
    }
    ASSERT_TRUE(session.WaitForRow(23, Prompts[c.question])) << session.Dump();
    Answer(session, "STOP");
    EXPECT_EQ(session.WaitForExit(), 0) << "row 23 reads \"" << session.Row(23) << "\"";
    EXPECT_TRUE(session.WaitForRow(23, c.prompt)) << session.Dump();
    EXPECT_EQ(tmux::TrimRight(session.Row(1)), Title);
    EXPECT_TRUE(fs::is_empty(drive_.Path())) << "nothing is made after STOP";
  }
}

TEST_F(InstallerInTmux, CtrlBreakAtAPromptEndsWithExitCode255) {
  tmux::Session session(InstallOptions());
  ASSERT_TRUE(session.Started());
  ASSERT_NO_FATAL_FAILURE(ToThePreview(session));
  Answer(session, "");
  ASSERT_TRUE(session.WaitForRow(23, Prompts[0])) << session.Dump();
  // No Enter follows, so the break arrives in the middle of an answer. Its exit code, 255, tells
  // it from STOP, which ends with 0.
  session.Type("d");
  session.SendKeys({"C-c"});
  EXPECT_EQ(session.WaitForExit(), 255) << "row 23 reads \"" << session.Row(23) << "\"";
  EXPECT_TRUE(fs::is_empty(drive_.Path()));
}

}  // namespace
