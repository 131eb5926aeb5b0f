// SPDX-License-Identifier: MIT
// V.BAT and P.BAT byte for byte for a few answers, a program directory they cannot be
// written into, and a disk that fills while they are written.
#include "installer/batch_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos/program_start.h"

#include "tests/installer_steps/step_fixture.h"

namespace {

using steps::StepsTest;

struct BatchCase {
  std::string title;
  std::string programDir;
  std::string logDir;
  std::string lister;
  std::string folder;  // where the files land, below drive C's folder
  std::string view;
  std::string print;
};

std::string ViewBatch(const std::string& logDir, const std::string& lister) {
  return "if x%1 == x? goto d\r\n"
         "if x%1 == x goto a\r\n"
         "goto b\r\n"
         ":d\r\n"
         "dir " + logDir + "\\*.*\r\n"
         "goto fin\r\n"
         ":a\r\n" +
         lister + " " + logDir + "\\main.log\r\n"
         "goto fin\r\n"
         ":b\r\n" +
         lister + " " + logDir + "\\%1\r\n"
         ":fin\r\n";
}

std::string PrintBatch(const std::string& logDir) {
  return "if x%1 == x goto a\r\n"
         "goto b\r\n"
         ":a\r\n"
         "print " + logDir + "\\main.log\r\n"
         "goto c\r\n"
         ":b\r\n"
         "print " + logDir + "\\%1\r\n"
         ":c\r\n";
}

class BatchFilesTest : public StepsTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchFilesTest, WritesBothFilesExactly) {
  const BatchCase& c = GetParam();
  steps::fs::create_directories(C(c.folder));
  Answers().programDir.Assign(c.programDir);
  Answers().logDir.Assign(c.logDir);
  Answers().listerName.Assign(c.lister);
  WriteViewBatch();
  WritePrintBatch();
  EXPECT_EQ(ReadBytes(C(c.folder) / "V.BAT"), c.view);
  EXPECT_EQ(ReadBytes(C(c.folder) / "P.BAT"), c.print);
  EXPECT_EQ(SharedFiles().outFile.Mode(), FileMode::Closed);
}

// The composed lines of V.BAT written out once in full, so that the helpers above are
// checked against the text itself.
const std::string LogAndList =
    "if x%1 == x? goto d\r\nif x%1 == x goto a\r\ngoto b\r\n:d\r\ndir C:\\LOG\\*.*\r\ngoto fin\r\n:a\r\n"
    "LIST C:\\LOG\\main.log\r\ngoto fin\r\n:b\r\nLIST C:\\LOG\\%1\r\n:fin\r\n";
const std::string LogPrint =
    "if x%1 == x goto a\r\ngoto b\r\n:a\r\nprint C:\\LOG\\main.log\r\ngoto c\r\n:b\r\nprint C:\\LOG\\%1\r\n:c\r\n";

INSTANTIATE_TEST_SUITE_P(
    Answers, BatchFilesTest,
    ::testing::Values(
        BatchCase{"C:\\LOG with LIST", "C:\\UTIL", "C:\\LOG", "LIST", "UTIL", LogAndList, LogPrint},
        BatchCase{"TYPE as the lister", "C:\\UTIL", "C:\\LOG", "TYPE", "UTIL", ViewBatch("C:\\LOG", "TYPE"),
                  PrintBatch("C:\\LOG")},
        BatchCase{"the root as program directory", "C:", "C:\\LOGS", "LIST", "", ViewBatch("C:\\LOGS", "LIST"),
                  PrintBatch("C:\\LOGS")},
        BatchCase{"answers taken as typed, nothing quoted", "C:\\GAMES\\LOG", "C:\\\\LOGS", "MY&LIST;X", "GAMES/LOG",
                  ViewBatch("C:\\\\LOGS", "MY&LIST;X"), PrintBatch("C:\\\\LOGS")}),
    [](const ::testing::TestParamInfo<BatchCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(StepsTest, BatchFilesReplaceOlderOnes) {
  // An older file in another case: it is the one replaced, and no second file appears.
  WriteBytes(C("UTIL/v.bat"), std::string(2000, 'x'));
  WriteViewBatch();
  EXPECT_EQ(ReadBytes(C("UTIL/v.bat")), LogAndList);
  EXPECT_EQ(steps::Listing(C("UTIL")), std::vector<std::string>{"v.bat"});
}

TEST_F(StepsTest, AMissingProgramDirectoryEndsWithTheReport) {
  Answers().programDir.Assign("C:\\NOPE");
  ScreenSnapshot screen = EndsWith("", [] { WriteViewBatch(); }, 3);
  EXPECT_TRUE(steps::ShowsReport(screen, 1, 3));
}

}  // namespace

namespace {

// A program directory whose V.BAT name passes the 79 characters a file name holds would be
// cut to another name ("...\v.b"); it ends with the report and writes nothing.
struct LongDirCase {
  std::string lastFolder;
  bool written;
};

TEST_F(StepsTest, ABatchNameLongerThanAFileNameHoldsIsNeverCut) {
  const LongDirCase cases[] = {{"HHHHHHH", true}, {"HHHHHHHH", false}};
  for (const LongDirCase& c : cases) {
    std::string dos = "C:";
    std::string host;
    for (const char* name : {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD", "EEEEEEEE", "FFFFFFFF", "GGGGGGGG"}) {
      dos += std::string("\\") + name;
      host += std::string(name) + "/";
    }
    dos += "\\" + c.lastFolder;
    host += c.lastFolder;
    SCOPED_TRACE(dos);
    steps::fs::create_directories(C(host));
    Answers().programDir.Assign(dos);
    if (c.written) {
      WriteViewBatch();
      EXPECT_EQ(ReadBytes(C(host) / "V.BAT"), LogAndList);
    } else {
      ScreenSnapshot screen = EndsWith("", [] { WriteViewBatch(); }, 3);
      EXPECT_TRUE(steps::ShowsReport(screen, 1, 3));
      EXPECT_TRUE(steps::Listing(C(host)).empty());
    }
  }
}

}  // namespace

namespace {

// A disk that fills while V.BAT is written: the run ends with the report, and the V.BAT
// of an earlier installation stays whole, with no hidden file beside it.
TEST_F(StepsTest, ABatchFileOnAFullDiskLeavesTheOldOneWhole) {
  steps::fs::create_directories(C("UTIL"));
  WriteBytes(C("UTIL/V.BAT"), "the earlier V.BAT\r\n");
  ScreenSnapshot screen = EndsWith("", [] {
    StartDosProgram();
    const rlimit limit{60, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::atexit([] {
      const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &none);
    });
    WriteViewBatch();
  }, 101);
  EXPECT_TRUE(steps::ShowsReport(screen, 1, 101));
  EXPECT_EQ(ReadBytes(C("UTIL/V.BAT")), "the earlier V.BAT\r\n");
  std::vector<std::string> names;
  for (const auto& entry : steps::fs::directory_iterator(C("UTIL"))) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"V.BAT"});
}

}  // namespace
