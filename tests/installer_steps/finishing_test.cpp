// SPDX-License-Identifier: MIT
// The AUTOEXEC.BAT step and the manual step: the line appended in every state the file can
// be in, the file left alone on N, the manual's lines on the printer, and the ends with the
// run-time error report.
#include "installer/finishing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "host/dos/program_start.h"

#include "installer/batch_files.h"
#include "installer/prompts.h"
#include "tests/installer_steps/step_fixture.h"
#include "tests/support/console_feed.h"
#include "tests/support/user.h"

namespace {

using steps::StepsTest;

// A missing file and an empty one both have an empty `before`, so `exists` tells them apart: both
// end up holding just the SET line, but only the missing one brings up the notice on row 17.
struct AutoexecCase {
  std::string title;
  bool exists;
  std::string before;
  std::string after;
};

// GoogleTest finds this by argument-dependent lookup and prints the title of a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const AutoexecCase& c, std::ostream* os) { *os << c.title; }

const std::string Set = "SET LOGDIR=C:\\LOGS\\\r\n";

class UpdateAutoexecTest : public StepsTest, public ::testing::WithParamInterface<AutoexecCase> {};

TEST_P(UpdateAutoexecTest, AppendsTheSetLineOnALineOfItsOwn) {
  const AutoexecCase& c = GetParam();
  if (c.exists) WriteBytes(C("AUTOEXEC.BAT"), c.before);
  Answers().logDir.Assign("C:\\LOGS");
  // Enter alone takes the default answer, Y.
  FeedKeys("\r");
  UpdateAutoexec();
  EXPECT_EQ(ReadBytes(C("AUTOEXEC.BAT")), c.after);
  // The listing shows that the append leaves no second file on the drive, neither a copy nor a
  // name in another case.
  EXPECT_EQ(steps::Listing(C("")), std::vector<std::string>{"AUTOEXEC.BAT"});
  const ScreenSnapshot screen = TakeSnapshot();
  const std::string missing = "There isn't an AUTOEXEC.BAT on that drive, Making one now";
  if (c.exists) {
    // The notice has 57 characters and would stand in columns 12 to 68, so 71 blanks from column 4
    // to 74 cover the whole of it.
    EXPECT_EQ(screen.Text(4, 17, 71), std::string(71, ' '));
  } else {
    // Centred on column 40: 57 / 2 is 28 in whole numbers, so the notice starts in column 12.
    EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(missing.size() / 2), 17, missing, RedOnBlue));
  }
  EXPECT_EQ(SharedFiles().auxFile.Mode(), FileMode::Closed);
  EXPECT_EQ(IoResult(), 0);
}

// The text counts up to the first end-of-file mark, and a line end is completed only where it is
// lacking: "PATH C:\DOS" gains CR LF, a lone CR gains just the LF, and a text ending in LF gains
// nothing. An older SET LOGDIR line stays where it is; the new one comes after it, so it is the
// one in force once the batch file has run. The tests are named by index because a GoogleTest name
// cannot hold the spaces in the titles.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateAutoexecTest,
    ::testing::Values(
        AutoexecCase{"ends with CR LF and an end-of-file mark", true, "PATH C:\\DOS\r\n\x1A",
                     "PATH C:\\DOS\r\n" + Set},
        AutoexecCase{"ends with CR LF", true, "PATH C:\\DOS\r\nPROMPT $P$G\r\n",
                     "PATH C:\\DOS\r\nPROMPT $P$G\r\n" + Set},
        AutoexecCase{"already holds a SET LOGDIR line", true, "SET LOGDIR=C:\\OLD\\\r\n",
                     "SET LOGDIR=C:\\OLD\\\r\n" + Set},
        AutoexecCase{"missing", false, "", Set},
        AutoexecCase{"empty", true, "", Set},
        AutoexecCase{"only an end-of-file mark", true, "\x1A", Set},
        AutoexecCase{"no final line end", true, "PATH C:\\DOS", "PATH C:\\DOS\r\n" + Set},
        AutoexecCase{"no final line end before the mark", true, "PATH C:\\DOS\x1A\x1A",
                     "PATH C:\\DOS\r\n" + Set},
        AutoexecCase{"anything behind the mark goes with it", true, "PATH C:\\DOS\r\n\x1Ajunk",
                     "PATH C:\\DOS\r\n" + Set},
        AutoexecCase{"a host text with LF alone", true, "PATH /bin\n", "PATH /bin\n" + Set},
        AutoexecCase{"a lone CR at the end", true, "PATH C:\\DOS\r", "PATH C:\\DOS\r\n" + Set}),
    [](const ::testing::TestParamInfo<AutoexecCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(StepsTest, TheAutoexecQuestionScreen) {
  Answers().logDir.Assign("C:\\LOGS");
  FeedKeys("n\r");
  UpdateAutoexec();
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_TRUE(ShowsText(screen, 21, 1, InstallerTitle, WhiteOnBlue));
  EXPECT_TRUE(ShowsText(screen, 16, 5, "5. Do you want the autoexec.bat file fixed  [Y]  ", RedOnBlue));
  EXPECT_TRUE(ShowsText(screen, 10, 8, "Since you chose a log directory path other than the default,", WhiteOnBlue));
  EXPECT_TRUE(ShowsText(screen, 1, 23, "Do we change it?[Y]", GreenOnBlue));
  // The answer was typed from column 20, behind the prompt.
  EXPECT_TRUE(ShowsText(screen, 20, 23, "n", WhiteOnBlue));
}

TEST_F(StepsTest, NLeavesAutoexecUntouched) {
  // This text has an end mark and no final line end, so going ahead with the step would change it
  // in two places besides adding the line.
  const std::string before = "PATH C:\\DOS\x1A";
  WriteBytes(C("AUTOEXEC.BAT"), before);
  struct stat info {};
  // The modification time is taken as well as the bytes, since writing the same bytes back would
  // pass a comparison of contents alone.
  stat(C("AUTOEXEC.BAT").c_str(), &info);
  Answers().logDir.Assign("C:\\LOGS");
  FeedKeys("no\r");
  UpdateAutoexec();
  EXPECT_EQ(ReadBytes(C("AUTOEXEC.BAT")), before);
  struct stat afterInfo {};
  stat(C("AUTOEXEC.BAT").c_str(), &afterInfo);
  EXPECT_EQ(afterInfo.st_mtim.tv_sec, info.st_mtim.tv_sec);
  // The test takes far less than a second, so a rewrite could fall within the same whole second;
  // the nanoseconds are what would show it.
  EXPECT_EQ(afterInfo.st_mtim.tv_nsec, info.st_mtim.tv_nsec);
}

TEST_F(StepsTest, NWithoutAutoexecMakesNone) {
  Answers().logDir.Assign("C:\\LOGS");
  FeedKeys("n\r");
  UpdateAutoexec();
  EXPECT_FALSE(steps::fs::exists(C("AUTOEXEC.BAT")));
}

TEST_F(StepsTest, ALongLogDirIsWrittenWhole) {
  // The directory has 253 characters. With "SET LOGDIR=" before it and the backslash behind it the
  // line comes to 265, more than a 255-character string could hold, so a line composed in such a
  // string would lose its end.
  const std::string logDir = "C:\\" + std::string(250, 'L');
  Answers().logDir.Assign(logDir);
  FeedKeys("\r");
  UpdateAutoexec();
  EXPECT_EQ(ReadBytes(C("AUTOEXEC.BAT")), "SET LOGDIR=" + logDir + "\\\r\n");
}

TEST_F(StepsTest, TheBootDrivesAutoexecIsTheOneChanged) {
  steps::fs::create_directories(scratch_ / "a");
  // Drive A has to be mapped before the step runs. The log directory stays on C, so the line names
  // C: while the file that holds it is on A:.
  setenv("JOTTA_DRIVE_A", (scratch_ / "a").c_str(), 1);
  Answers().bootDrive.Assign("A:");
  Answers().logDir.Assign("C:\\LOGS");
  FeedKeys("\r");
  UpdateAutoexec();
  // The environment belongs to the whole process, so the mapping is taken away again before other
  // tests run.
  unsetenv("JOTTA_DRIVE_A");
  EXPECT_EQ(ReadBytes(scratch_ / "a/AUTOEXEC.BAT"), Set);
  EXPECT_FALSE(steps::fs::exists(C("AUTOEXEC.BAT")));
}

struct AutoexecEndCase {
  std::string title;
  std::string bootDrive;
  bool folderInItsPlace;
  int code;
};

// In both cases opening fails first, which brings up the notice that a file is being made, and
// then making it fails too. The screen must therefore show the notice and the report together.
TEST_F(StepsTest, AnAutoexecThatCanBeNeitherOpenedNorMadeEndsWithTheReport) {
  const AutoexecEndCase cases[] = {
      {"a boot drive that does not exist", "Q:", false, 3},
      {"a folder named AUTOEXEC.BAT", "C:", true, 5},
  };
  for (const AutoexecEndCase& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.folderInItsPlace) steps::fs::create_directories(C("AUTOEXEC.BAT"));
    Answers().bootDrive.Assign(c.bootDrive);
    Answers().logDir.Assign("C:\\LOGS");
    ScreenSnapshot screen = EndsWith("\r", [] { UpdateAutoexec(); }, c.code);
    const std::string missing = "There isn't an AUTOEXEC.BAT on that drive, Making one now";
    EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(missing.size() / 2), 17, missing, RedOnBlue));
    // The report appears where the cursor stood when the program ended, so its row is worked out
    // from the final cursor, one row below it, and not fixed as row 1.
    EXPECT_TRUE(steps::ShowsReport(screen, screen.cursorRow - 1, c.code));
  }
}

struct ManualCase {
  std::string title;
  std::string manual;
  std::string printed;
};

void PrintTo(const ManualCase& c, std::ostream* os) { *os << c.title; }

class PrintManualTest : public StepsTest, public ::testing::WithParamInterface<ManualCase> {};

TEST_P(PrintManualTest, SendsTheManualLineByLine) {
  const ManualCase& c = GetParam();
  WriteBytes(C("UTIL/JOTTA.DOC"), c.manual);
  // The printer's output starts out empty, so the comparison covers exactly what this run sends.
  WriteBytes(scratch_ / "printed.txt", "");
  FeedKeys("\r");
  PrintManual();
  EXPECT_EQ(ReadBytes(scratch_ / "printed.txt"), c.printed);
  EXPECT_EQ(SharedFiles().auxFile.Mode(), FileMode::Closed);
  EXPECT_EQ(SharedFiles().outFile.Mode(), FileMode::Closed);
  EXPECT_EQ(IoResult(), 0);
}

// Lines are cut, not wrapped: of 100 characters the first 80 are printed and the other 20 are
// dropped, and the next line printed is "short". Each line goes out with CR LF even if the manual
// lacks it, so "tw" before an end mark is printed as a full line. Tabs and form feeds pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Manuals, PrintManualTest,
    ::testing::Values(
        ManualCase{"lines as they stand", "Jotta\r\n\r\n\tindented\x0C" "next page\r\n",
                   "Jotta\r\n\r\n\tindented\x0C" "next page\r\n"},
        ManualCase{"a line of 100 characters is cut at 80", std::string(100, 'a') + "\r\nshort\r\n",
                   std::string(80, 'a') + "\r\nshort\r\n"},
        ManualCase{"a line of exactly 80", std::string(80, 'b') + "\r\n", std::string(80, 'b') + "\r\n"},
        ManualCase{"an end-of-file mark stops it", "one\r\ntwo\r\n\x1Athree\r\n", "one\r\ntwo\r\n"},
        ManualCase{"an end-of-file mark inside a line", "one\r\ntw\x1Ao\r\n", "one\r\ntw\r\n"},
        ManualCase{"an empty manual prints nothing", "", ""},
        ManualCase{"a last line without a line end", "one\r\ntwo", "one\r\ntwo\r\n"}),
    [](const ::testing::TestParamInfo<ManualCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(StepsTest, TheManualQuestionScreenStaysWhileItPrints) {
  WriteBytes(C("UTIL/JOTTA.DOC"), "line\r\n");
  FeedKeys("yes\r");
  PrintManual();
  // Taken after the printing is done: the manual's text goes to the printer and must not disturb
  // the question's screen.
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_TRUE(ShowsText(screen, 21, 5, "5. Do you want the manual printed [Y]  ", RedOnBlue));
  EXPECT_TRUE(ShowsText(screen, 16, 8, "We can print a small manual.  Only about 8 pages.", WhiteOnBlue));
  // Typed over "Y]" from column 17.
  EXPECT_TRUE(ShowsText(screen, 1, 23, "Do we Print it?", GreenOnBlue));
  EXPECT_TRUE(ShowsText(screen, 17, 23, "yes", WhiteOnBlue));
  EXPECT_EQ(ReadBytes(scratch_ / "printed.txt"), "line\r\n");
}

TEST_F(StepsTest, NPrintsNothing) {
  WriteBytes(C("UTIL/JOTTA.DOC"), "line\r\n");
  FeedKeys("n\r");
  PrintManual();
  // This test does not make printed.txt beforehand, so its absence shows that nothing was sent to
  // the printer at all.
  EXPECT_FALSE(steps::fs::exists(scratch_ / "printed.txt"));
}

TEST_F(StepsTest, AMissingManualEndsWithTheReport) {
  // The folder is there and just the manual is missing, which gives code 2; a program directory
  // that cannot be used gives 3 in the test of the long name.
  steps::fs::create_directories(C("UTIL"));
  ScreenSnapshot screen = EndsWith("\r", [] { PrintManual(); }, 2);
  EXPECT_TRUE(steps::ShowsReport(screen, screen.cursorRow - 1, 2));
  EXPECT_FALSE(steps::fs::exists(scratch_ / "printed.txt"));
}

TEST_F(StepsTest, APrinterNotReadyEndsWithTheReport) {
  WriteBytes(C("UTIL/JOTTA.DOC"), "line\r\n");
  unsetenv("JOTTA_PRN");
  const char* path = std::getenv("PATH");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string savedPath = path != nullptr ? path : "";
  // With JOTTA_PRN unset and PATH naming a folder that this test does not make, no print command
  // can be found by name either.
  setenv("PATH", (scratch_ / "no-bin").c_str(), 1);
  ScreenSnapshot screen = EndsWith("\r", [] { PrintManual(); }, 152);
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_TRUE(steps::ShowsReport(screen, screen.cursorRow - 1, 152));
}

}  // namespace

namespace {

TEST_F(StepsTest, AManualNameLongerThanAFileNameHoldsIsNeverCut) {
  // 70 characters and "\JOTTA.DOC" make 80: cut to 79 it would name JOTTA.DO.
  const std::string programDir = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHH";
  // "C:" is 2, seven folders of 9 with their backslashes are 63, and "\HHHH" is 5. The test
  // depends on this sum, so it stops here if the path is edited to another length.
  ASSERT_EQ(programDir.size(), 70u);
  const steps::fs::path folder = C("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHH");
  // A decoy under the cut name: a step that shortened the path would open this file and print it.
  // JOTTA.DOC itself is absent too, but the code expected is 3, not the 2 of a missing manual.
  WriteBytes(folder / "JOTTA.DO", "another file\r\n");
  Answers().programDir.Assign(programDir);
  ScreenSnapshot screen = EndsWith("\r", [] { PrintManual(); }, 3);
  EXPECT_TRUE(steps::ShowsReport(screen, screen.cursorRow - 1, 3));
  EXPECT_FALSE(steps::fs::exists(scratch_ / "printed.txt"));
}

}  // namespace

namespace {

// A file-size limit that the rest of the run keeps: a write past `bytes` fails (SIGXFSZ
// ignored, as every program starts), and the limit is lifted again as the child ends so
// that its screen can be written down.
void LimitFileSize(rlim_t bytes) {
  // This has to come before the limit: by default SIGXFSZ kills the process at the first write
  // past it, while with the signal ignored the write just fails and the program can report it.
  StartDosProgram();
  // Only the soft limit is lowered. The hard one stays unlimited, because a process without
  // privileges could not raise it again at the end.
  const rlimit limit{bytes, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
  // std::atexit takes a plain function pointer, so the lambda captures nothing and builds its own
  // limit.
  std::atexit([] {
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &none);
  });
}

// The line end that the text lacks goes out with the SET line: a disk too full for the
// line leaves the file as it was.
TEST_F(StepsTest, ASetLineThatDoesNotFitLeavesAutoexecAsItWas) {
  const std::string before = "PATH C:\\DOS";
  WriteBytes(C("AUTOEXEC.BAT"), before);
  Answers().logDir.Assign("C:\\LOGS");
  // 11 bytes and 5 more make 16, while the full result needs 34. The CR LF and the first 3 bytes
  // of the SET line would fit, so an append made in place would leave a stump behind.
  const rlim_t room = before.size() + 5;
  ScreenSnapshot screen = EndsWith("\r", [room] {
    // Set inside the body, so that the limit holds for the run that ends and not for the test
    // process.
    LimitFileSize(room);
    UpdateAutoexec();
  }, 101);
  EXPECT_TRUE(steps::ShowsReport(screen, screen.cursorRow - 1, 101));
  EXPECT_EQ(ReadBytes(C("AUTOEXEC.BAT")), before);
}

struct PermissionCase {
  std::string title;
  steps::fs::perms mode;
  int code;           // the report's, or 0
  std::string after;  // from "PATH C:\DOS" CR LF and an end-of-file mark
  bool needsRoot;     // only root may read a file no one may read
};

// A file no one may write is read-only, for root too; as root, whom the host lets read
// anything, a file no one may read gets its end mark cut as any other.
TEST_F(StepsTest, AReadOnlyAutoexecIsNeverWrittenAndAWriteOnlyOneIsAppendedToAsAnyOther) {
  // The end mark makes the step look into the file before it appends, so reading matters here as
  // well as writing.
  const std::string before = "PATH C:\\DOS\r\n\x1A";
  const PermissionCase cases[] = {
      {"read-only", steps::fs::perms(0444), 5, before, false},
      {"write-only", steps::fs::perms(0200), 0, "PATH C:\\DOS\r\n" + Set, true},
  };
  // Titles of the cases left out are gathered here, so that the remaining cases still run and the
  // skip names what was not tested.
  std::string skipped;
  for (const PermissionCase& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.needsRoot && !RunByRoot()) {
      skipped += " " + c.title;
      continue;
    }
    WriteBytes(C("AUTOEXEC.BAT"), before);
    steps::fs::permissions(C("AUTOEXEC.BAT"), c.mode);
    Answers().logDir.Assign("C:\\LOGS");
    // With code 0 the step returns and can run in this process; otherwise it ends the program and
    // has to go through EndsWith.
    if (c.code == 0) {
      FeedKeys("\r");
      UpdateAutoexec();
      EXPECT_EQ(IoResult(), 0);
    } else {
      ScreenSnapshot screen = EndsWith("\r", [] { UpdateAutoexec(); }, c.code);
      EXPECT_TRUE(steps::ShowsReport(screen, screen.cursorRow - 1, c.code));
    }
    // Made writable again before the next round, whose WriteBytes could not otherwise open a
    // read-only file unless run by root.
    steps::fs::permissions(C("AUTOEXEC.BAT"), steps::fs::perms(0644));
    EXPECT_EQ(ReadBytes(C("AUTOEXEC.BAT")), c.after);
  }
  // The skip comes last because GTEST_SKIP returns from the test; a failure in a case that did run
  // still makes the test fail.
  if (!skipped.empty()) GTEST_SKIP() << kNeedsRoot << "the case" << skipped;
}

}  // namespace
