// SPDX-License-Identifier: MIT
// Ending the program, the run-time error report, and making directories.
#include "host/terminal/ending.h"
#include "host/dos/directories.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include <gtest/gtest.h>

#include "host/dos/files.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child whose standard output is captured; gives its exit code and output.
struct ChildResult {
  // Stays -1 unless the child exits normally, so a child killed by a signal never looks like a
  // real exit code.
  int exitCode = -1;
  std::string output;
};

template <typename Body>
ChildResult RunInChild(Body body) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Only descriptor 1 may keep the pipe open in the child; both original ends are closed once it
    // is duplicated.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    body();
    // Reached only when the body returns: 200 then tells "went on" from an exit the body made
    // itself. _exit skips the exit handlers and stdio buffers inherited from the test process.
    _exit(200);
  }
  // The parent has to drop its own write end, or read() would never report end of file and the
  // loop would hang.
  close(out[1]);
  ChildResult result;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  // Waiting comes after the draining: a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Used with regex_match, which must match the whole string, so a trailing newline has to be cut
// off first.
const std::regex kReportForm("Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.");

TEST(RuntimeError, ReportHasTheDosForm) {
  const struct {
    int code;
    const char* digits;
  } cases[] = {{2, "002"}, {101, "101"}, {152, "152"}};
  for (const auto& test : cases) {
    char report[40];
    FormatRuntimeError(test.code, SourcePlace::Here(), report);
    EXPECT_TRUE(std::regex_match(report, kReportForm)) << report;
    // "Runtime error " is 14 characters long, so the three digits start at index 14.
    EXPECT_EQ(std::string(report).substr(14, 3), test.digits);
  }
}

TEST(RuntimeError, SamePlaceSameReportOtherPlaceOther) {
  char first[40];
  char again[40];
  char other[40];
  // Kept in a variable so that two reports share one place; the code is 5 throughout, leaving the
  // place as the only difference.
  const SourcePlace here = SourcePlace::Here();
  FormatRuntimeError(5, here, first);
  FormatRuntimeError(5, here, again);
  FormatRuntimeError(5, SourcePlace::Here(), other);
  EXPECT_STREQ(first, again);
  EXPECT_STRNE(first, other);
}

TEST(RuntimeError, MustSucceedEndsWithTheReportAndTheCode) {
  const ChildResult result = RunInChild([] {
    (void)IoResult();
    SetIoError(3);
    MustSucceed();
  });
  // Had MustSucceed returned, RunInChild's 200 would stand here instead of 3.
  EXPECT_EQ(result.exitCode, 3);
  ASSERT_FALSE(result.output.empty());
  EXPECT_EQ(result.output.back(), '\n');
  EXPECT_TRUE(std::regex_match(result.output.substr(0, result.output.size() - 1), kReportForm)) << result.output;
  EXPECT_EQ(result.output.substr(0, 17), "Runtime error 003");
}

TEST(RuntimeError, MustSucceedWithNothingPendingGoesOn) {
  (void)IoResult();
  MustSucceed();
  SUCCEED();
}

TEST(EndProgramDeathTest, ExitsWithTheCode) {
  EXPECT_EXIT(EndProgram(7), ::testing::ExitedWithCode(7), "");
}

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("JOTTA_DRIVE_C", c_.Path().c_str(), 1);
    unsetenv("JOTTA_DRIVE_Q");
    (void)IoResult();
    WriteBytes(c_ / "FILE", "");
    // Mixed case on the host, so the DOS spelling "OLD" is found only by a match that ignores
    // case.
    fs::create_directory(c_ / "Old");
  }
  ScratchFolder c_;
};

TEST_F(DirectoryTest, MakesOneLevelAndReportsWhyNot) {
  // The rows run in order on one folder: the first makes JOTTA, which is the parent the second
  // needs and the reason the third gets 5.
  const struct {
    const char* dos;
    int code;
  } cases[] = {
      {"C:\\JOTTA", 0},
      {"C:\\JOTTA\\LOGS\\", 0},   // a trailing "\" names the same folder
      {"C:\\jotta", 5},           // exists (names match without regard to case)
      {"C:\\OLD", 5},
      {"C:\\FILE", 5},            // a file is there
      {"C:\\", 5},
      {"C:\\NOSUCH\\DEEPER", 3},  // the parent is missing
      {"Q:\\JOTTA", 3},           // the drive does not exist
  };
  for (const auto& test : cases) {
    CreateDirectory(test.dos);
    EXPECT_EQ(IoResult(), test.code) << test.dos;
  }
  EXPECT_TRUE(fs::is_directory(c_ / "JOTTA" / "LOGS"));
}

TEST_F(DirectoryTest, DirectoryExistsOnlyLooks) {
  const fs::path before = fs::current_path();
  const struct {
    const char* dos;
    bool exists;
  } cases[] = {{"C:\\OLD", true},    {"C:\\old\\", true}, {"C:\\", true},       {"C:\\FILE", false},
               {"C:\\NOSUCH", false}, {"Q:\\", false},    {"C:\\NOSUCH\\X", false}};
  for (const auto& test : cases) EXPECT_EQ(DirectoryExists(test.dos), test.exists) << test.dos;
  EXPECT_EQ(fs::current_path(), before);
  // A missing folder or drive is an answer here, not an error, so nothing may be left pending for
  // the next IoResult.
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
