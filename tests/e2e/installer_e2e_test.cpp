// INSTALL.EXE as a person meets it: an 80x25 terminal, keys typed, the screen and its
// colours read back. The introduction, a refused drive asked again, and STOP.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The colours of one cell as the terminal shows them: SGR foreground and background codes
// (39 and 49 for the defaults).
struct Colours {
  int foreground = 39;
  int background = 49;
  bool operator==(const Colours&) const = default;
};

// The screen read back from capture-pane -e: each cell's colours, following the SGR codes
// in the order tmux writes them (a code stays in force across rows until changed).
class ColouredScreen {
 public:
  explicit ColouredScreen(const std::string& captured) {
    Colours now;
    int column = 1;
    int row = 1;
    for (std::size_t i = 0; i < captured.size(); ++i) {
      const auto c = static_cast<unsigned char>(captured[i]);
      if (c == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < captured.size() && (captured[end] < 0x40 || captured[end] > 0x7E)) ++end;
        if (end < captured.size() && captured[end] == 'm') Apply(captured.substr(i + 2, end - i - 2), now);
        i = end;
      } else if (c == '\n') {
        ++row;
        column = 1;
      } else if ((c & 0xC0) != 0x80) {  // the first byte of a character takes a cell
        if (row >= 1 && row <= 25 && column >= 1 && column <= 80) cells_[row - 1][column - 1] = now;
        ++column;
      }
    }
  }
  Colours At(int column, int row) const { return cells_[row - 1][column - 1]; }

 private:
  static void Apply(const std::string& parameters, Colours& now) {
    std::vector<int> codes;
    int value = 0;
    bool any = false;
    for (char ch : parameters + ";") {
      if (ch >= '0' && ch <= '9') {
        value = value * 10 + (ch - '0');
        any = true;
      } else {
        codes.push_back(any ? value : 0);
        value = 0;
        any = false;
      }
    }
    for (int code : codes) {
      if (code == 0) {
        now = Colours{};
      } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
        now.foreground = code;
      } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49) {
        now.background = code;
      }
    }
  }
  Colours cells_[25][80];
};

constexpr Colours WhiteOnBlue{97, 44};
constexpr Colours GreenOnBlue{32, 44};
constexpr Colours RedOnBlue{31, 44};

const std::string Title = "                    Jotta      Installation  Version : 2.0a";

class InstallerInTmux : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(drive_.Path().empty()); }

  tmux::Options InstallOptions() const {
    tmux::Options options;
    options.command = {JOTTA_INSTALL_PROGRAM};
    options.workingDirectory = JOTTA_DIST_DIR;
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"LANG", "C.UTF-8"}};
    return options;
  }

  static void Answer(tmux::Session& session, const std::string& text) {
    if (!text.empty()) session.Type(text);
    session.SendKeys({"Enter"});
  }
  // Waits for the introduction, goes on, and waits for the preview of the questions.
  static void ToThePreview(tmux::Session& session) {
    ASSERT_TRUE(session.WaitForRow(24, "Shall we continue ?[Y]")) << session.Dump();
    Answer(session, "");
    ASSERT_TRUE(session.WaitForText("Preview of Installation Options")) << session.Dump();
  }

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
  EXPECT_EQ(colours.At(20, 1).background, 49);
  EXPECT_EQ(colours.At(3, 5), WhiteOnBlue);  // the frame
  EXPECT_EQ(colours.At(40, 10), WhiteOnBlue);
  EXPECT_EQ(colours.At(76, 10).background, 49);
  EXPECT_EQ(colours.At(1, 24), GreenOnBlue);
  EXPECT_EQ(colours.At(21, 24), GreenOnBlue);

  Answer(session, "n");  // a no ends the installer before the preview
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_EQ(tmux::TrimRight(session.Row(15)), "  │             Now, let's look at a preview of the questions.            │");
  EXPECT_EQ(tmux::TrimRight(session.Row(24)), "Shall we continue ?[n]");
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
  EXPECT_EQ(tmux::TrimRight(session.Row(23)), "What Drive?[stop");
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
    EXPECT_EQ(tmux::TrimRight(session.Row(23)), c.prompt);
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
  session.Type("d");
  session.SendKeys({"C-c"});
  EXPECT_EQ(session.WaitForExit(), 255) << "row 23 reads \"" << session.Row(23) << "\"";
  EXPECT_TRUE(fs::is_empty(drive_.Path()));
}

}  // namespace
