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

}  // namespace
