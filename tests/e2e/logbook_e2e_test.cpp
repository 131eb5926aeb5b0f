// SPDX-License-Identifier: MIT
// The logbook as a person meets it: the real JOTTA.EXE in a tmux terminal of 80x25 (and
// other sizes and terminal types), keys typed, the screen read back, the log compared byte
// for byte, the exit code and the terminal's state afterwards checked. The clock is pinned
// by faketime at 22 December 2026, 14:30, in UTC.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/poll.h"
#include "tests/support/scratch.h"
#include "tests/support/shell_quote.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

// The tests run the built program in a tmux pane, either directly or from a bash prompt, and step
// it along by typing. Each step waits for text on the screen or bytes in the log before the next
// one, since the program runs on its own in between. The fixture gives it a scratch folder as
// drive C through the environment, and the same folder is read back to compare the log. PipedInput
// needs no terminal: it spawns the program itself with a pipe as standard input. The test of lines
// that cannot be recorded runs it under strace, which makes chosen system calls fail.
extern char** environ;

namespace {

// Reaches the program through LD_PRELOAD. The loader carries on without a library it cannot find,
// so on a machine that lacks this path the logbook would run on the real clock and the comparisons
// with kHeader would fail.
constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
// The bytes a new MAIN.LOG starts with, before any entry. It carries the pinned time, so it has to
// change together with FAKETIME in Environment(). A log that already exists does not start over,
// which is why loops that compare against it delete MAIN.LOG first.
const std::string kHeader = "Opening the new file MAIN.LOG . \r\n===== 12/22/2026 02:30 PM=====\r\n";

std::string Jotta() { return std::string(JOTTA_DIST_DIR) + "/JOTTA.EXE"; }

class LogbookE2e : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so nothing runs without a scratch folder.
  // The LOG folder has to be there beforehand: a log in a missing folder is an error to the
  // program, as the NOPE and NODIR cases below show.
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    fs::create_directory(drive_ / "LOG");
  }

  // Kept as a list of pairs so that callers can drop, change or add variables before a run.
  // PipedInput passes just these and TERM to the program, so nothing of the test runner's own
  // environment leaks in there.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"HOME", drive_.Path().string()}, {"LANG", "C.UTF-8"},
            {"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}, {"LD_PRELOAD", kFakeTimeLibrary},
            {"FAKETIME", "2026-12-22 14:30:00"},
            // A sanitizer build shares the preload with faketime.
            {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  }
  // Returns a plain value that a test may still alter, such as its rows, columns or command,
  // before it makes a session from it.
  tmux::Options Program(std::vector<std::string> words = {}, std::string term = "xterm-256color") const {
    tmux::Options options;
    options.command = {Jotta()};
    options.command.insert(options.command.end(), words.begin(), words.end());
    options.environment = Environment();
    options.workingDirectory = drive_.Path().string();
    options.term = std::move(term);
    return options;
  }
  // A shell in the pane, for what stays on the terminal after the program.
  // The fake clock is preloaded into the logbook alone (JottaInShell): a shell that carries
  // it would make the clock's shared memory and take it away again with each child it ends.
  tmux::Options Shell() const {
    tmux::Options options = Program();
    options.command = {"/bin/bash", "--norc", "--noprofile"};
    // FAKETIME stays in the environment. It does nothing to the shell without the library, but the
    // logbook inherits it and needs it once JottaInShell() preloads the library again.
    std::erase_if(options.environment, [](const auto& variable) { return variable.first == "LD_PRELOAD"; });
    options.environment.emplace_back("PS1", "$ ");
    // No history file: bash would write one into HOME, the scratch drive, as the server is
    // killed, racing the scratch folder's removal and leaving the folder behind.
    options.environment.emplace_back("HISTFILE", "");
    return options;
  }
  // An assignment in front of a command holds for that command alone, so printf, echo and stty on
  // the same shell line run without the library. Callers can put more assignments before it, such
  // as LOGDIR, and entry words after it.
  static std::string JottaInShell() { return "LD_PRELOAD=" + ShellQuoted(kFakeTimeLibrary) + " " + ShellQuoted(Jotta()); }

  std::string Log(const std::string& name = "MAIN.LOG") const { return ReadBytes(drive_ / "LOG" / name); }
  // Bounded wait until the log holds `content`.
  testing::AssertionResult WaitForLog(const std::string& content, const std::string& name = "MAIN.LOG") const {
    return PollUntil([&] { return Log(name) == content; }, kWaitLimit,
                     [&] { return name + " holds \n" + testing::PrintToString(Log(name)); });
  }

  // Sessions are locals of the test bodies, so they are gone before this folder is.
  ScratchFolder drive_;
};

// Types a line at the prompt and waits for the next prompt on a cleared screen.
void TypeLine(tmux::Session& session, const std::string& text) {
  session.Type(text);
  // Enter goes out only once the text is on the screen, and the function returns right after it:
  // waiting for the next prompt or for the exit is up to the caller. The text has to fit beside
  // "LOG: " on row 23, which leaves 80 - 5 = 75 columns. A failed ASSERT returns from this
  // function only, and the calling test goes on.
  ASSERT_TRUE(session.WaitForRow(23, "LOG: " + text)) << session.Dump();
  session.SendKeys({"Enter"});
}

TEST_F(LogbookE2e, PromptOnRow23TypedLinesRecordedShortLineEnds) {
  tmux::Session session(Program());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  // Column first, then row, both counted from 1. "LOG: " fills columns 1 to 5, so typing starts in
  // column 6; the 11 characters of "first entry" then move the cursor to 17.
  EXPECT_EQ(session.Cursor(), std::make_pair(6, 23));
  for (int row = 1; row <= 25; ++row) {
    if (row != 23) {
      EXPECT_EQ(session.Row(row), "") << "row " << row;
    }
  }
  session.Type("first entry");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: first entry")) << session.Dump();
  EXPECT_EQ(session.Cursor(), std::make_pair(17, 23));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 first entry\r\n"));
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  EXPECT_EQ(session.Row(24), "");
  // Leading blanks belong to the entry. The log gets the time, one separating space and then the
  // two typed ones.
  TypeLine(session, "  second one");
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 first entry\r\n14:30   second one\r\n"));
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  // A one-character line is recorded without a time and ends the loop, so the next wait is for the
  // exit and not for a prompt.
  TypeLine(session, "x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Log(), kHeader + "14:30 first entry\r\n14:30   second one\r\nx\r\n");
  // The logbook clears the screen when it ends; what it cleared stays cleared.
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (!row.empty()) return false;
    }
    return true;
  })) << session.Dump();
  EXPECT_EQ(session.Cursor(), std::make_pair(1, 1));
}

TEST_F(LogbookE2e, EmptyLineEndsTheLoopAndIsRecorded) {
  tmux::Session session(Program());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Log(), kHeader + "\r\n");
}

TEST_F(LogbookE2e, SwitchLinesChangeTheLog) {
  tmux::Session session(Program());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  TypeLine(session, ":work x");
  // The file name is in capitals on the disk, while the opening line keeps the name as typed. The
  // "x" behind the switch gets no time, like a short line at the prompt, but does not end the
  // loop.
  ASSERT_TRUE(WaitForLog("Opening the new file work . \r\n===== 12/22/2026 02:30 PM=====\r\nx\r\n", "WORK"));
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  TypeLine(session, ";work called Bob");
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  TypeLine(session, ":work");  // a switch never ends the loop
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  // A colon that is not the first character makes no switch. The entry goes to WORK, which stays
  // the current log after the switches above.
  TypeLine(session, "a:b");
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Log(), kHeader);
  // Traced in order: ":work x" gives the opening lines and "x", ";work called Bob" the timed
  // entry, ":work" alone an empty line, "a:b" a timed entry, and the last Enter the closing empty
  // line. MAIN.LOG was opened at the start and so holds its header and nothing else.
  EXPECT_EQ(Log("WORK"),
            "Opening the new file work . \r\n===== 12/22/2026 02:30 PM=====\r\nx\r\n14:30 called Bob\r\n\r\n"
            "14:30 a:b\r\n\r\n");
}

TEST_F(LogbookE2e, EditingKeysAndIgnoredKeys) {
  tmux::Session session(Program());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.Type("wrongg");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: wrongg")) << session.Dump();
  session.SendKeys({"BSpace"});
  ASSERT_TRUE(session.WaitForRow(23, "LOG: wrong")) << session.Dump();
  session.SendKeys({"C-h"});
  ASSERT_TRUE(session.WaitForRow(23, "LOG: wron")) << session.Dump();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  EXPECT_EQ(session.Cursor(), std::make_pair(6, 23));
  session.Type("ri");
  session.SendKeys({"Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "F1", "F5", "F12", "IC", "DC",
                    "M-x", "C-a", "C-z"});
  session.Type("ght");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: right")) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 right\r\n"));
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Log(), kHeader + "14:30 right\r\n\r\n");
}

// A Tab typed or pasted is kept in the entry, and shows as blanks up to its tab stop.
TEST_F(LogbookE2e, ATabTypedOrPastedIsKept) {
  const struct {
    const char* name;
    std::string bytes;  // as the terminal sends them
    std::string row;    // row 23 before Enter
    std::string entry;
  } cases[] = {
      {"typed", "a\ttab", "LOG: a  tab", "14:30 a\ttab\r\n"},
      {"typed at a tab stop", "abc\tx", "LOG: abc        x", "14:30 abc\tx\r\n"},
      {"pasted", "\x1b[200~pasted\tword\x1b[201~", "LOG: pasted     word", "14:30 pasted\tword\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(drive_ / "LOG" / "MAIN.LOG");
    tmux::Session session(Program());
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.SendBytes(c.bytes);
    ASSERT_TRUE(session.WaitForRow(23, c.row)) << session.Dump();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForLog(kHeader + c.entry));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.SendKeys({"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

TEST_F(LogbookE2e, LinesTypedAheadAreAllRecordedAndTheScreenStaysClean) {
  tmux::Session session(Program());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  // All at once: most of it arrives while the program is between two reads.
  session.SendKeys({"first one", "Enter", "second one", "Enter", "third one", "Enter"});
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 first one\r\n14:30 second one\r\n14:30 third one\r\n"));
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Index 22 is row 23. Every other row must be blank, so characters the terminal might echo
      // between two reads would be caught here.
      if (rows[i] != (i == 22 ? "LOG:" : "")) return false;
    }
    return true;
  })) << session.Dump();
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(LogbookE2e, PipedInputWithTheScreenOnATerminal) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  // The exit code of a pipeline is that of its last command, here the logbook. Both lines are long
  // enough to keep the loop going, so it is the end of the input that ends the program, and no
  // empty line is added to the log.
  session.Type("printf 'one two\\nthree four\\n' | " + JottaInShell() + "; echo rc=$?");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(1, "rc=0")) << session.Dump();  // the end cleared the screen
  EXPECT_EQ(Log(), kHeader + "14:30 one two\r\n14:30 three four\r\n");
}

TEST_F(LogbookE2e, LongLineShowsUpTo126AndRecords80) {
  std::string typed;
  // The running alphabet makes a dropped or shifted character visible in the comparisons.
  for (int i = 0; i < 130; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  tmux::Session session(Program());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.Type(typed);
  // Row 23 has room for 75 characters after "LOG: ", and the other 126 - 75 = 51 go on row 24. The
  // last 4 of the 130 typed are not shown. The log keeps the first 80, not counting the time in
  // front.
  ASSERT_TRUE(session.WaitForRow(24, typed.substr(75, 51))) << session.Dump();
  EXPECT_EQ(session.Row(23), "LOG: " + typed.substr(0, 75));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 " + typed.substr(0, 80) + "\r\n"));
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  // The clear has to take the second row of the long line as well.
  EXPECT_EQ(session.Row(24), "");
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(LogbookE2e, Utf8KeysBecomeCodePage437) {
  tmux::Session session(Program());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  TypeLine(session, "café ░ ü");
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  // Each typed character becomes one byte: é is 82, ░ is B0 and ü is 81, in hexadecimal.
  EXPECT_EQ(Log(), kHeader + "14:30 caf\x82 \xb0 \x81\r\n\r\n");
}

TEST_F(LogbookE2e, CtrlCEndsWith255KeepsTheLinesAndGivesTheTerminalBack) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type(JottaInShell());
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  TypeLine(session, "kept line");
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 kept line\r\n"));
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.Type("half");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: half")) << session.Dump();
  // The unfinished "half" stays on the screen but never reaches the log, which is checked at the
  // end.
  session.SendKeys({"C-c"});
  // What the program left stays; the shell's prompt comes on the row below it.
  ASSERT_TRUE(session.WaitForRow(24, "$")) << session.Dump();
  EXPECT_EQ(session.Row(23), "LOG: half");
  // The exit code is printed first because the stty pipeline would replace it. stty's settings are
  // split one to a line, and grep keeps the two of interest with or without their minus sign, so
  // "icanon echo" means that line input and echo are on again. The typed command itself contains
  // neither "rc=255" nor "icanon echo", so the waits cannot be met by its echo.
  session.Type("echo rc=$?; stty -a | tr ' ' '\\n' | grep -x -e '-*icanon' -e '-*echo' | tr '\\n' ' '; echo");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("rc=255")) << session.Dump();
  ASSERT_TRUE(session.WaitForText("icanon echo")) << session.Dump();
  EXPECT_EQ(Log(), kHeader + "14:30 kept line\r\n");
}

TEST_F(LogbookE2e, SignalsHandTheTerminalBack) {
  const struct {
    const char* signal;
    const char* status;
  } cases[] = {{"TERM", "rc=143"}, {"HUP", "rc=129"}, {"INT", "rc=255"}};
  for (const auto& c : cases) {
    tmux::Session session(Shell());
    ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
    // On the host's clock: libfaketime leaves its shared memory behind in a process that a
    // signal ends, and a later process of that id under the fake clock would fail to start.
    session.Type(ShellQuoted(Jotta()) + "; echo rc=$?; stty -a | tr ' ' '\\n' | grep -x -e '-*icanon' -e '-*echo' | tr '\\n' ' '; echo");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.Type("typing");
    ASSERT_TRUE(session.WaitForRow(23, "LOG: typing")) << session.Dump();
    // The program is the shell's child.
    const pid_t child = session.ProgramPid("JOTTA.EXE");
    ASSERT_GT(child, 0) << c.signal;
    tmux::Run({"kill", std::string("-") + c.signal, std::to_string(child)});
    ASSERT_TRUE(session.WaitForText(c.status)) << c.signal << "\n" << session.Dump();
    ASSERT_TRUE(session.WaitForText("icanon echo")) << c.signal << "\n" << session.Dump();
    EXPECT_NE(std::find(session.LastRows().begin(), session.LastRows().end(), "LOG: typing"), session.LastRows().end())
        << c.signal << "\n" << session.Dump();
  }
}

TEST_F(LogbookE2e, TerminalTypes) {
  for (const char* term : {"xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100"}) {
    // Without this, the second terminal type would append to the first one's log and the full
    // comparison would fail.
    fs::remove(drive_ / "LOG" / "MAIN.LOG");
    tmux::Session session(Program({}, term));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << term << "\n" << session.Dump();
    EXPECT_EQ(session.Cursor(), std::make_pair(6, 23)) << term;
    TypeLine(session, "on " + std::string(term));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << term << "\n" << session.Dump();
    session.SendKeys({"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0) << term;
    EXPECT_EQ(Log(), kHeader + "14:30 on " + term + "\r\n\r\n") << term;
  }
}

TEST_F(LogbookE2e, TerminalWithoutCursorAddressingGetsPlainLines) {
  tmux::Session session(Program({}, "dumb"));
  // Without cursor addressing the prompt cannot be put on row 23. It starts at the top and each
  // new prompt comes on the next row, with nothing cleared.
  ASSERT_TRUE(session.WaitForRow(1, "LOG:")) << session.Dump();
  session.Type("plain one");
  ASSERT_TRUE(session.WaitForRow(1, "LOG: plain one")) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(2, "LOG:")) << session.Dump();
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Log(), kHeader + "14:30 plain one\r\n\r\n");
  EXPECT_EQ(session.RowsWithColours().find('\x1b'), std::string::npos);
}

TEST_F(LogbookE2e, Terminal80x24IsFullyUsable) {
  tmux::Options options = Program();
  // One row fewer than usual still holds the prompt on row 23 and the second row of a long line on
  // row 24.
  options.rows = 24;
  tmux::Session session(options);
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  EXPECT_EQ(session.Cursor(), std::make_pair(6, 23));
  EXPECT_EQ(session.Row(24), "");
  TypeLine(session, "on 24 rows");
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Log(), kHeader + "14:30 on 24 rows\r\n\r\n");
}

TEST_F(LogbookE2e, SmallTerminalGetsAMessageAndTheProgramGoesOn) {
  tmux::Options options = Program();
  options.columns = 60;
  options.rows = 20;
  tmux::Session session(options);
  ASSERT_TRUE(session.WaitForText("smaller than 80x24")) << session.Dump();
  // rfind with position 0 can only match at the start, so this asks whether the bottom row begins
  // with the message.
  EXPECT_EQ(session.Row(20).rfind("This terminal is smaller than 80x24", 0), 0u) << session.Dump();
  session.Type("small one");
  session.SendKeys({"Enter"});
  // A 20-row screen has no row 23 to wait for, so the log itself shows that the line was taken.
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 small one\r\n"));
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Log(), kHeader + "14:30 small one\r\n\r\n");
}

TEST_F(LogbookE2e, ResizeDrawsThePromptAgain) {
  tmux::Session session(Program());
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.Type("before");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: before")) << session.Dump();
  // The resize comes in the middle of a line: what was typed before it must be kept and drawn
  // again on row 23, now of 30 rows.
  session.Resize(100, 30);
  session.Type(" after");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: before after")) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForLog(kHeader + "14:30 before after\r\n"));
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(LogbookE2e, CommandLineEntryClearsTheScreen) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type("echo left over; " + JottaInShell() + " meeting moved to Friday; echo rc=$?");
  session.SendKeys({"Enter"});
  // The exit code on the cleared screen's first row, and the shell's next prompt below it
  // (the shell writes them one after the other).
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return rows.size() >= 2 && rows[0] == "rc=0" && rows[1] == "$";
  })) << session.Dump();
  EXPECT_EQ(Log(), kHeader + "14:30 meeting moved to Friday\r\n");
}

TEST_F(LogbookE2e, ErrorLineStaysVisible) {
  // Before any clear: at the terminal's cursor, like any console line.
  tmux::Options options = Shell();
  tmux::Session session(options);
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  // Single quotes keep the backslashes from the shell. The folder is on drive C, and the scratch
  // drive has no NOPE.
  session.Type("LOGDIR='C:\\NOPE\\' " + JottaInShell() + " an entry; echo rc=$?");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
  const std::vector<std::string>& rows = session.LastRows();
  const auto error = std::find(rows.begin(), rows.end(), "ERROR Not able to open a log file");
  ASSERT_NE(error, rows.end()) << session.Dump();
  // Makes sure a row follows the message before it is read.
  ASSERT_NE(error + 1, rows.end());
  EXPECT_EQ(*(error + 1), "rc=0") << session.Dump();
}

TEST_F(LogbookE2e, ErrorLineAfterASwitchStaysBelowThePrompt) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type(JottaInShell() + "; echo rc=$?");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  TypeLine(session, "kept");
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  TypeLine(session, ":NODIR\\X.LOG");
  ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
  // The shell's prompt below scrolled the screen up by one row.
  EXPECT_EQ(session.Row(22), "LOG: :NODIR\\X.LOG") << session.Dump();
  // The prompt was on row 23, the message on 24 and "rc=0" on 25. The shell's next prompt needs
  // one more row, so all three are found one row higher.
  EXPECT_EQ(session.Row(23), "ERROR Not able to open a log file");
  EXPECT_EQ(session.Row(24), "rc=0");
  EXPECT_EQ(Log(), kHeader + "14:30 kept\r\n");
}

// Standard input from a pipe: a line at a time, no escape code in the output.
TEST_F(LogbookE2e, PipedInput) {
  const fs::path output = drive_ / "output.txt";
  const struct {
    const char* name;
    std::string in;
    std::string log;
  } cases[] = {
      {"two lines", "first entry\nsecond one\n", kHeader + "14:30 first entry\r\n14:30 second one\r\n"},
      {"ends with a short line", "one entry\nx\nnot read\n", kHeader + "14:30 one entry\r\nx\r\n"},
      {"last line without its end", "only\r\nlast", kHeader + "14:30 only\r\n14:30 last\r\n"},
      {"utf-8 and controls", "caf\xc3\xa9\x01!\x1b[A\n", kHeader + "14:30 caf\x82![A\r\n"},
      {"a tab is kept", "a tab\there\n\t\n", kHeader + "14:30 a tab\there\r\n\t\r\n"},
      {"broken utf-8", "a\xc3z\xe2\x96\n", kHeader + "14:30 a?z?\r\n"},
      {"a long line keeps 80", std::string(300, 'w') + "\n", kHeader + "14:30 " + std::string(80, 'w') + "\r\n"},
      {"ctrl-z ends it", "before\n\x1a" "after\n", kHeader + "14:30 before\r\n"},
      {"nothing", "", kHeader},
  };
  for (const auto& c : cases) {
    fs::remove(drive_ / "LOG" / "MAIN.LOG");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (const auto& [name, value] : Environment()) env.push_back(name + "=" + value);
    env.push_back("TERM=xterm-256color");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = Jotta();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    // The program may end before it has read everything (a short line ends it).
    signal(SIGPIPE, SIG_IGN);
    for (std::size_t at = 0; at < c.in.size();) {
      ssize_t n = ::write(pipeFds[1], c.in.data() + at, c.in.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    EXPECT_EQ(Log(), c.log) << c.name;
    const std::string text = ReadBytes(output);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find("LOG: "), std::string::npos) << c.name;
  }
}

// A line that cannot be recorded, typed at the prompt: the message on the cleared screen
// above the prompt, and the next line is taken and recorded; a last line that fails leaves
// its message on the screen and the program ends as it always does.
TEST_F(LogbookE2e, ALineThatCannotBeRecordedIsSaidAndTheSessionGoesOn) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  const struct {
    const char* title;
    const char* inject;  // the failing call: the new log's lines are the first write
    const char* said;
  } cases[] = {{"a full disk", "writev:error=ENOSPC:when=2", "ERROR Not able to write to the log file"},
               {"an I/O error", "writev:error=EIO:when=2", "ERROR Not able to write to the log file"},
               // The line is in the log: it must not be typed again.
               {"a failed sync", "fdatasync:error=EIO:when=2", "ERROR The line is in the log file but may not be on the disk"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove(drive_ / "LOG" / "MAIN.LOG");
    tmux::Options options = Program();
    std::erase_if(options.environment, [](const auto& variable) { return variable.first == "LD_PRELOAD"; });
    // A sanitizer build's leak check cannot run under ptrace.
    for (auto& [name, value] : options.environment) {
      if (name == "ASAN_OPTIONS") value = "verify_asan_link_order=0:detect_leaks=0";
    }
    options.command = {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-E", std::string("LD_PRELOAD=") + kFakeTimeLibrary,
                       "-e", std::string("inject=") + c.inject, Jotta()};
    tmux::Session session(options);
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    TypeLine(session, "lost");
    ASSERT_TRUE(session.WaitForRow(1, c.said)) << session.Dump();
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    TypeLine(session, "kept");
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    EXPECT_EQ(session.Row(1), "") << session.Dump();
    session.SendKeys({"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0);
    const std::string log = Log();
    EXPECT_TRUE(log.starts_with(kHeader)) << log;
    EXPECT_TRUE(log.ends_with("14:30 kept\r\n\r\n")) << log;
  }
}

}  // namespace
