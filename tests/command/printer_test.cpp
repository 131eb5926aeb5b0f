// SPDX-License-Identifier: MIT
// The printer device "PRN": lines appended to the JOTTA_PRN file as they are written, a pipe
// into lp found on PATH, and 152 when there is neither (or lp goes away).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "host/dos/files.h"
#include "tests/command/step_support.h"

namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    unsetenv("JOTTA_PRN");
    (void)IoResult();
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("JOTTA_PRN");
    (void)IoResult();
  }
  // A stand-in for lp in a folder of its own, which then is the whole PATH.
  void FakeSpooler(const std::string& script) {
    WriteBytes(scratch_ / "bin/lp", "#!/bin/sh\n" + script);
    chmod((scratch_ / "bin/lp").c_str(), 0755);
    setenv("PATH", (scratch_ / "bin").c_str(), 1);
  }

  ScratchFolder scratch_;
  std::string savedPath_;
  TextFile printer;
};

TEST_F(PrinterTest, AppendsLinesToTheFileAsTheyAreWritten) {
  WriteBytes(scratch_ / "prn.txt", "earlier job\r\n");
  setenv("JOTTA_PRN", (scratch_ / "prn.txt").c_str(), 1);
  AssignFile(printer, "PRN");
  CreateFile(printer);
  ASSERT_EQ(IoResult(), 0);
  FileWriteLine(printer, "first line");
  EXPECT_EQ(ReadBytes(scratch_ / "prn.txt"), "earlier job\r\nfirst line\r\n");
  FileWriteLine(printer, "\tform\x0C" "feed");
  EXPECT_EQ(ReadBytes(scratch_ / "prn.txt"), "earlier job\r\nfirst line\r\n\tform\x0C" "feed\r\n");
  CloseFile(printer);
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(PrinterTest, ThePrinterIsADeviceInAnyFolderAndCase) {
  setenv("JOTTA_PRN", (scratch_ / "prn.txt").c_str(), 1);
  setenv("JOTTA_DRIVE_C", scratch_.Path().c_str(), 1);
  AssignFile(printer, "c:\\prn:");
  CreateFile(printer);
  FileWriteLine(printer, "x");
  CloseFile(printer);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadBytes(scratch_ / "prn.txt"), "x\r\n");
  EXPECT_FALSE(steps::fs::exists(scratch_ / "PRN"));
  unsetenv("JOTTA_DRIVE_C");
}

TEST_F(PrinterTest, FeedsLpThroughAPipeAndWaitsForItAtTheClose) {
  FakeSpooler("exec /bin/cat > \"$SPOOLED\"\n");
  setenv("SPOOLED", (scratch_ / "spooled.txt").c_str(), 1);
  AssignFile(printer, "PRN");
  CreateFile(printer);
  FileWriteLine(printer, "page one");
  FileWriteLine(printer, "page two");
  CloseFile(printer);
  EXPECT_EQ(IoResult(), 0);
  // The close waited for the spooler, so the job is complete.
  EXPECT_EQ(ReadBytes(scratch_ / "spooled.txt"), "page one\r\npage two\r\n");
  unsetenv("SPOOLED");
}

TEST_F(PrinterTest, JottaPrnWinsOverLp) {
  FakeSpooler("exec /bin/cat > \"$SPOOLED\"\n");
  setenv("SPOOLED", (scratch_ / "spooled.txt").c_str(), 1);
  setenv("JOTTA_PRN", (scratch_ / "prn.txt").c_str(), 1);
  AssignFile(printer, "PRN");
  CreateFile(printer);
  FileWriteLine(printer, "x");
  CloseFile(printer);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadBytes(scratch_ / "prn.txt"), "x\r\n");
  EXPECT_FALSE(steps::fs::exists(scratch_ / "spooled.txt"));
  unsetenv("SPOOLED");
}

struct NotReadyCase {
  std::string title;
  std::string jottaPrn;  // relative to the scratch folder, or an absolute host path
  int code;
};

TEST_F(PrinterTest, WithoutAPrinterEveryWriteFails) {
  steps::fs::create_directories(scratch_ / "folder");
  const NotReadyCase cases[] = {
      {"neither JOTTA_PRN nor lp", "", 152},
      {"JOTTA_PRN in a folder that does not exist", "nope/prn.txt", 152},
      {"JOTTA_PRN naming a folder", "folder", 152},
      {"JOTTA_PRN on a full device", "/dev/full", 159},
  };
  for (const NotReadyCase& c : cases) {
    setenv("PATH", (scratch_ / "empty-bin").c_str(), 1);
    if (c.jottaPrn.empty()) {
      unsetenv("JOTTA_PRN");
    } else {
      std::string target = c.jottaPrn.front() == '/' ? c.jottaPrn : (scratch_ / c.jottaPrn).string();
      setenv("JOTTA_PRN", target.c_str(), 1);
    }
    AssignFile(printer, "PRN");
    CreateFile(printer);
    EXPECT_EQ(IoResult(), 0) << c.title << ": the printer always opens";
    FileWriteLine(printer, "a line");
    EXPECT_EQ(IoResult(), c.code) << c.title;
    FileWriteLine(printer, "another");
    EXPECT_EQ(IoResult(), c.code) << c.title;
    CloseFile(printer);
    (void)IoResult();
  }
}

TEST_F(PrinterTest, ASpoolerThatGoesAwayFailsTheWriteWithoutKillingTheProgram) {
  FakeSpooler("exit 0\n");
  AssignFile(printer, "PRN");
  CreateFile(printer);
  ASSERT_EQ(IoResult(), 0);
  // More than a pipe holds: once lp has gone, a write must fail rather than wait or kill.
  const std::string line(100, 'p');
  int code = 0;
  for (int i = 0; i < 2000 && code == 0; ++i) {
    FileWriteLine(printer, line);
    code = IoResult();
  }
  EXPECT_EQ(code, 152);
  CloseFile(printer);
  (void)IoResult();
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
