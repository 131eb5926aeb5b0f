// SPDX-License-Identifier: MIT
// The command line parser: the switch, the words, the redirections and their edge cases.
#include "command/command_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds command lines to ParseCommandLine and compares the ParsedCommand it returns field by
// field; no process is started and no file is touched. Each ParseCase row holds a line and the
// expected value of each field but tooLong, which the shared test body expects to be false
// throughout. Separate tests cover names at and beyond the length limit, and IsCopyCommand, which
// takes the parsed result and not the raw line.
struct ParseCase {
  std::string line;
  bool commandSwitch;
  std::string command;
  int wordCount;
  std::string first;
  std::string second;
  OutputRedirection redirection;
  std::string outputName;
  bool syntaxError;
};

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

// Both word slots are compared whatever wordCount says, so slots that were not filled must read as
// empty: "/C DIR" gives 0 words and two empty texts.
TEST_P(ParseCommandLineTest, SplitsTheLine) {
  const ParseCase& c = GetParam();
  ParsedCommand parsed = ParseCommandLine(c.line);
  EXPECT_EQ(parsed.commandSwitch, c.commandSwitch);
  EXPECT_EQ(parsed.command.View(), c.command);
  EXPECT_EQ(parsed.wordCount, c.wordCount);
  EXPECT_EQ(parsed.words[0].View(), c.first);
  EXPECT_EQ(parsed.words[1].View(), c.second);
  EXPECT_EQ(parsed.redirection, c.redirection);
  EXPECT_EQ(parsed.outputName.View(), c.outputName);
  EXPECT_EQ(parsed.syntaxError, c.syntaxError);
  // Rows must keep their names short; the length limit has a test of its own.
  EXPECT_FALSE(parsed.tooLong);
}

using R = OutputRedirection;

// In "/C COPY a >x b >y" the targets x and y are not counted as words, which leaves a and b, and y
// replaces x as the output name. Quotes do not group: "a b" in quotes gives two words, and $(x)
// makes the count 3. Input redirection is not known either, so <c counts as a plain word.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    ::testing::Values(
        // The installer's own four forms.
        ParseCase{"/C COPY JOTTA.exe C:\\UTIL >nul:", true, "COPY", 2, "JOTTA.exe", "C:\\UTIL", R::Replace, "nul:", false},
        ParseCase{"/C COPY C:\\UTIL\\JOTTA.exe C:\\UTIL\\L.EXE >nul:", true, "COPY", 2, "C:\\UTIL\\JOTTA.exe",
                  "C:\\UTIL\\L.EXE", R::Replace, "nul:", false},
        ParseCase{"/c copy a b", true, "copy", 2, "a", "b", R::None, "", false},
        ParseCase{"  /C   COPY\ta   b  ", true, "COPY", 2, "a", "b", R::None, "", false},
        // No blank needed before or after a redirection; the last one wins; >> appends.
        ParseCase{"/C COPY a b>out", true, "COPY", 2, "a", "b", R::Replace, "out", false},
        ParseCase{"/C COPY a b >> log.txt", true, "COPY", 2, "a", "b", R::Append, "log.txt", false},
        ParseCase{"/C COPY a >x b >y", true, "COPY", 2, "a", "b", R::Replace, "y", false},
        ParseCase{"/C >nul COPY a b", true, "COPY", 2, "a", "b", R::Replace, "nul", false},
        ParseCase{"/CCOPY a", true, "COPY", 1, "a", "", R::None, "", false},
        // More words than two are counted; only two are kept.
        ParseCase{"/C COPY a b c d", true, "COPY", 4, "a", "b", R::None, "", false},
        ParseCase{"/C DIR", true, "DIR", 0, "", "", R::None, "", false},
        ParseCase{"/C", true, "", 0, "", "", R::None, "", false},
        ParseCase{"/C >nul:", true, "", 0, "", "", R::Replace, "nul:", false},
        // A redirection without a name.
        ParseCase{"/C COPY a b >", true, "COPY", 2, "a", "b", R::Replace, "", true},
        ParseCase{"/C COPY a b >>   ", true, "COPY", 2, "a", "b", R::Append, "", true},
        // Without /C nothing is read.
        ParseCase{"COPY a b", false, "", 0, "", "", R::None, "", false},
        ParseCase{"", false, "", 0, "", "", R::None, "", false},
        ParseCase{"/", false, "", 0, "", "", R::None, "", false},
        ParseCase{"/X COPY a b", false, "", 0, "", "", R::None, "", false},
        // What a shell would act on stays inside the words.
        ParseCase{"/C COPY a;touch b&&c", true, "COPY", 2, "a;touch", "b&&c", R::None, "", false},
        ParseCase{"/C COPY \"a b\" $(x)", true, "COPY", 3, "\"a", "b\"", R::None, "", false},
        ParseCase{"/C COPY `x` a|b <c", true, "COPY", 3, "`x`", "a|b", R::None, "", false}));

TEST(ParseCommandLine, NeverCutsALongName) {
  // Well above the 255 characters that still fit, as the last part of this test shows.
  std::string name(300, 'A');
  ParsedCommand parsed = ParseCommandLine("/C COPY " + name + " B");
  EXPECT_TRUE(parsed.tooLong);
  // The output name is held to a limit as well as the words, and it sets the same flag.
  ParsedCommand redirected = ParseCommandLine("/C COPY A B >" + name);
  EXPECT_TRUE(redirected.tooLong);
  // Exactly 255 characters must be accepted and kept whole, which guards against a limit that is
  // one too small.
  ParsedCommand fits = ParseCommandLine("/C COPY " + std::string(255, 'A') + " B");
  EXPECT_FALSE(fits.tooLong);
  EXPECT_EQ(fits.words[0].Length(), 255u);
}

struct CopyWordCase {
  // What IsCopyCommand must answer once the line has been parsed.
  std::string command;
  bool isCopy;
};

TEST(ParseCommandLine, KnowsCopyInAnyCase) {
  // The false rows are near misses: one character more, one less, and COPY with a letter in front,
  // so comparing only a prefix or a suffix would be caught.
  const CopyWordCase cases[] = {{"COPY", true}, {"copy", true}, {"CoPy", true}, {"COPY2", false},
                                {"COP", false}, {"XCOPY", false}, {"", false}};
  for (const CopyWordCase& c : cases) {
    // With the empty command the line becomes "/C  a b"; blanks are skipped, so the word taken as
    // the command is a, which is not COPY.
    ParsedCommand parsed = ParseCommandLine("/C " + c.command + " a b");
    EXPECT_EQ(IsCopyCommand(parsed), c.isCopy) << c.command;
  }
}

}  // namespace
