// SPDX-License-Identifier: MIT
// What reaches the logbook from the terminal besides keys, as a person meets it in tmux: the
// terminal's reports typed at the prompt (mouse, OSC and DCS strings, focus, cursor replies)
// and key sequences split over a slow link leave nothing in the entry; a bracketed paste is
// recorded line by line, its empty and short lines too, and nothing of it reaches the shell;
// what was typed ahead while the program was busy ending is thrown away, not left for the
// shell; after the program the shell gets its pastes plain.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/poll.h"
#include "tests/support/scratch.h"
#include "tests/support/shell_quote.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

// How long the logbook waits, after an Esc or inside a key's sequence, for the rest of it
// (its ESCDELAY, set for these tests). A sequence split over a pause shorter than this is
// still one key, and the pause must really pass (no state shows that the program has read
// the first part alone): a fifth of it leaves room for a loaded machine either way.
constexpr int kEscapeDelayMs = 1500;
constexpr std::chrono::milliseconds kSplitPause{kEscapeDelayMs / 5};

// The program as a word of a shell line.
std::string Jotta() { return ShellQuoted(std::string(JOTTA_DIST_DIR) + "/JOTTA.EXE"); }

class TerminalInputE2e : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    fs::create_directory(drive_ / "LOG");
  }

  // A shell in the pane that runs `line`, then stays.
  tmux::Options InShell(const std::string& line, const std::string& term = "xterm-256color") const {
    tmux::Options options;
    options.command = {"/bin/bash", "--norc", "--noprofile", "-c", line + "; exec sleep 600"};
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"HOME", drive_.Path().string()},
                           {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"PS1", "$ "}, {"HISTFILE", ""},
                           {"ESCDELAY", std::to_string(kEscapeDelayMs)},
                           // A sanitizer build's leak check cannot run under strace.
                           {"ASAN_OPTIONS", "detect_leaks=0"}};
    options.workingDirectory = drive_.Path().string();
    options.term = term;
    return options;
  }
  // What the shell reads within two seconds after the program, shown as GOT[...].
  static std::string ShellReadsAfter(const std::string& program) {
    return program + "; read -t 2 -r x; echo \"GOT[$x]\"";
  }

  // The entries of the log (its lines after the header), the time stamps cut off.
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    const std::string log = ReadBytes(drive_ / "LOG/MAIN.LOG");
    std::size_t at = 0;
    int line = 0;
    while (at < log.size()) {
      const std::size_t end = log.find("\r\n", at);
      if (end == std::string::npos) break;
      std::string text = log.substr(at, end - at);
      at = end + 2;
      if (++line <= 2) continue;  // the opening line and the date header
      if (text.size() > 6 && text[2] == ':' && text[5] == ' ') text = text.substr(6);
      entries.push_back(text);
    }
    return entries;
  }
  testing::AssertionResult WaitForEntries(const std::vector<std::string>& wanted) const {
    return PollUntil([&] { return Entries() == wanted; }, kWaitLimit,
                     [&] { return "the log's entries: " + testing::PrintToString(Entries()); });
  }

  ScratchFolder drive_;
};

// Waits for an empty prompt on row 23 with the cursor behind it.
testing::AssertionResult WaitForPrompt(tmux::Session& session) {
  if (!session.WaitForRow(23, "LOG:")) return testing::AssertionFailure() << session.Dump();
  return PollUntil([&] { return session.Cursor() == std::make_pair(6, 23); }, kWaitLimit,
                   [&] { return "the cursor is not behind the prompt\n" + session.Dump(); });
}

// ---------------------------------------------------------------------------------------
// Reports and split sequences at the prompt

struct ReportCase {
  const char* name;
  std::vector<std::string> parts;  // sent one after another, kSplitPause between two
  std::string entry;               // what "aa" + the parts + "bb" records
};

const ReportCase kReports[] = {
    {"SgrMousePressAndRelease", {"\x1b[<0;10;10M\x1b[<0;10;10m"}, "aabb"},
    {"SgrWheel", {"\x1b[<64;5;5M\x1b[<65;5;5M"}, "aabb"},
    {"X10Mouse", {"\x1b[M !!\x1b[M#!!"}, "aabb"},
    {"X10Wheel", {"\x1b[M`!!"}, "aabb"},
    {"OscColourReplyByBel", {"\x1b]11;rgb:0000/0000/0000\x07"}, "aabb"},
    {"OscColourReplyBySt", {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\"}, "aabb"},
    {"DcsReply", {"\x1bP1$r0m\x1b\\"}, "aabb"},
    {"FocusInAndOut", {"\x1b[I\x1b[O"}, "aabb"},
    {"CursorPositionReply", {"\x1b[24;80R"}, "aabb"},
    {"ArrowSplitAfterItsEsc", {"\x1b", "[A"}, "aabb"},
    {"ArrowSplitInside", {"\x1b[", "1;5A"}, "aabb"},
    {"ColourReplySplit", {"\x1b", "]11;rgb:00", "00/0000/0000\x07"}, "aabb"},
    {"MouseReportSplit", {"\x1b[<0;1", "0;10M"}, "aabb"},
    {"EscAloneStillErases", {"\x1b", ""}, "bb"},
};

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
    hex += ' ';
  }
  return hex;
}

TEST_F(TerminalInputE2e, ReportsAndSplitSequencesLeaveNothingInTheEntry) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    fs::remove(drive_ / "LOG/MAIN.LOG");
    tmux::Session session(InShell(Jotta(), term));
    ASSERT_TRUE(session.Started());
    std::vector<std::string> wanted;
    for (const ReportCase& c : kReports) {
      ASSERT_TRUE(WaitForPrompt(session)) << c.name;
      session.Type("aa");
      ASSERT_TRUE(session.WaitForRow(23, "LOG: aa")) << c.name << "\n" << session.Dump();
      for (std::size_t i = 0; i < c.parts.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(kSplitPause);  // the split: time that must pass, see kSplitPause
        if (!c.parts[i].empty()) session.SendBytes(c.parts[i]);
      }
      session.Type("bb");
      ASSERT_TRUE(session.WaitForRow(23, "LOG: " + c.entry)) << term << " " << c.name << " (" << Hex(c.parts[0])
                                                              << ")\n" << session.Dump();
      session.SendKeys({"Enter"});
      wanted.push_back(c.entry);
      ASSERT_TRUE(WaitForEntries(wanted)) << term << " " << c.name;
    }
    ASSERT_TRUE(WaitForPrompt(session));
    session.SendKeys({"Enter"});
    wanted.emplace_back();
    EXPECT_TRUE(WaitForEntries(wanted)) << term;
  }
}

// ---------------------------------------------------------------------------------------
// Bracketed paste

// Pastes `text` as tmux's paste-buffer -p does: LF as CR, bracketed where the program asked.
void Paste(tmux::Session& session, const std::string& text) {
  ASSERT_EQ(session.Tmux({"set-buffer", "-b", "jotta", "--", text}).status, 0);
  ASSERT_EQ(session.Tmux({"paste-buffer", "-p", "-b", "jotta", "-t", "jotta:0.0"}).status, 0);
}

TEST_F(TerminalInputE2e, APasteIsRecordedLineByLineAndNothingOfItReachesTheShell) {
  tmux::Session session(InShell(ShellReadsAfter(Jotta()) + "; read -r y; echo \"NEXT[$y]\" | cat -v"));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitForPrompt(session));
  session.Type("typed ");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: typed")) << session.Dump();
  // Empty and one-letter lines, a switch, an Esc sequence and a Ctrl-C, a long line.
  const std::string longLine(130, 'z');
  Paste(session, "first\n\nx\n:OTHER.LOG switched\nback\n;MAIN.LOG\nesc \x1b[1mbold\x03 ok\n" + longLine + "\n\n");
  ASSERT_TRUE(WaitForPrompt(session));
  // The paste has not ended the loop: what is typed now is an entry of its own.
  session.Type("after the paste");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: after the paste")) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForPrompt(session));
  session.SendKeys({"Enter"});  // a typed empty line ends it
  ASSERT_TRUE(session.WaitForText("GOT[]")) << session.Dump();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"typed first", "", "x", "", "esc [1mbold ok",
                                                 std::string(80, 'z'), "", "after the paste", ""}));
  // OTHER.LOG holds the switch line's entry and the line pasted behind it.
  const std::string other = ReadBytes(drive_ / "LOG/OTHER.LOG");
  EXPECT_TRUE(other.find(" switched\r\n") != std::string::npos && other.ends_with(" back\r\n"))
      << testing::PrintToString(other);
  // Bracketed paste is off again: the shell's paste comes without its brackets.
  Paste(session, "plain\n");
  EXPECT_TRUE(session.WaitForText("NEXT[plain]")) << session.Dump();
}

// ---------------------------------------------------------------------------------------
// Typed ahead while the program ends

struct TypeAheadCase {
  const char* name;
  int signal;  // sent while the program is busy with its last entry; 0: it ends by itself
  int code;
};

class TypeAhead : public TerminalInputE2e, public testing::WithParamInterface<TypeAheadCase> {};

TEST_P(TypeAhead, WhatIsTypedWhileTheProgramEndsIsNotLeftForTheShell) {
  const TypeAheadCase& c = GetParam();
  // The last entry's sync takes a second and a half: time to type ahead.
  const std::string program = "strace -o /dev/null -e inject=fdatasync:delay_enter=1500000 " + Jotta();
  tmux::Session session(InShell(ShellReadsAfter(program + "; echo rc=$?")));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitForPrompt(session));
  session.Type("x");
  session.SendKeys({"Enter"});
  // The entry is written: the program has read its line and is in the sync that follows.
  ASSERT_TRUE(WaitForEntries({"x"}));
  session.Type("echo LEAKED");
  session.SendKeys({"Enter"});
  if (c.signal != 0) {
    // This pane's program: the shell's strace's child.
    const pid_t tracer = session.ProgramPid("strace");
    ASSERT_GT(tracer, 0);
    const pid_t pid = ChildPid(tracer, "JOTTA.EXE");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.signal), 0);
  }
  ASSERT_TRUE(session.WaitForText("GOT[")) << session.Dump();
  EXPECT_TRUE(session.WaitForText("rc=" + std::to_string(c.code))) << session.Dump();
  EXPECT_TRUE(session.WaitForText("GOT[]")) << session.Dump();
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TypeAhead,
                         testing::Values(TypeAheadCase{"TheEnd", 0, 0}, TypeAheadCase{"Terminated", SIGTERM, 128 + SIGTERM}),
                         [](const testing::TestParamInfo<TypeAheadCase>& param) { return std::string(param.param.name); });

}  // namespace
