// SPDX-License-Identifier: MIT
// RunProgram: a host executable started directly with the tail as its one argument, the
// DOS codes when it cannot be, the tail bound, the child's signals and the hooks around it.
#include "host/dos/run_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos/codepage.h"
#include "host/dos/console_services.h"
#include "tests/command/step_support.h"

namespace {

// The path comes from the build as a macro and names the recorder program that stands in for a DOS
// executable. It is copied onto drive C for each test, so the tests can address it by a DOS name.
const std::string Recorder = JOTTA_ARGV_RECORDER;

// Drive C is a scratch folder holding the recorder at C:\DOS\REC.EXE.
class RunProgramTest : public ::testing::Test {
 protected:
  // RECORD_FILE reaches the recorder through the inherited environment; without it the recorder
  // exits with 1 and leaves no record. UTF-8 is switched off so that a test wanting translated
  // tails has to ask for it.
  void SetUp() override {
    steps::fs::create_directories(scratch_ / "c/DOS");
    steps::fs::copy_file(Recorder, scratch_ / "c/DOS/REC.EXE");
    setenv("JOTTA_DRIVE_C", (scratch_ / "c").c_str(), 1);
    setenv("RECORD_FILE", (scratch_ / "record.txt").c_str(), 1);
    SetHostUtf8(false);
    // A shell would run its words in the working directory: PWNED would land here.
    savedCwd_ = steps::fs::current_path();
    steps::fs::current_path(scratch_.Path());
  }
  void TearDown() override {
    // The working directory leaves the scratch folder here because scratch_ is destroyed only
    // after TearDown.
    steps::fs::current_path(savedCwd_);
    unsetenv("JOTTA_DRIVE_C");
    unsetenv("RECORD_FILE");
    // Empty services drop a hook that a test registered; otherwise RecordHook would stay installed
    // for the tests that follow.
    RegisterConsoleServices({});
  }
  std::string Record() const { return ReadBytes(scratch_ / "record.txt"); }
  // The recorder creates the file as soon as it opens it, so a missing file means that no recorder
  // got that far.
  bool Ran() const { return steps::fs::exists(scratch_ / "record.txt"); }

  ScratchFolder scratch_;
  steps::fs::path savedCwd_;
};

TEST_F(RunProgramTest, HandsTheTailOverAsOneArgumentUntouched) {
  const std::string tails[] = {
      "/C COPY JOTTA.exe C:\\UTIL >nul:",
      "/C COPY a b; touch PWNED & echo $(id) `id` | cat > x \"q\" 'q' $HOME *",
      "",
      " leading and trailing blanks ",
      std::string(126, 'x'),
  };
  for (const std::string& tail : tails) {
    // The recorder appends. Without this removal the second tail's record would stand behind the
    // first, and the comparison from the start of the text would fail.
    steps::fs::remove(scratch_ / "record.txt");
    EXPECT_EQ(RunProgram("C:\\DOS\\REC.EXE", tail), 0) << tail;
    // The comparison stops at "nondefault", since signals and terminal modes do not belong to it.
    // An empty tail still counts as an argument: argc is 2 and the line reads "arg=" with nothing
    // behind it.
    EXPECT_EQ(Record().substr(0, Record().find("nondefault")), "argc=2\narg=" + tail + "\n");
    EXPECT_FALSE(steps::fs::exists(scratch_ / "PWNED"));
  }
}

TEST_F(RunProgramTest, FindsTheProgramWithoutRegardToCase) {
  EXPECT_EQ(RunProgram("c:\\dos\\rec.exe", "x"), 0);
  EXPECT_TRUE(Ran());
}

TEST_F(RunProgramTest, GivesTheTailInTheHostsCharacterSet) {
  SetHostUtf8(true);
  EXPECT_EQ(RunProgram("C:\\DOS\\REC.EXE", "caf\x82"), 0);  // code page 437's e acute
  EXPECT_EQ(Record().substr(0, Record().find("nondefault")), "argc=2\narg=caf\xC3\xA9\n");
}

TEST_F(RunProgramTest, RefusesATailLongerThanDosHandsOnAndStartsNothing) {
  // 126 characters pass in the test above, so 127 is the first refused length.
  EXPECT_EQ(RunProgram("C:\\DOS\\REC.EXE", std::string(127, 'x')), 11);
  EXPECT_FALSE(Ran());
}

struct MissingCase {
  std::string file;
  int code;
};

TEST_F(RunProgramTest, NoSuchExecutable) {
  WriteBytes(scratch_ / "c/DOS/PLAIN.TXT", "not a program");
  steps::fs::create_directories(scratch_ / "c/DOS/FOLDER");
  const MissingCase cases[] = {
      {"C:\\DOS\\NOPE.COM", 2},    // missing file
      {"C:\\NODIR\\REC.EXE", 2},   // missing folder
      {"Q:\\DOS\\REC.EXE", 2},     // a drive that does not exist
      {"C:\\DOS\\PLAIN.TXT", 2},   // a file without execute permission
      {"C:\\DOS\\FOLDER", 2},      // a folder
      {"C:\\DOS\\NUL", 2},         // a device
      {"C:\\DOS\\RE|C.EXE", 2},    // a name that is not valid
  };
  // The record is not removed between the cases: none of them may start a child, so a record
  // appearing at any point is a failure.
  for (const MissingCase& c : cases) {
    EXPECT_EQ(RunProgram(c.file, "x"), c.code) << c.file;
    EXPECT_FALSE(Ran()) << c.file;
  }
}

TEST_F(RunProgramTest, DoesNotReadTheExitStatus) {
  // The recorder exits with 3.
  EXPECT_EQ(RunProgram("C:\\DOS\\REC.EXE", "x"), 0);
  EXPECT_TRUE(Ran());
}

int interrupts = 0;
void CountInterrupt(int) { ++interrupts; }

// Three kinds of state are set up: a handler (SIGINT), an ignored signal (SIGQUIT) and a blocked
// one (SIGUSR1). An exec resets handlers by itself but keeps ignored and blocked signals, so the
// last two show whether the child's signals are reset explicitly.
TEST_F(RunProgramTest, ChildGetsDefaultSignalsAndTheCallersComeBack) {
  struct sigaction counting {};
  counting.sa_handler = CountInterrupt;
  sigemptyset(&counting.sa_mask);
  struct sigaction savedInt {};
  struct sigaction savedQuit {};
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &counting, &savedInt), 0);
  ASSERT_EQ(sigaction(SIGQUIT, &ignoring, &savedQuit), 0);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t savedMask;
  sigprocmask(SIG_BLOCK, &usr1, &savedMask);

  EXPECT_EQ(RunProgram("C:\\DOS\\REC.EXE", "x"), 0);
  std::string record = Record();
  // The recorder writes a blank and a number for each signal it finds, so the match holds only
  // when both lists are empty.
  EXPECT_NE(record.find("nondefault=\nblocked=\n"), std::string::npos) << record;

  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &CountInterrupt);
  sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGUSR1), 1);
  // This test never blocks SIGCHLD, so finding it blocked would mean that the run had left its own
  // mask behind.
  EXPECT_EQ(sigismember(&mask, SIGCHLD), 0);

  // Mask and dispositions belong to the whole test process. The checks since the run are all
  // EXPECTs, so this restore is reached even when one of them fails.
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  sigaction(SIGINT, &savedInt, nullptr);
  sigaction(SIGQUIT, &savedQuit, nullptr);
}

std::vector<int> hookCalls;
// Pushes 1 before the child and 0 after it, so {1, 0} proves both the order and a single call on
// each side.
void RecordHook(bool before) { hookCalls.push_back(before ? 1 : 0); }

TEST_F(RunProgramTest, HooksStandAroundTheChildOnly) {
  RegisterConsoleServices({.device = {}, .beforeSlowOperation = nullptr, .aroundChild = RecordHook});
  hookCalls.clear();
  EXPECT_EQ(RunProgram("C:\\DOS\\REC.EXE", "x"), 0);
  EXPECT_EQ(hookCalls, (std::vector<int>{1, 0}));
  // Nothing started, nothing handed over.
  hookCalls.clear();
  EXPECT_EQ(RunProgram("C:\\DOS\\NOPE.EXE", "x"), 2);
  EXPECT_EQ(RunProgram("C:\\DOS\\REC.EXE", std::string(200, 'x')), 11);
  EXPECT_TRUE(hookCalls.empty());
}

}  // namespace
