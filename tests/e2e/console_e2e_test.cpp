// SPDX-License-Identifier: MIT
// The console's colours as terminals of each kind show them: the installer's first screen
// (white on blue title and frame, black around them) in tmux under several terminal types,
// read back with its colour codes as tmux keeps them.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/coloured_screen.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace {

struct ColourCase {
  const char* term;
  Colours title;  // how the terminal shows the white on blue of the title
  Colours blank;  // and the black of the blanks before it
};

class ConsoleColoursE2e : public testing::TestWithParam<ColourCase> {};

TEST_P(ConsoleColoursE2e, TitleInWhiteOnBlueOrItsMonochromeForm) {
  const ColourCase& c = GetParam();
  const ScratchFolder drive;
  ASSERT_FALSE(drive.Path().empty());
  tmux::Options options;
  options.command = {std::string(JOTTA_DIST_DIR) + "/INSTALL.EXE"};
  options.environment = {{"JOTTA_DRIVE_C", drive.Path().string()}, {"HOME", drive.Path().string()}, {"LANG", "C.UTF-8"},
                         {"LC_ALL", "C.UTF-8"}};
  options.workingDirectory = JOTTA_DIST_DIR;
  options.term = c.term;
  {
    tmux::Session session(options);
    ASSERT_TRUE(session.WaitForText("Jotta      Installation")) << c.term << "\n" << session.Dump();
    // The frame's corner, as the glyph of code page 437's 218.
    ASSERT_TRUE(session.WaitForText("\u250c\u2500\u2500")) << c.term << "\n" << session.Dump();
    const std::string coloured = session.RowsWithColours();
    const ColouredScreen colours(coloured);
    const std::string title = coloured.substr(0, coloured.find('\n'));
    EXPECT_EQ(colours.At(21, 1), c.title) << c.term << ": " << testing::PrintToString(title);
    EXPECT_EQ(colours.At(2, 1).background, c.blank.background) << c.term << ": " << testing::PrintToString(title);
  }
}

constexpr Colours Black{39, 40};
const ColourCase kColourCases[] = {
    {"xterm-256color", {97, 44}, Black},  // sixteen colours: bright white by its own code
    {"tmux-256color", {97, 44}, Black},
    {"xterm", {37, 44, true}, Black},     // eight colours: bright by bold
    {"screen", {37, 44, true}, Black},
    {"linux", {37, 44, true}, Black},
    {"vt100", {39, 49, true, true}, {}},  // no colours: bold and reverse, blanks plain
};

INSTANTIATE_TEST_SUITE_P(Terminals, ConsoleColoursE2e, testing::ValuesIn(kColourCases),
                         [](const testing::TestParamInfo<ColourCase>& param) {
                           std::string name = param.param.term;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// NO_COLOR set and not empty: the viewer under its host name sends no colour (the date
// header's blue shows in the terminal's own colours, reversed); VIEW.EXE keeps its colours,
// and so does the host name with NO_COLOR empty.
TEST(NoColourE2e, OnlyTheHostNameGoesWithoutColour) {
  struct Case {
    const char* name;
    const char* noColour;  // nullptr: not set
    bool coloured;
  };
  const Case cases[] = {
      {"jotta-view", "1", false},
      {"jotta-view", "", true},
      {"jotta-view", nullptr, true},
      {"VIEW.EXE", "1", true},
  };
  const std::string header = "===== 12/22/2026 09:05 AM=====";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " NO_COLOR=" + (c.noColour == nullptr ? "(unset)" : c.noColour));
    const ScratchFolder drive;
    ASSERT_FALSE(drive.Path().empty());
    WriteBytes(drive / "MAIN.LOG", header + "\r\n 9:05 an entry\r\n");
    const std::string program = (drive / c.name).string();
    ASSERT_EQ(symlink((std::string(JOTTA_DIST_DIR) + "/VIEW.EXE").c_str(), program.c_str()), 0);
    tmux::Options options;
    options.command = {program, "C:\\MAIN.LOG"};
    options.environment = {{"JOTTA_DRIVE_C", drive.Path().string()}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    if (c.noColour != nullptr) options.environment.emplace_back("NO_COLOR", c.noColour);
    options.workingDirectory = drive.Path().string();
    tmux::Session session(options);
    ASSERT_TRUE(session.WaitForRow(1, header)) << session.Dump();
    const std::string coloured = session.RowsWithColours();
    const Colours shown = ColouredScreen(coloured).At(1, 1);
    if (c.coloured) {
      EXPECT_EQ(shown.background, 44) << coloured;
    } else {
      EXPECT_EQ(shown.foreground, 39) << coloured;
      EXPECT_EQ(shown.background, 49) << coloured;
      EXPECT_TRUE(shown.reverse) << coloured;
    }
    session.SendKeys({"q"});
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

}  // namespace
