// SPDX-License-Identifier: MIT
// DOS paths onto host folders: drives, case, 8.3 cuts, dots, devices, invalid names.
#include "host/dos/paths.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/dos/codepage.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// Drive C with LOG\MAIN.LOG, a folder "Mixed" holding "Notes.txt", the files "abc" and
// "ABC" side by side, and a regular file FILE; drive D is another folder.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(c_ / "LOG");
    WriteBytes(c_ / "LOG" / "MAIN.LOG", "");
    fs::create_directory(c_ / "Mixed");
    WriteBytes(c_ / "Mixed" / "Notes.txt", "");
    WriteBytes(c_ / "abc", "");
    WriteBytes(c_ / "ABC", "");
    WriteBytes(c_ / "FILE", "");
    fs::create_directory(d_ / "NOTES");
    setenv("JOTTA_DRIVE_C", c_.Path().c_str(), 1);
    setenv("JOTTA_DRIVE_D", d_.Path().c_str(), 1);
    unsetenv("JOTTA_DRIVE_Q");
    saved_ = fs::current_path();
    fs::current_path(elsewhere_.Path());
    SetHostUtf8(true);
  }
  void TearDown() override {
    fs::current_path(saved_);
    unsetenv("JOTTA_DRIVE_C");
    unsetenv("JOTTA_DRIVE_D");
  }

  std::string C(const std::string& rest) const { return c_.Path().string() + rest; }

  ScratchFolder c_, d_, elsewhere_;
  fs::path saved_;
};

struct MappingCase {
  const char* dos;
  const char* hostBelowC;  // expected host path after drive C's folder
};

TEST_F(DriveTest, MapsNamesOntoDriveC) {
  const MappingCase cases[] = {
      {"C:\\LOG\\MAIN.LOG", "/LOG/MAIN.LOG"},
      {"c:\\log\\main.log", "/LOG/MAIN.LOG"},          // case does not matter
      {"C:/LOG/MAIN.LOG", "/LOG/MAIN.LOG"},            // DOS takes "/" too
      {"C:\\MIXED\\NOTES.TXT", "/Mixed/Notes.txt"},    // found by reading the folder
      {"C:\\mixed\\notes.TXT", "/Mixed/Notes.txt"},
      {"C:\\LOG\\new.log", "/LOG/NEW.LOG"},            // a new name is upper-cased
      {"C:\\LOG\\verylongname.text", "/LOG/VERYLONG.TEX"},
      {"C:\\LOG\\MAIN.LOGFILE", "/LOG/MAIN.LOG"},      // the extension is cut to 3
      {"C:\\LOG\\NAME.", "/LOG/NAME"},
      {"C:\\LOG\\..\\LOG\\MAIN.LOG", "/LOG/MAIN.LOG"},
      {"C:\\..\\..\\LOG\\MAIN.LOG", "/LOG/MAIN.LOG"},  // never above the root
      {"C:\\LOG\\.\\MAIN.LOG", "/LOG/MAIN.LOG"},
      {"C:\\LOG\\", "/LOG"},                           // the folder itself
      {"C:\\", ""},
      {"C:\\abc", "/abc"},                             // an exact match wins
      {"C:\\ABC", "/ABC"},
      // Upper-cased through code page 437's file-name table, then turned into UTF-8.
      {"C:\\caf\x82.log", "/CAFE.LOG"},
      {"C:\\\x84\x94\x81.log", "/\xC3\x84\xC3\x96\xC3\x9C.LOG"},  // äöü.log: ÄÖÜ.LOG
  };
  for (const MappingCase& test : cases) {
    const HostPath host = MapDosPath(test.dos);
    EXPECT_EQ(host.error, 0) << test.dos;
    EXPECT_EQ(host.device, DeviceKind::None) << test.dos;
    EXPECT_EQ(fs::path(host.path).lexically_normal(), fs::path(C(test.hostBelowC)).lexically_normal()) << test.dos;
  }
}

TEST_F(DriveTest, FindsAnExistingHostNameInAnyCase) {
  WriteBytes(c_ / "LOG" / "Work", "");
  EXPECT_EQ(MapDosPath("C:\\LOG\\WORK").path, C("/LOG/Work"));
  EXPECT_EQ(MapDosPath("C:\\LOG\\work").path, C("/LOG/Work"));
  // A host name with accented letters, found by their DOS capitals.
  WriteBytes(c_ / "LOG" / "caf\xC3\xA9.txt", "");
  EXPECT_EQ(MapDosPath("C:\\LOG\\CAFE.TXT").path, C("/LOG/caf\xC3\xA9.txt"));
  EXPECT_EQ(MapDosPath("C:\\LOG\\CAF\x90.TXT").path, C("/LOG/CAF\xC3\x89.TXT"));  // É is a letter of its own
}

TEST_F(DriveTest, HostPathsAreUsedAsTheyStand) {
  const HostPath host = MapDosPath("/tmp/some where/Prn");
  EXPECT_EQ(host.error, 0);
  EXPECT_EQ(host.device, DeviceKind::None);
  EXPECT_EQ(host.path, "/tmp/some where/Prn");
  // ...but never cut short by a NUL, which would name another file.
  using namespace std::string_view_literals;
  EXPECT_EQ(MapDosPath("/tmp/log\0/etc/passwd"sv).error, 2);
}

TEST_F(DriveTest, OtherDrivesAndTheHomeFolder) {
  EXPECT_EQ(MapDosPath("D:\\NOTES\\MAIN.LOG").path, d_.Path().string() + "/NOTES/MAIN.LOG");
  EXPECT_EQ(MapDosPath("Q:\\X").error, 3);
  unsetenv("JOTTA_DRIVE_C");
  const char* home = getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  setenv("HOME", d_.Path().c_str(), 1);
  EXPECT_EQ(DriveFolder('c'), d_.Path().string());
  EXPECT_EQ(MapDosPath("C:\\NOTES").path, d_.Path().string() + "/NOTES");
  // Without HOME (or with it empty), the home the password database gives the user.
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value == nullptr) {
      unsetenv("HOME");
    } else {
      setenv("HOME", value, 1);
    }
    EXPECT_EQ(DriveFolder('C'), user->pw_dir);
    EXPECT_EQ(MapDosPath("C:\\").path, user->pw_dir);
  }
  setenv("HOME", savedHome.c_str(), 1);
}

struct ErrorCase {
  const char* dos;
  int error;
  PathProblem problem;
  const char* shownBelowC;  // the path a message shows, after drive C's folder; "" for the DOS path itself
};

TEST_F(DriveTest, ReportsDosErrorCodes) {
  const ErrorCase cases[] = {
      {"C:\\NOSUCH\\X.LOG", 3, PathProblem::MissingFolder, "/NOSUCH/X.LOG"},    // a missing directory
      {"C:\\nosuch\\deeper\\x.log", 3, PathProblem::MissingFolder, "/NOSUCH/DEEPER/X.LOG"},
      {"C:\\LOG\\longfoldername\\x", 3, PathProblem::MissingFolder, "/LOG/LONGFOLD/X"},
      {"C:\\FILE\\X.LOG", 3, PathProblem::NotAFolder, "/FILE/X.LOG"},           // through a regular file
      {"C:\\LOG\\BAD+NAME", 2, PathProblem::InvalidName, "/LOG/BAD+NAME"},      // an invalid character in the last component
      {"C:\\LOG\\two words", 2, PathProblem::InvalidName, "/LOG/two words"},
      {"C:\\LOG\\:x", 2, PathProblem::InvalidName, "/LOG/:x"},
      {"C:\\LOG\\A.B.C", 2, PathProblem::InvalidName, "/LOG/A.B.C"},            // two dots
      {"C:\\LOG\\*.LOG", 2, PathProblem::InvalidName, "/LOG/*.LOG"},
      {"C:\\BA;D\\X", 3, PathProblem::InvalidName, "/BA;D/X"},                 // ... in a directory component
      {"C:\\A.B.C\\X", 3, PathProblem::InvalidName, "/A.B.C/X"},
      {"Q:\\X", 3, PathProblem::NoDrive, ""},                                 // a drive that does not exist
      {"C:\\NOSUCH\\NUL", 3, PathProblem::MissingFolder, "/NOSUCH/NUL"},       // a device behind a missing directory
  };
  for (const ErrorCase& test : cases) {
    const HostPath host = MapDosPath(test.dos);
    EXPECT_EQ(host.error, test.error) << test.dos;
    EXPECT_EQ(host.problem, test.problem) << test.dos;
    EXPECT_EQ(host.shown, *test.shownBelowC == '\0' ? std::string(test.dos) : C(test.shownBelowC)) << test.dos;
  }
}

TEST_F(DriveTest, NamesTheDevices) {
  const struct {
    const char* dos;
    DeviceKind device;
  } cases[] = {
      {"PRN", DeviceKind::Printer},  {"prn", DeviceKind::Printer},           {"PRN:", DeviceKind::Printer},
      {"PRN.TXT", DeviceKind::Printer}, {"C:\\LOG\\prn.log", DeviceKind::Printer}, {"NUL", DeviceKind::Nul},
      {"nul:", DeviceKind::Nul},     {"C:\\LOG\\NUL.X", DeviceKind::Nul},    {"C:\\LOG\\PRNX", DeviceKind::None},
      {"C:\\PRN\\X", DeviceKind::None},    {"LPT1", DeviceKind::Printer},          {"c:\\log\\lpt3.txt", DeviceKind::Printer},
      {"LPT4", DeviceKind::None},      {"CON", DeviceKind::Console},           {"con:", DeviceKind::Console},
      {"C:\\LOG\\Con.Log", DeviceKind::Console}, {"CONX", DeviceKind::None},  {"AUX", DeviceKind::Serial},
      {"aux.dat", DeviceKind::Serial}, {"COM1", DeviceKind::Serial},          {"C:\\LOG\\com4:", DeviceKind::Serial},
      {"COM5", DeviceKind::None},
  };
  for (const auto& test : cases) EXPECT_EQ(MapDosPath(test.dos).device, test.device) << test.dos;
}

TEST_F(DriveTest, RelativeNamesStartInTheCurrentDirectory) {
  fs::current_path(c_ / "LOG");
  const std::string root = fs::canonical(c_.Path()).string();
  EXPECT_EQ(MapDosPath("MAIN.LOG").path, root + "/LOG/MAIN.LOG");
  EXPECT_EQ(MapDosPath("..\\LOG\\MAIN.LOG").path, root + "/LOG/MAIN.LOG");
  EXPECT_EQ(MapDosPath("\\MIXED").path, root + "/Mixed");
  EXPECT_EQ(MapDosPath("C:MAIN.LOG").path, root + "/LOG/MAIN.LOG");
  // Another drive's current directory is its root.
  EXPECT_EQ(MapDosPath("D:NOTES").path, d_.Path().string() + "/NOTES");

  // Outside every drive relative names start in the working directory, rooted ones on C.
  fs::current_path(elsewhere_.Path());
  const std::string here = fs::canonical(elsewhere_.Path()).string();
  EXPECT_EQ(MapDosPath("x.txt").path, here + "/X.TXT");
  EXPECT_EQ(MapDosPath("\\LOG\\MAIN.LOG").path, C("/LOG/MAIN.LOG"));
  EXPECT_EQ(MapDosPath("C:").path, C(""));

  // A working directory removed meanwhile is no place: a relative name there maps onto
  // nothing (never onto a file at the host's root); a path with a drive still maps.
  const fs::path gone = elsewhere_.Path() / "gone";
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);
  const HostPath lost = MapDosPath("MAIN.LOG");
  EXPECT_EQ(lost.error, 3);
  EXPECT_EQ(lost.problem, PathProblem::MissingFolder);
  EXPECT_EQ(lost.path, "");
  EXPECT_EQ(MapDosPath("C:\\LOG\\MAIN.LOG").path, C("/LOG/MAIN.LOG"));
}

TEST(DosNames, ValidityAndTheEightDotThreeCut) {
  const struct {
    const char* name;
    bool valid;
    const char* cut;
  } cases[] = {
      {"MAIN.LOG", true, "MAIN.LOG"},
      {"main.log", true, "main.log"},
      {"verylongname.text", true, "verylong.tex"},
      {"NOEXTENSIONATALL", true, "NOEXTENS"},
      {"A.", true, "A"},
      {"caf\x82", true, "caf\x82"},
      {"", false, ""},
      {".LOG", false, ".LOG"},
      {"A.B.C", false, "A.B"},
      {"BAD NAME", false, "BAD NAME"},
      {"TAB\tX", false, "TAB\tX"},
      {"Q\"", false, "Q\""},
      {"A[B", false, "A[B"},
      {"A]B", false, "A]B"},
      {"A<B", false, "A<B"},
      {"A>B", false, "A>B"},
      {"A|B", false, "A|B"},
      {"A+B", false, "A+B"},
      {"A=B", false, "A=B"},
      {"A;B", false, "A;B"},
      {"A,B", false, "A,B"},
      {"A:B", false, "A:B"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(IsValidDosName(test.name), test.valid) << test.name;
    if (test.valid) {
      EXPECT_EQ(CutToEightDotThree(test.name), test.cut) << test.name;
    }
  }
}

}  // namespace
