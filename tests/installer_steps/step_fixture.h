// SPDX-License-Identifier: MIT
// The installer's later steps run in this process on scratch drives: drive C is the folder
// "c" of a scratch folder, and the working directory is its folder "dist", the distribution
// disk outside every drive, holding small stand-ins for the package's files. The real
// COMMAND.COM can be put at C:\DOS\COMMAND.COM. Ends of the program are run in a child
// (death test) that leaves its screen behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "host/terminal/console.h"
#include "host/dos/files.h"
#include "installer/answers.h"
#include "screen/screen_writer.h"
#include "tests/command/step_support.h"
#include "tests/installer/screen_dump.h"
#include "tests/support/console_feed.h"

namespace steps {

class StepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_ / "c");
    WriteBytes(scratch_ / "dist/JOTTA.EXE", "#!/bin/sh\necho logbook\n");
    fs::permissions(scratch_ / "dist/JOTTA.EXE", fs::perms(0755));
    WriteBytes(scratch_ / "dist/VIEW.EXE", "viewer");
    WriteBytes(scratch_ / "dist/JOTTA.DOC", "the manual\r\n");
    savedCwd_ = fs::current_path();
    fs::current_path(scratch_ / "dist");
    setenv("JOTTA_DRIVE_C", (scratch_ / "c").c_str(), 1);
    setenv("JOTTA_PRN", (scratch_ / "printed.txt").c_str(), 1);
    ResetConsole();
    ResetScreen();
    InitScreen();
    (void)IoResult();
    Answers() = InstallationAnswers{};
    Answers().bootDrive.Assign("C:");
    Answers().installDrive.Assign("C:");
    Answers().programDir.Assign("C:\\UTIL");
    Answers().logDir.Assign("C:\\LOG");
    Answers().listerName.Assign("LIST");
  }
  void TearDown() override {
    fs::current_path(savedCwd_);
    unsetenv("JOTTA_DRIVE_C");
    unsetenv("JOTTA_PRN");
    (void)IoResult();
  }

  fs::path C(const std::string& name) const { return scratch_ / "c" / name; }
  void PlaceCommandCom() {
    fs::create_directories(C("DOS"));
    fs::copy_file(JOTTA_COMMAND_COM, C("DOS/COMMAND.COM"));
  }

  // Feeds the keys and runs `body` in a child, which must end the program with `code`;
  // gives the screen as it stood at the end.
  ScreenSnapshot EndsWith(std::string_view keys, const std::function<void()>& body, int code) {
    ScreenSnapshot ended;
    if (!RunInChild(keys, body, code, ended)) ended = TakeSnapshot();
    return ended;
  }

  ScratchFolder scratch_;
  fs::path savedCwd_;
};

// Whether a report "Runtime error NNN at SSSS:OOOO." stands on `row`.
inline ::testing::AssertionResult ShowsReport(const ScreenSnapshot& screen, int row, int code) {
  char start[24];
  std::snprintf(start, sizeof start, "Runtime error %03d at ", code);
  const std::string text = screen.Row(row);
  bool ok = text.rfind(start, 0) == 0 && text.size() >= 31 && text[25] == ':' && text[30] == '.';
  for (int i : {21, 22, 23, 24, 26, 27, 28, 29}) {
    ok = ok && ((text[static_cast<std::size_t>(i)] >= '0' && text[static_cast<std::size_t>(i)] <= '9') ||
                (text[static_cast<std::size_t>(i)] >= 'A' && text[static_cast<std::size_t>(i)] <= 'F'));
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " is \"" << text << "\"";
}

// The row on which a text starts at column 1, or 0.
inline int RowStarting(const ScreenSnapshot& screen, std::string_view text) {
  for (int row = 1; row <= ScreenRows; ++row) {
    if (screen.Row(row).rfind(text, 0) == 0) return row;
  }
  return 0;
}

}  // namespace steps
