// VIEW.EXE as a person meets it: an 80x25 terminal, the default log of LOGDIR shown a page at
// a time, the paging keys, Esc back to a cleared screen with exit code 0; and the one-line
// message for a log that is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class ViewerInTmux : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(drive_.Path().empty()); }

  tmux::Options ViewOptions(std::vector<std::string> arguments) const {
    tmux::Options options;
    options.command = {JOTTA_VIEW_PROGRAM};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"LOGDIR", "C:\\NOTES\\"}, {"LANG", "C.UTF-8"}};
    return options;
  }

  ScratchFolder drive_;
};

std::string Entry(int number) {
  char line[40];
  std::snprintf(line, sizeof line, "%2d:%02d entry number %d", number % 24, number % 60, number);
  return line;
}

std::string Status(const std::string& lines) {
  std::string status = " C:\\NOTES\\MAIN.LOG  " + lines;
  status.resize(66, ' ');
  return status + "PgUp PgDn Esc";
}

struct Step {
  std::vector<std::string> keys;
  int firstLine;  // the entry on row 1
  std::string lines;
};

TEST_F(ViewerInTmux, PagesTheDefaultLogAndLeavesOnEsc) {
  fs::create_directory(drive_ / "NOTES");
  {
    std::ofstream log(drive_ / "NOTES" / "MAIN.LOG", std::ios::binary);
    for (int number = 1; number <= 60; ++number) log << Entry(number) << "\r\n";
  }
  tmux::Session session(ViewOptions({}));
  ASSERT_TRUE(session.Started());

  const Step steps[] = {
      {{}, 1, "Lines 1-24 of 60"},
      {{"NPage"}, 25, "Lines 25-48 of 60"},
      {{"NPage"}, 37, "Lines 37-60 of 60"},
      {{"NPage"}, 37, "Lines 37-60 of 60"},
      {{"Up", "Up"}, 35, "Lines 35-58 of 60"},
      {{"PPage"}, 11, "Lines 11-34 of 60"},
      {{"Home"}, 1, "Lines 1-24 of 60"},
      {{"Down"}, 2, "Lines 2-25 of 60"},
      {{"PPage"}, 1, "Lines 1-24 of 60"},
      {{"End"}, 37, "Lines 37-60 of 60"},
      {{"x", "Enter"}, 37, "Lines 37-60 of 60"},
  };
  for (const Step& step : steps) {
    if (!step.keys.empty()) session.SendKeys(step.keys);
    ASSERT_TRUE(session.WaitForRow(25, Status(step.lines))) << step.lines << "\n" << session.Dump();
    EXPECT_EQ(session.Row(1), Entry(step.firstLine)) << session.Dump();
    EXPECT_EQ(session.Row(24), Entry(step.firstLine + 23)) << session.Dump();
  }

  session.SendKeys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0);
  const std::vector<std::string> rows = session.Rows();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(rows[row], "") << "row " << row + 1 << "\n" << session.Dump();
  }
}

TEST_F(ViewerInTmux, AMissingLogGetsOneLine) {
  tmux::Session session(ViewOptions({"c:\\notes\\work.log"}));
  ASSERT_TRUE(session.Started());
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.WaitForText("ERROR Not able to open c:\\notes\\work.log (path not found)")) << session.Dump();
}

}  // namespace
