// The console's colours as terminals of each kind show them: the installer's first screen
// (white on blue title and frame) in tmux under several terminal types, read back with its
// colour codes as tmux keeps them.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace {

struct ColourCase {
  const char* term;
  const char* title;  // how tmux keeps the white on blue of the title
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
    const std::string title = coloured.substr(0, coloured.find('\n'));
    EXPECT_NE(title.find(std::string(c.title) + "Jotta"), std::string::npos) << c.term << ": " << title;
  }
}

const ColourCase kColourCases[] = {
    {"xterm-256color", "\x1b[97m\x1b[44m"},  // sixteen colours: bright white by its own code
    {"tmux-256color", "\x1b[97m\x1b[44m"},
    {"xterm", "\x1b[1m\x1b[37m\x1b[44m"},    // eight colours: bright by bold
    {"screen", "\x1b[1m\x1b[37m\x1b[44m"},
    {"linux", "\x1b[1m\x1b[37m\x1b[44m"},
    {"vt100", "\x1b[1;7m"},                  // no colours: bold and reverse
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
