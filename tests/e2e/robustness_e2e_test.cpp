// SPDX-License-Identifier: MIT
// Both programs under rough handling, in real tmux terminals: two logbooks typing into one
// log, Ctrl-C, SIGTERM and SIGHUP at every prompt (the terminal must come back in its normal
// state), and random bytes typed at every prompt (no crash, no hang, no control byte in a log).
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/poll.h"
#include "tests/support/scratch.h"
#include "tests/support/shell_quote.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDist = JOTTA_DIST_DIR;

// A scratch drive C with a log directory and the command interpreter in place.
class Scratch : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    fs::create_directories(drive_ / "LOG");
    fs::create_directories(drive_ / "DOS");
    fs::copy_file(kDist / "DOS/COMMAND.COM", drive_ / "DOS/COMMAND.COM");
  }

  tmux::Options Options(std::vector<std::string> command) const {
    tmux::Options options;
    options.command = std::move(command);
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"HOME", drive_.Path().string()},
                           {"LANG", "C.UTF-8"},
                           {"JOTTA_PRN", (drive_ / "printer.txt").string()}, {"PS1", "$ "}};
    options.workingDirectory = kDist.string();
    return options;
  }

  // Every log line ends with CR LF and holds no other control byte but the Tab, which a line
  // keeps as DOS's did.
  static void ExpectCleanLog(const std::string& log) {
    for (std::size_t i = 0; i < log.size(); ++i) {
      auto byte = static_cast<std::uint8_t>(log[i]);
      if (byte == '\r') {
        ASSERT_TRUE(i + 1 < log.size() && log[i + 1] == '\n') << "a lone CR at byte " << i;
        ++i;
        continue;
      }
      if (byte == '\t') continue;
      ASSERT_GE(byte, 32) << "control byte " << int{byte} << " at byte " << i;
    }
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      EXPECT_LE(end - start, 86u) << "a line longer than an entry can be";
      start = end + 2;
    }
  }

  ScratchFolder drive_;
};

std::string Jotta() { return (kDist / "JOTTA.EXE").string(); }
std::string Install() { return (kDist / "INSTALL.EXE").string(); }

TEST_F(Scratch, TwoTerminalsTypingIntoOneLogLoseAndMixNothing) {
  tmux::Session first(Options({Jotta()}));
  tmux::Session second(Options({Jotta()}));
  ASSERT_TRUE(first.Started() && second.Started());
  ASSERT_TRUE(first.WaitForText("LOG:")) << first.Dump();
  ASSERT_TRUE(second.WaitForText("LOG:")) << second.Dump();
  constexpr int kLines = 40;
  for (int i = 0; i < kLines; ++i) {
    first.Type("first terminal line " + std::to_string(i));
    second.Type("second terminal line " + std::to_string(i));
    first.SendKeys({"Enter"});
    second.SendKeys({"Enter"});
  }
  first.SendKeys({"Enter"});
  second.SendKeys({"Enter"});
  EXPECT_EQ(first.WaitForExit(), 0) << first.Dump();
  EXPECT_EQ(second.WaitForExit(), 0) << second.Dump();

  const std::string log = ReadBytes(drive_ / "LOG/MAIN.LOG");
  ExpectCleanLog(log);
  for (const char* who : {"first", "second"}) {
    for (int i = 0; i < kLines; ++i) {
      std::string line = std::string(who) + " terminal line " + std::to_string(i) + "\r\n";
      EXPECT_NE(log.find(line), std::string::npos) << "missing: " << line;
    }
  }
}

// Every prompt of both programs, with the keys that reach it and a text it shows.
struct Prompt {
  const char* name;
  bool installer;
  std::vector<std::string> keys;  // tmux key names or literal texts (prefixed "=")
  const char* shows;
};

const std::vector<Prompt>& Prompts() {
  static const std::vector<Prompt> prompts = {
      {"LogPrompt", false, {}, "LOG:"},
      {"Introduction", true, {}, "Shall we continue ?[Y]"},
      {"Preview", true, {"Enter"}, "Preview of Installation Options"},
      {"BootDrive", true, {"Enter", "Enter"}, "What Drive[C]"},
      {"InstallDrive", true, {"Enter", "Enter", "Enter"}, "What Drive?[C]"},
      {"ShallWeStop", true, {"Enter", "Enter", "Enter", "=Q", "Enter"}, "Shall we stop?"},
      {"ProgramDir", true, {"Enter", "Enter", "Enter", "Enter"}, "What Directory?"},
      {"LogDir", true, {"Enter", "Enter", "Enter", "Enter", "Enter"}, "What Directory?[LOG]"},
      {"Lister", true, {"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"}, "What File Name?[LIST]"},
      {"Autoexec", true, {"Enter", "Enter", "Enter", "Enter", "Enter", "=NOTES", "Enter", "Enter"}, "Do we change it?[Y]"},
      {"Manual", true, {"Enter", "Enter", "Enter", "Enter", "Enter", "=NOTES", "Enter", "Enter", "Enter"}, "Do we Print it?[Y]"},
  };
  return prompts;
}

// Waits for the program's first screen, then types the keys that lead to the prompt and
// waits for it.
testing::AssertionResult Reach(tmux::Session& session, const Prompt& prompt) {
  if (!session.WaitForText(prompt.installer ? "Shall we continue ?[Y]" : "LOG:")) {
    return testing::AssertionFailure() << "no first screen\n" << session.Dump();
  }
  for (const std::string& key : prompt.keys) {
    if (key.starts_with("=")) {
      session.Type(key.substr(1));
    } else {
      session.SendKeys({key});
    }
  }
  if (!session.WaitForText(prompt.shows)) return testing::AssertionFailure() << "no prompt\n" << session.Dump();
  return testing::AssertionSuccess();
}

void PrintTo(const Prompt& prompt, std::ostream* out) { *out << prompt.name; }

enum class Interrupt { CtrlC, Term, Hangup };

struct InterruptCase {
  Prompt prompt;
  Interrupt interrupt;
};
void PrintTo(const InterruptCase& c, std::ostream* out) { *out << c.prompt.name << " " << static_cast<int>(c.interrupt); }

class InterruptAtPrompt : public Scratch, public testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptAtPrompt, GivesTheTerminalBackInItsNormalState) {
  const InterruptCase& c = GetParam();
  const std::string program = c.prompt.installer ? Install() : Jotta();
  // A shell runs the program, then shows its exit code and the terminal's modes.
  tmux::Session session(
      Options({"/bin/sh", "-c", ShellQuoted(program) + "; echo \"rc=$?\"; stty -a; echo modes-end; exec sleep 600"}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(Reach(session, c.prompt));

  const std::string expectedCode = c.interrupt == Interrupt::CtrlC ? "rc=255" : "rc=";
  if (c.interrupt == Interrupt::CtrlC) {
    session.SendKeys({"C-c"});
  } else {
    // The program under test is the pane's shell's child.
    const pid_t program_pid = session.ProgramPid(fs::path(program).filename().string());
    ASSERT_GT(program_pid, 0);
    ASSERT_EQ(::kill(program_pid, c.interrupt == Interrupt::Term ? SIGTERM : SIGHUP), 0);
  }
  ASSERT_TRUE(session.WaitForText(expectedCode)) << session.Dump();
  // stty has printed all of its lines (the modes come after its "min = " line).
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return std::find(rows.begin(), rows.end(), "modes-end") != rows.end();
  })) << session.Dump();

  std::string modes;
  for (const std::string& row : session.Rows()) modes += " " + row + " ";
  EXPECT_EQ(modes.find("-icanon"), std::string::npos) << session.Dump();
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << session.Dump();
  EXPECT_EQ(modes.find("-echo "), std::string::npos) << session.Dump();
  EXPECT_EQ(modes.find("-isig"), std::string::npos) << session.Dump();
  EXPECT_EQ(modes.find("-icrnl"), std::string::npos) << session.Dump();
  EXPECT_EQ(session.Tmux({"display-message", "-p", "#{cursor_flag}"}).output.substr(0, 1), "1");
}

std::vector<InterruptCase> InterruptCases() {
  std::vector<InterruptCase> cases;
  for (const Prompt& prompt : Prompts()) {
    for (Interrupt interrupt : {Interrupt::CtrlC, Interrupt::Term, Interrupt::Hangup}) cases.push_back({prompt, interrupt});
  }
  return cases;
}

std::string InterruptCaseName(const testing::TestParamInfo<InterruptCase>& info) {
  static const char* const kHow[] = {"CtrlC", "Term", "Hangup"};
  return std::string(info.param.prompt.name) + "_" + kHow[static_cast<int>(info.param.interrupt)];
}

INSTANTIATE_TEST_SUITE_P(EveryPrompt, InterruptAtPrompt, testing::ValuesIn(InterruptCases()), InterruptCaseName);

// Bytes a person, a cat on the keyboard or a broken terminal might send: control bytes,
// broken UTF-8, escape sequences cut short, very long lines. Ctrl-C is left out (it ends the
// program, which has its own test), and so is Ctrl-\: typed ahead, it may reach the terminal
// between two lines, while the logbook writes and syncs an entry with the terminal in its
// normal mode, where it is the terminal's quit key. NUL is left out too: tmux cannot send it.
std::string RandomTyping(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes;
  const std::vector<std::string> pieces = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\xc3", "\xe2\x94", "\xff",
                                           "\xc3\xbc", "\x1a", "\x7f", "\b", "\t", "\r", "\n", ":", ";"};
  while (bytes.size() < 3000) {
    switch (random() % 4) {
      case 0: {
        auto byte = static_cast<char>(random() % 256);
        if (byte != '\x03' && byte != '\x1c' && byte != '\0') bytes.push_back(byte);
        break;
      }
      case 1:
        bytes += pieces[random() % pieces.size()];
        break;
      case 2:
        bytes += std::string(random() % 40, static_cast<char>('a' + random() % 26));
        break;
      default:
        bytes.push_back(static_cast<char>(' ' + random() % 95));
    }
  }
  if (seed % 2 == 0) bytes += std::string(10000, 'z') + "\r";  // a 10,000-character line
  return bytes;
}

class RandomTypingAtPrompt : public Scratch, public testing::WithParamInterface<std::tuple<Prompt, std::uint32_t>> {};

TEST_P(RandomTypingAtPrompt, NeverCrashesHangsOrLogsAControlByte) {
  const auto& [prompt, seed] = GetParam();
  tmux::Session session(Options({prompt.installer ? Install() : Jotta()}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(Reach(session, prompt));
  std::string typing = RandomTyping(seed);
  if (!prompt.installer) {
    // A short line ends the logbook; two letters before each Enter keep it at the prompt, so
    // that all of the bytes reach it.
    std::string longer;
    for (char c : typing) {
      if (c == '\r' || c == '\n') longer += "zz";
      longer.push_back(c);
    }
    typing = longer;
  }
  for (std::size_t at = 0; at < typing.size(); at += 500) session.SendBytes(typing.substr(at, 500));
  // Whatever state the keys left: end any sequence, wipe the line, then leave the program
  // (an empty line ends the logbook; STOP ends the installer at any question). Appended, as
  // "~" + std::string(...) trips GCC 12's false -Wrestrict alarm in Release builds.
  for (int i = 0; i < 5 && !session.Exited(); ++i) {
    session.SendBytes(std::string("~").append(130, '\x7f').append(prompt.installer ? "STOP\r" : "\r"));
  }
  const int code = session.WaitForExit(20000);
  // The installer may also have finished its work and stopped at the printer or a file.
  if (prompt.installer) {
    EXPECT_GE(code, 0) << "hung: " << session.Dump();
    EXPECT_TRUE(code == 0 || (code >= 2 && code <= 162)) << code << session.Dump();
  } else {
    EXPECT_EQ(code, 0) << session.Dump();
  }
  for (const auto& entry : fs::recursive_directory_iterator(drive_ / "LOG")) {
    if (entry.is_regular_file()) ExpectCleanLog(ReadBytes(entry.path()));
  }
}

std::string RandomCaseName(const testing::TestParamInfo<std::tuple<Prompt, std::uint32_t>>& info) {
  return std::string(std::get<0>(info.param).name) + "_seed" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryPrompt, RandomTypingAtPrompt,
                         testing::Combine(testing::ValuesIn(Prompts()), testing::Values(1u, 2u)), RandomCaseName);

}  // namespace
