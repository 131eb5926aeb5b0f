// SPDX-License-Identifier: MIT
// The three programs in terminals other than an 80x25 xterm, as a person meets them in tmux:
// every size (tall and narrow, wide and short, tiny, huge, resized), the keys of several
// terminal types as those terminals send them, a terminal that cannot place its cursor
// (TERM=dumb, TERM unset), a locale that is not UTF-8, job control from the shell, and every
// signal that ends a program by default. Afterwards the terminal is checked in the same pane.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/coloured_screen.h"
#include "tests/support/poll.h"
#include "tests/support/scratch.h"
#include "tests/support/shell_quote.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDist = JOTTA_DIST_DIR;

enum class Program { Logbook, Installer, Viewer };

const char* ProgramName(Program program) {
  switch (program) {
    case Program::Logbook: return "Logbook";
    case Program::Installer: return "Installer";
    case Program::Viewer: return "Viewer";
  }
  return "?";
}

std::string ProgramPath(Program program) {
  switch (program) {
    case Program::Logbook: return (kDist / "JOTTA.EXE").string();
    case Program::Installer: return (kDist / "INSTALL.EXE").string();
    case Program::Viewer: return (kDist / "VIEW.EXE").string();
  }
  return {};
}

std::string LogLine(int number) { return "entry number " + std::to_string(number); }

// A scratch drive C: a log of 60 lines for the viewer, the command interpreter for the
// installer, a printer file.
class TerminalE2e : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    fs::create_directories(drive_ / "DOS");
    fs::copy_file(kDist / "DOS/COMMAND.COM", drive_ / "DOS/COMMAND.COM");
    std::string log;
    for (int i = 1; i <= 60; ++i) log += LogLine(i) + "\r\n";
    WriteBytes(drive_ / "LOG/MAIN.LOG", log);
  }

  tmux::Options Options(std::vector<std::string> command, std::string term = "xterm-256color",
                        std::string locale = "C.UTF-8") const {
    tmux::Options options;
    options.command = std::move(command);
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"HOME", drive_.Path().string()},
                           {"LANG", locale}, {"LC_ALL", locale}, {"PS1", "$ "}, {"HISTFILE", ""},
                           {"JOTTA_PRN", (drive_ / "printer.txt").string()}};
    options.workingDirectory = kDist.string();
    options.term = std::move(term);
    return options;
  }
  // What a shell runs after a program: its exit status and the terminal's modes into a file
  // (the terminal may be too small to read them from).
  std::string AfterProgram() const {
    const std::string after = ShellQuoted((drive_ / "after.txt").string());
    return "echo rc=$? > " + after + "; stty -a | tr ' ' '\\n' | grep -x -e '-*icanon' -e '-*echo' -e '-*isig'"
           " -e '-*icrnl' | tr '\\n' ' ' >> " + after + "; echo >> " + after + "; cat " + after;
  }
  // A shell in the pane that runs the program, then the above, and stays.
  tmux::Options InShell(Program program, const std::string& term = "xterm-256color") const {
    const std::string line = "ulimit -c 0; " + ShellQuoted(ProgramPath(program)) + "; " + AfterProgram();
    return Options({"/bin/bash", "--norc", "--noprofile", "-c", line + "; exec sleep 600"}, term);
  }
  // The program ended with `code`, and the terminal is as the shell found it: its modes
  // normal, the cursor shown.
  void ExpectEnded(tmux::Session& session, int code) const {
    std::string after;
    // Both lines written: the exit status, then the modes.
    EXPECT_TRUE(PollUntil(
        [&] {
          after = ReadBytes(drive_ / "after.txt");
          const std::size_t first = after.find('\n');
          return first != std::string::npos && after.find('\n', first + 1) != std::string::npos;
        },
        kWaitLimit, [&] { return testing::PrintToString(after) + "\n" + session.Dump(); }));
    EXPECT_EQ(after, "rc=" + std::to_string(code) + "\nicrnl isig icanon echo \n") << session.Dump();  // none of them "-"
    EXPECT_EQ(session.Tmux({"display-message", "-p", "#{cursor_flag}"}).output.substr(0, 1), "1");
  }
  std::string Log() const { return ReadBytes(drive_ / "LOG/MAIN.LOG"); }

  ScratchFolder drive_;
};

// The text left of the cursor on its row: what the view shows of the row being typed on.
std::string LeftOfCursor(tmux::Session& session) {
  const auto [column, row] = session.Cursor();
  // The driver drops trailing blanks; those before the cursor are part of what it shows.
  const std::string text = session.Row(row) + std::string(static_cast<std::size_t>(column), ' ');
  // Count characters, not bytes: the frames are UTF-8.
  std::string left;
  int cells = 0;
  for (std::size_t i = 0; i < text.size() && cells < column - 1; ++i) {
    left.push_back(text[i]);
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
        (i + 1 == text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80)) {
      ++cells;
    }
  }
  return left;
}

// Waits until the cursor stands right after `line` on its row: the text left of the cursor
// ends with all of `line`, or, where the view is narrower than `line`, is as much of its
// end as fits. That part must hold more than blanks, so that a row where nothing is drawn
// yet (the cursor at its first column, or after blanks only) never passes for it.
testing::AssertionResult WaitForCursorAfter(tmux::Session& session, const std::string& line) {
  std::string left;
  const auto after = [&] {
    left = LeftOfCursor(session);
    const std::string shown = left.size() < line.size() ? left : left.substr(left.size() - line.size());
    return line.ends_with(shown) && shown.find_first_not_of(' ') != std::string::npos;
  };
  testing::AssertionResult there = PollUntil(after, kWaitLimit, [&] { return session.Dump(); });
  if (there) return there;
  return testing::AssertionFailure() << "left of the cursor: \"" << left << "\", not \"" << line << "\" or its end; "
                                     << there.message();
}

// ---------------------------------------------------------------------------------------
// Sizes

struct SizeCase {
  Program program;
  int columns;
  int rows;
  std::vector<std::pair<int, int>> resizes;  // sizes the terminal takes while the program waits
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << ProgramName(c.program) << " " << c.columns << "x" << c.rows; }

class Sizes : public TerminalE2e, public testing::WithParamInterface<SizeCase> {};

// Every size: the row being typed on stays in view, a small terminal says so in a message
// that fits (the viewer, which takes the terminal's size, says nothing), the program goes on to its normal end and the terminal comes back normal.
TEST_P(Sizes, TheRowTypedOnStaysInViewAndTheProgramGoesOn) {
  const SizeCase& c = GetParam();
  tmux::Options options = InShell(c.program);
  options.columns = c.columns;
  options.rows = c.rows;
  tmux::Session session(options);
  ASSERT_TRUE(session.Started());

  // A terminal one column wide shows nothing left of the cursor, so no wait can see a
  // prompt there: the installer's one cell shows its answer's default, the viewer's a cell of
  // the log, the logbook's the blank behind its prompt. There the keys are typed ahead (the
  // program keeps them), and its normal end and its log show that they arrived.
  const bool seen = c.columns > 1;
  const std::string prompt = c.program == Program::Logbook ? "LOG: " : "Shall we continue ?[";
  if (!seen) {
    if (c.program != Program::Logbook) {
      ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) { return !rows[0].empty(); }))
          << session.Dump();
    }
  } else if (c.program != Program::Viewer) {
    ASSERT_TRUE(WaitForCursorAfter(session, prompt));
  } else {
    // Some of the log, wherever the viewer opens it.
    const std::string some = "entry number";
    ASSERT_TRUE(session.WaitForText(some.substr(0, static_cast<std::size_t>(std::min(c.columns - 1, 12))))) << session.Dump();
  }
  const bool small = c.columns < 80 || c.rows < 24;
  if (c.program == Program::Viewer) {
    // The viewer takes the terminal's size, whatever it is: nothing to say of it.
    for (const std::string& row : session.Rows()) EXPECT_EQ(row.find("80x24"), std::string::npos) << session.Dump();
  } else if (small && c.rows >= 2 && c.columns >= 8) {
    // (Polled: a redraw, after the pane took its size, may be on its way.)
    const int rows = c.rows;
    ASSERT_TRUE(session.WaitFor([rows](const std::vector<std::string>& shown) {
      return shown[static_cast<std::size_t>(rows - 1)].find("80x24") != std::string::npos;
    })) << session.Dump();
    EXPECT_LE(static_cast<int>(session.LastRows()[static_cast<std::size_t>(rows - 1)].size()), c.columns - 1)
        << "the message fits";
  }

  for (const auto& [columns, rows] : c.resizes) {
    session.Resize(columns, rows);
    if (c.program == Program::Viewer) {
      session.SendKeys({"Down"});
    } else if (c.program == Program::Logbook) {
      // Two columns show only the blank behind "LOG:": the typed letter shows that the row
      // typed on is in view, the prompt once the view is wider.
      session.Type("x");
      ASSERT_TRUE(WaitForCursorAfter(session, "LOG: x"));
      session.SendKeys({"BSpace"});
      if (columns > 2) {
        ASSERT_TRUE(WaitForCursorAfter(session, prompt));
      }
    } else {
      session.Type("x");
      session.SendKeys({"BSpace"});
      ASSERT_TRUE(WaitForCursorAfter(session, prompt));
    }
  }

  switch (c.program) {
    case Program::Logbook:
      session.Type("sized entry");
      if (seen) {
        ASSERT_TRUE(WaitForCursorAfter(session, "LOG: sized entry"));
      }
      session.SendKeys({"Enter"});
      if (seen) {
        ASSERT_TRUE(WaitForCursorAfter(session, "LOG: "));
      }
      session.SendKeys({"Enter"});
      break;
    case Program::Installer:
      session.SendKeys({"Enter"});  // to the preview, which asks the same
      if (seen) {
        ASSERT_TRUE(WaitForCursorAfter(session, "Shall we continue ?["));
      }
      session.SendKeys({"Enter"});
      if (seen) {
        ASSERT_TRUE(WaitForCursorAfter(session, "What Drive["));
      }
      session.Type("STOP");
      session.SendKeys({"Enter"});
      break;
    case Program::Viewer:
      session.SendKeys({"End"});
      session.SendKeys({"Home"});
      session.SendKeys({"Escape"});
      break;
  }
  ExpectEnded(session, 0);
  if (c.program == Program::Logbook) {
    EXPECT_NE(Log().find(" sized entry\r\n\r\n"), std::string::npos);
  }
}

std::vector<SizeCase> SizeCases() {
  std::vector<SizeCase> cases;
  for (Program program : {Program::Logbook, Program::Installer, Program::Viewer}) {
    cases.push_back({program, 79, 30, {}});     // tall and narrow
    cases.push_back({program, 60, 40, {}});
    cases.push_back({program, 200, 10, {}});    // wide and short
    cases.push_back({program, 12, 4, {}});      // tiny
    cases.push_back({program, 1, 1, {}});
    cases.push_back({program, 300, 200, {}});   // huge
    cases.push_back({program, 80, 24, {{40, 12}, {1000, 1000}, {2, 2}, {80, 25}}});  // resized
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Sizes, testing::ValuesIn(SizeCases()),
                         [](const testing::TestParamInfo<SizeCase>& param) {
                           std::string name = std::string(ProgramName(param.param.program)) + "_" +
                                              std::to_string(param.param.columns) + "x" + std::to_string(param.param.rows);
                           if (!param.param.resizes.empty()) name += "_resized";
                           return name;
                         });

// ---------------------------------------------------------------------------------------
// Keys as each terminal type sends them

// The capability's string for `term`, from terminfo's own tool.
std::string KeyBytes(const std::string& term, const std::string& capability) {
  return tmux::Run({"tput", "-T", term, capability}).output;
}

const char* const kKeyCapabilities[] = {"kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend", "kpp",  "knp",
                                        "kich1", "kdch1", "kf1",   "kf2",   "kf3",   "kf4",  "kf5",  "kf6",
                                        "kf7",   "kf8",   "kf9",   "kf10",  "kf11",  "kf12", "kcbt", "kf13"};

class TerminalTypes : public TerminalE2e, public testing::WithParamInterface<const char*> {};

TEST_P(TerminalTypes, EveryKeyIsSwallowedWholeAtTheLogPrompt) {
  const std::string term = GetParam();
  tmux::Session session(InShell(Program::Logbook, term));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitForCursorAfter(session, "LOG: "));
  session.Type("a");
  int sent = 0;
  for (const char* capability : kKeyCapabilities) {
    const std::string bytes = KeyBytes(term, capability);
    if (bytes.empty() || bytes[0] != '\x1b') continue;
    session.SendBytes(bytes);
    ++sent;
  }
  EXPECT_GE(sent, 20) << term;
  session.Type("b");
  ASSERT_TRUE(WaitForCursorAfter(session, "LOG: ab"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForCursorAfter(session, "LOG: "));
  session.SendKeys({"Enter"});
  ExpectEnded(session, 0);
  const std::string log = Log();
  EXPECT_NE(log.find(" ab\r\n\r\n"), std::string::npos) << testing::PrintToString(log.substr(log.size() - 30));
}

TEST_P(TerminalTypes, TheViewerTakesTheTerminalsPagingKeys) {
  const std::string term = GetParam();
  tmux::Session session(InShell(Program::Viewer, term));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("entry number")) << session.Dump();
  // To the start and to the end with Home and End, or with the page keys where the terminal
  // has no Home and End (the VT220).
  const auto send = [&](const char* key, const char* otherwise) {
    const std::string bytes = KeyBytes(term, key);
    for (int i = 0; i < (bytes.empty() ? 3 : 1); ++i) session.SendBytes(bytes.empty() ? KeyBytes(term, otherwise) : bytes);
  };
  send("khome", "kpp");
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    bool first = false;
    for (const std::string& row : rows) {
      if (row.find(LogLine(60)) != std::string::npos) return false;
      first = first || row.find(LogLine(1)) != std::string::npos;
    }
    return first;
  })) << term << "\n" << session.Dump();
  send("kend", "knp");
  ASSERT_TRUE(session.WaitForText(LogLine(60))) << term << "\n" << session.Dump();
  for (const char* capability : {"knp", "knp", "knp", "kcud1", "kpp", "kcuu1"}) {
    session.SendBytes(KeyBytes(term, capability));
  }
  session.SendKeys({"Escape"});
  ExpectEnded(session, 0);
}

INSTANTIATE_TEST_SUITE_P(Terminfo, TerminalTypes,
                         testing::Values("linux", "xterm", "rxvt-unicode", "screen", "tmux", "vt220"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// ---------------------------------------------------------------------------------------
// A terminal that cannot place its cursor, and a locale that is not UTF-8

// Waits until the cursor's row, as printed last, begins with `prompt`.
testing::AssertionResult WaitForPrintedPrompt(tmux::Session& session, const std::string& prompt) {
  return PollUntil([&] { return session.Row(session.Cursor().second).starts_with(prompt); }, kWaitLimit,
                   [&] { return "no " + prompt + " on the cursor's row\n" + session.Dump(); });
}

class PlainTerminal : public TerminalE2e, public testing::WithParamInterface<bool> {};

// The whole installation answered from what is printed: the questions come as plain rows.
TEST_P(PlainTerminal, TheInstallerCanBeAnsweredFromWhatItPrints) {
  const bool unset = GetParam();
  std::vector<std::string> command = {ProgramPath(Program::Installer)};
  if (unset) command.insert(command.begin(), {"/usr/bin/env", "-u", "TERM"});
  tmux::Options options = Options(command, "dumb");
  options.rows = 40;
  tmux::Session session(options);
  ASSERT_TRUE(session.Started());
  const std::string output = (drive_ / "output.bin").string();
  const struct {
    const char* prompt;
    const char* answer;
  } steps[] = {
      {"Shall we continue ?[Y]", ""}, {"Shall we continue ?[Y]", ""}, {"What Drive[C]", ""},
      {"What Drive?[C]", ""},         {"What Directory?", "UTIL"},   {"What Directory?[LOG]", "NOTES"},
      {"What File Name?[LIST]", ""},  {"Do we change it?[Y]", ""},   {"Do we Print it?[Y]", ""},
  };
  bool recording = false;
  for (const auto& step : steps) {
    ASSERT_TRUE(WaitForPrintedPrompt(session, step.prompt));
    if (!recording) {
      session.Record(output);
      recording = true;
    }
    session.Type(step.answer);
    session.SendKeys({"Enter"});
  }
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_TRUE(session.WaitForText("Great! You've now installed Jotta.")) << session.Dump();
  EXPECT_TRUE(fs::exists(drive_ / "UTIL/L.EXE"));
  EXPECT_TRUE(fs::exists(drive_ / "NOTES"));
  EXPECT_NE(ReadBytes(drive_ / "AUTOEXEC.BAT").find("SET LOGDIR=C:\\NOTES\\\r\n"), std::string::npos);
  const std::string printed = ReadBytes(output);
  EXPECT_NE(printed.find("What File Name?[LIST]"), std::string::npos);
  EXPECT_EQ(printed.find('\x1b'), std::string::npos) << "an escape code on a terminal that has none";
}

INSTANTIATE_TEST_SUITE_P(DumbOrUnset, PlainTerminal, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "TermUnset" : "TermDumb"; });

TEST_F(TerminalE2e, OutsideUtf8TheFramesComeThroughTheAlternateSet) {
  tmux::Session session(Options({ProgramPath(Program::Installer)}, "xterm-256color", "C"));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(8, "  x      This program will install the Jotta system on your hard disk     x"))
      << session.Dump();
  // tmux keeps the alternate set's letters between SO and SI.
  const std::string coloured = session.RowsWithColours();
  EXPECT_NE(coloured.find("\x0el" + std::string(71, 'q') + "k"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x0ex"), std::string::npos);
  for (const char c : coloured) {
    ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte of code page 437 reached the terminal as itself";
  }
  session.Type("n");
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

// A table of locales: typed letters arrive in the log as code page 437 (from the locale's own
// set; in C, as UTF-8 when they form it), a command-line word the same, and what goes to the
// terminal outside UTF-8 holds no byte 0x80 to 0x9F (a C1 control code to such a terminal).
// The 8-bit locales are made by localedef into a scratch folder (LOCPATH).
struct LocaleCase {
  const char* name;
  const char* locale;
  const char* charmap;    // for localedef; nullptr: a locale every system has
  std::string word;       // the command-line word, in the locale's bytes
  std::string typed;      // the line typed at the prompt, in the locale's bytes
  std::string logged;     // both as the log has them
  std::string shown;      // a byte sequence the terminal gets for them
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class Locales : public TerminalE2e, public testing::WithParamInterface<LocaleCase> {};

TEST_P(Locales, TypedTextAndWordsComeInAndGlyphsGoOutInTheLocalesSet) {
  const LocaleCase& c = GetParam();
  ScratchFolder locales;
  tmux::Options options = Options({"/bin/bash", "--norc", "--noprofile"}, "xterm-256color", c.locale);
  if (c.charmap != nullptr) {
    const std::string input = std::string(c.locale).substr(0, 5);
    const tmux::Result made = tmux::Run({"/bin/sh", "-c", "localedef -i " + input + " -f " + c.charmap + " " +
                                                             ShellQuoted((locales / c.locale).string()) +
                                                             " 2>&1; echo rc=$?"});
    if (made.output.find("rc=0") == std::string::npos) {
      GTEST_SKIP() << "localedef cannot make the locale " << c.locale << " here (the locales package's sources "
                   << "are needed): " << made.output;
    }
    options.environment.push_back({"LOCPATH", locales.Path().string()});
  }
  tmux::Session session(options);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  const std::string record = (drive_ / "sent.bin").string();
  session.Record(record);
  session.Type(ShellQuoted(ProgramPath(Program::Logbook)) + " ");
  session.SendBytes(c.word);
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForCursorAfter(session, "LOG: "));
  session.SendBytes(c.typed);
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForCursorAfter(session, "LOG: "));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForCursorAfter(session, "$ "));
  const std::string log = Log();
  EXPECT_NE(log.find(" w" + c.logged.substr(3, 1) + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" " + c.logged + "\r\n"), std::string::npos) << log;
  // The viewer shows the log's last lines, the accented ones among them.
  session.Type(ShellQuoted(ProgramPath(Program::Viewer)));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("entry number")) << session.Dump();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForCursorAfter(session, "$ "));
  // tmux pipes the pane's output on to the record a little later than it shows it.
  std::string sent;
  EXPECT_TRUE(PollUntil([&] { return (sent = ReadBytes(record)).find(c.shown) != std::string::npos; }, kWaitLimit,
                        [&] { return "the glyphs of \"" + std::string(c.logged) + "\" not sent"; }));
  if (std::string_view(c.locale).find("UTF-8") == std::string_view::npos) {
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const auto byte = static_cast<unsigned char>(sent[i]);
      ASSERT_FALSE(byte >= 0x80 && byte <= 0x9F) << "byte " << int{byte} << " at " << i << " went to the terminal";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Locales,
    testing::Values(LocaleCase{"Utf8", "C.UTF-8", nullptr, "w\xc3\xa9", "caf\xc3\xa9 \xc3\xbc", "caf\x82 \x81", "caf\xc3\xa9 \xc3\xbc"},
                    LocaleCase{"CTakesUtf8", "C", nullptr, "w\xc3\xa9", "caf\xc3\xa9 \xc3\xbc", "caf\x82 \x81", "cafe u"},
                    LocaleCase{"Latin1", "de_DE.ISO-8859-1", "ISO-8859-1", "w\xe9", "caf\xe9 \xfc", "caf\x82 \x81",
                               "caf\xe9 \xfc"},
                    LocaleCase{"Latin9", "de_DE.ISO-8859-15@euro", "ISO-8859-15", "w\xe9", "caf\xe9 \xa4", "caf\x82 ?",
                               "caf\xe9 ?"}),
    [](const testing::TestParamInfo<LocaleCase>& param) { return std::string(param.param.name); });

// Every screen the installer put up before an operation that takes time reached the
// terminal, in order: the directories screen before its directory is made, the copying
// screen before each copy, the AUTOEXEC.BAT message before the file is made.
TEST_F(TerminalE2e, EveryScreenBeforeAnOperationThatTakesTimeIsShownInOrder) {
  tmux::Session session(Options({"/bin/sh", "-c", "read go; exec " + ShellQuoted(ProgramPath(Program::Installer))}));
  ASSERT_TRUE(session.Started());
  const std::string output = (drive_ / "output.bin").string();
  session.Record(output);
  session.SendKeys({"Enter"});
  const struct {
    const char* shows;
    const char* answer;
  } steps[] = {{"Shall we continue ?[Y]", ""}, {"Preview of Installation Options", ""}, {"What Drive[C]", ""},
               {"What Drive?[C]", ""},         {"What Directory?", ""},                  {"What Directory?[LOG]", "NOTES"},
               {"What File Name?[LIST]", ""},  {"Do we change it?[Y]", ""}};
  for (const auto& step : steps) {
    ASSERT_TRUE(session.WaitForText(step.shows)) << session.Dump();
    session.Type(step.answer);
    session.SendKeys({"Enter"});
  }
  ASSERT_TRUE(session.WaitForText("Do we Print it?[Y]")) << session.Dump();
  session.Type("n");
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  const std::string sent = ReadBytes(output);
  std::size_t at = 0;
  for (const char* text : {"Making Directories", "Making the sub-directory C:\\NOTES.", "Copying Files",
                           "Copying JOTTA.exe to C:", "Copying VIEW.exe to C:", "Copying JOTTA.DOC to C:",
                           "There isn't an AUTOEXEC.BAT on that drive, Making one now", "Print it?[Y]"}) {
    const std::size_t found = sent.find(text, at);
    ASSERT_NE(found, std::string::npos) << "not sent after what came before: " << text;
    at = found;
  }
}

// ---------------------------------------------------------------------------------------
// Job control and fatal signals

// The program the pane's shell runs.
// Waits until the program waits for its first key: the logbook at its prompt with `typed`
// typed, the installer at its first question, the viewer on its log.
testing::AssertionResult AtFirstWait(tmux::Session& session, Program program, const std::string& typed) {
  switch (program) {
    case Program::Logbook: {
      testing::AssertionResult prompt = WaitForCursorAfter(session, "LOG: ");
      if (!prompt) return prompt;
      session.Type(typed);
      return WaitForCursorAfter(session, "LOG: " + typed);
    }
    case Program::Installer:
      return WaitForCursorAfter(session, "Shall we continue ?[");
    case Program::Viewer:
      // The log's end and the status row below it, drawn last (a screen read on the first
      // rows alone may be half of the frame).
      if (session.WaitFor([](const std::vector<std::string>& rows) {
            return rows.size() >= 2 && rows[rows.size() - 2].find(LogLine(60)) != std::string::npos &&
                   rows.back().find("(end)") != std::string::npos;
          })) {
        return testing::AssertionSuccess();
      }
      return testing::AssertionFailure() << session.Dump();
  }
  return testing::AssertionFailure() << "no such program";
}

// At the program's first wait, with `typed` on the LOG: prompt: ends it as a person would
// (the line, then an empty one; no at the installer's question; Esc in the viewer).
testing::AssertionResult EndAtFirstWait(tmux::Session& session, Program program, const std::string& typed) {
  switch (program) {
    case Program::Logbook: {
      testing::AssertionResult at = WaitForCursorAfter(session, "LOG: " + typed);
      if (!at) return at;
      session.SendKeys({"Enter"});
      at = WaitForCursorAfter(session, "LOG: ");
      if (!at) return at;
      session.SendKeys({"Enter"});
      return testing::AssertionSuccess();
    }
    case Program::Installer: {
      testing::AssertionResult at = WaitForCursorAfter(session, "Shall we continue ?[");
      if (!at) return at;
      session.Type("n");
      session.SendKeys({"Enter"});
      return testing::AssertionSuccess();
    }
    case Program::Viewer:
      session.SendKeys({"Escape"});
      return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "no such program";
}

pid_t ProgramPid(tmux::Session& session, Program program) {
  return session.ProgramPid(fs::path(ProgramPath(program)).filename().string());
}

testing::AssertionResult Stopped(pid_t pid) {
  return PollUntil([pid] { return ProcessState(pid) == 'T'; }, kWaitLimit,
                   [pid] { return std::string("the state of ") + std::to_string(pid) + ": " + ProcessState(pid); });
}

// Sends SIGCONT and waits until it has reached the program: the program has run since (and,
// where `stopsAgain`, is stopped again).
testing::AssertionResult Continued(pid_t pid, bool stopsAgain) {
  const long before = ContextSwitches(pid);
  if (before < 0 || ::kill(pid, SIGCONT) != 0) return testing::AssertionFailure() << "no process " << pid;
  return PollUntil([=] { return ContextSwitches(pid) > before && (!stopsAgain || ProcessState(pid) == 'T'); },
                   kWaitLimit, [=] { return "not continued; the state of " + std::to_string(pid) + ": " + ProcessState(pid); });
}

struct StopCase {
  enum class How { Signal, CtrlZ, Burst };
  Program program;
  int continuedInBackground;  // kill -CONT so often first, each leaving it waiting for the terminal
  How how = How::Signal;       // kill -TSTP; Ctrl-Z typed; 20 stops and continues, then a stop
};

const char* HowName(StopCase::How how) {
  switch (how) {
    case StopCase::How::Signal: return "";
    case StopCase::How::CtrlZ: return "_CtrlZ";
    case StopCase::How::Burst: return "_ABurstOfStopsAndContinues";
  }
  return "";
}

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << ProgramName(c.program) << " CONT x" << c.continuedInBackground << HowName(c.how);
}

class JobControl : public TerminalE2e, public testing::WithParamInterface<StopCase> {};

TEST_P(JobControl, StoppedItGivesTheTerminalBackAndTakesItAgainWhole) {
  const StopCase& c = GetParam();
  tmux::Options options = Options({"/bin/bash", "--norc", "--noprofile"});
  tmux::Session session(options);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type("ulimit -c 0; " + ShellQuoted(ProgramPath(c.program)));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(AtFirstWait(session, c.program, "before"));
  const pid_t pid = ProgramPid(session, c.program);
  ASSERT_GT(pid, 0);
  switch (c.how) {
    case StopCase::How::Signal:
      ASSERT_EQ(::kill(pid, SIGTSTP), 0);
      break;
    case StopCase::How::CtrlZ:
      session.SendKeys({"C-z"});
      break;
    case StopCase::How::Burst:
      // A burst: signals close together, so that they fall while the program stops and takes
      // the terminal again. Time itself is the point here, not a state to wait for: 2 ms
      // apart, short against the program's handling, long enough that each signal reaches
      // it (and the shell's account of its job) before the next. Waiting instead until each
      // continue had let the program run would make another case: a job continued again and
      // again in the background (the ContinuedInTheBackgroundAgainAndAgain case).
      for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(::kill(pid, SIGTSTP), 0);
        usleep(2000);  // the burst's rhythm: time that must pass, see above
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        usleep(2000);  // the burst's rhythm: time that must pass, see above
      }
      ASSERT_EQ(::kill(pid, SIGTSTP), 0);
      break;
  }
  ASSERT_TRUE(session.WaitForText("Stopped")) << session.Dump();
  ASSERT_TRUE(Stopped(pid));
  // The shell has the terminal in its normal mode and shows its cursor.
  session.Type("stty -a | tr ' ' '\\n' | grep -x -e '-*icanon' -e '-*echo' | tr '\\n' ' '; echo");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("icanon echo")) << session.Dump();
  EXPECT_EQ(session.Tmux({"display-message", "-p", "#{cursor_flag}"}).output.substr(0, 1), "1");
  if (c.continuedInBackground > 0) {
    // The shell's prompt back below the modes: the shell's screen, which the job leaves alone.
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      const auto modes = std::find_if(rows.begin(), rows.end(),
                                      [](const std::string& row) { return row.find("icanon echo") != std::string::npos; });
      return modes != rows.end() && std::find(modes, rows.end(), "$") != rows.end();
    })) << session.Dump();
  }
  for (int round = 0; round < c.continuedInBackground; ++round) {
    // Continued in the background, it has run and stopped again to wait for the terminal,
    // however often that comes, and has drawn nothing over the shell's screen.
    ASSERT_TRUE(Continued(pid, true)) << "round " << round;
  }
  if (c.continuedInBackground > 0) {
    EXPECT_EQ(session.Rows(), session.LastRows()) << "the screen changed while the job was in the background\n"
                                                   << session.Dump();
  }
  if (c.how == StopCase::How::Burst) {
    // However the burst fell, the program is stopped at most once more: one fg takes it
    // back (a burst of nested stops once needed one fg for each). Stopped after the last
    // signal, it stays so until it is continued.
    ASSERT_TRUE(Stopped(pid));
  }
  session.Type("fg; " + AfterProgram());  // a stopped job's list goes no further
  session.SendKeys({"Enter"});
  // Drawn again whole: nothing of the shell's lines left, the program's screen back.
  const std::string shows = c.program == Program::Logbook     ? "LOG: before"
                            : c.program == Program::Installer ? "Jotta      Installation"
                                                              : "entry number";
  ASSERT_TRUE(session.WaitFor([&shows](const std::vector<std::string>& rows) {
    bool back = false;
    for (const std::string& row : rows) {
      if (row.find("Stopped") != std::string::npos || row.find("icanon") != std::string::npos) return false;
      back = back || row.find(shows) != std::string::npos;
    }
    return back;
  })) << session.Dump();
  if (c.program == Program::Logbook) {
    ASSERT_TRUE(WaitForCursorAfter(session, "LOG: before"));
    session.Type(" after");
  }
  ASSERT_TRUE(EndAtFirstWait(session, c.program, "before after"));
  ExpectEnded(session, 0);
  if (c.program == Program::Logbook) {
    EXPECT_NE(Log().find(" before after\r\n\r\n"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, JobControl,
                         testing::Values(StopCase{Program::Logbook, 0}, StopCase{Program::Logbook, 1},
                                         StopCase{Program::Viewer, 4}, StopCase{Program::Installer, 0},
                                         StopCase{Program::Viewer, 0}, StopCase{Program::Logbook, 0, StopCase::How::CtrlZ},
                                         StopCase{Program::Installer, 0, StopCase::How::CtrlZ},
                                         StopCase{Program::Viewer, 0, StopCase::How::CtrlZ},
                                         StopCase{Program::Logbook, 0, StopCase::How::Burst},
                                         StopCase{Program::Viewer, 0, StopCase::How::Burst}),
                         [](const testing::TestParamInfo<StopCase>& param) {
                           return std::string(ProgramName(param.param.program)) +
                                  (param.param.continuedInBackground == 1   ? "_ContinuedInTheBackgroundFirst"
                                   : param.param.continuedInBackground > 1 ? "_ContinuedInTheBackgroundAgainAndAgain"
                                                                            : "") +
                                  HowName(param.param.how);
                         });

// Ctrl-L: what another process wrote over the program's screen (a background job, a
// broadcast: here an echo straight to the pane's terminal) goes, and the program's screen is
// drawn again whole from what the program holds; the program goes on as before.
class Redraw : public TerminalE2e, public testing::WithParamInterface<Program> {};

TEST_P(Redraw, CtrlLDrawsTheWholeScreenAgain) {
  const Program program = GetParam();
  tmux::Session session(InShell(program));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(AtFirstWait(session, program, "typed"));
  const std::vector<std::string> before = session.Rows();
  const std::string tty = tmux::TrimRight(session.Tmux({"display-message", "-p", "#{pane_tty}"}).output);
  const std::string noise = "\x1b[5;3HWRITTEN OVER BY ANOTHER PROGRAM\x1b[12;1H\x1b[2Kanother line\x1b[25;1H";
  ASSERT_EQ(tmux::Run({"/bin/sh", "-c", "printf '" + noise + "' > " + tty.substr(0, tty.find('\n'))}).status, 0);
  ASSERT_TRUE(session.WaitForText("WRITTEN OVER BY ANOTHER PROGRAM")) << session.Dump();
  session.SendKeys({"C-l"});
  ASSERT_TRUE(session.WaitFor([&before](const std::vector<std::string>& rows) { return rows == before; }))
      << session.Dump();
  ASSERT_TRUE(EndAtFirstWait(session, program, "typed"));
  ExpectEnded(session, 0);
  if (program == Program::Logbook) {
    EXPECT_NE(Log().find(" typed\r\n\r\n"), std::string::npos) << Log();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Redraw, testing::Values(Program::Logbook, Program::Installer, Program::Viewer),
                         [](const testing::TestParamInfo<Program>& param) { return std::string(ProgramName(param.param)); });

struct SignalCase {
  Program program;
  int signal;
  const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << ProgramName(c.program) << " " << c.name; }

class FatalSignals : public TerminalE2e, public testing::WithParamInterface<SignalCase> {};

TEST_P(FatalSignals, GiveTheTerminalBackAndEndTheProgramByTheSignal) {
  const SignalCase& c = GetParam();
  tmux::Session session(InShell(c.program));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(AtFirstWait(session, c.program, "typing"));
  const pid_t pid = ProgramPid(session, c.program);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, c.signal), 0);
  ExpectEnded(session, 128 + c.signal);
}

std::vector<SignalCase> SignalCases() {
  const SignalCase signals[] = {{Program::Logbook, SIGQUIT, "QUIT"}, {Program::Logbook, SIGUSR1, "USR1"},
                                {Program::Logbook, SIGUSR2, "USR2"}, {Program::Logbook, SIGALRM, "ALRM"},
                                {Program::Logbook, SIGABRT, "ABRT"}, {Program::Logbook, SIGSEGV, "SEGV"},
                                {Program::Logbook, SIGBUS, "BUS"},   {Program::Logbook, SIGFPE, "FPE"},
                                {Program::Logbook, SIGPIPE, "PIPE"}, {Program::Logbook, SIGTERM, "TERM"},
                                {Program::Logbook, SIGHUP, "HUP"},   {Program::Logbook, SIGVTALRM, "VTALRM"}};
  std::vector<SignalCase> cases;
  for (Program program : {Program::Logbook, Program::Installer, Program::Viewer}) {
    for (SignalCase c : signals) {
      c.program = program;
      cases.push_back(c);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, FatalSignals, testing::ValuesIn(SignalCases()),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                           return std::string(ProgramName(param.param.program)) + "_" + param.param.name;
                         });

}  // namespace
