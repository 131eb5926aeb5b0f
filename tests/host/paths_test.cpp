// DOS paths onto host folders: drives, case, 8.3 cuts, dots, devices, invalid names.
#include "host/dos/paths.h"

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
      {"C:\\caf\x82.log", "/CAF\xC3\xA9.LOG"},         // code page 437 to UTF-8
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
  unsetenv("HOME");
  EXPECT_EQ(DriveFolder('C'), "");
  EXPECT_EQ(MapDosPath("C:\\LOG\\MAIN.LOG").error, 3);
  setenv("HOME", savedHome.c_str(), 1);
}

struct ErrorCase {
  const char* dos;
  int error;
};

TEST_F(DriveTest, ReportsDosErrorCodes) {
  const ErrorCase cases[] = {
      {"C:\\NOSUCH\\X.LOG", 3},   // a missing directory
      {"C:\\FILE\\X.LOG", 3},     // through a regular file
      {"C:\\LOG\\BAD+NAME", 2},   // an invalid character in the last component
      {"C:\\LOG\\two words", 2},
      {"C:\\LOG\\:x", 2},
      {"C:\\LOG\\A.B.C", 2},      // two dots
      {"C:\\LOG\\*.LOG", 2},
      {"C:\\BA;D\\X", 3},         // ... in a directory component
      {"C:\\A.B.C\\X", 3},
      {"Q:\\X", 3},               // a drive that does not exist
      {"C:\\NOSUCH\\NUL", 3},     // a device behind a missing directory
  };
  for (const ErrorCase& test : cases) EXPECT_EQ(MapDosPath(test.dos).error, test.error) << test.dos;
}

TEST_F(DriveTest, NamesTheDevices) {
  const struct {
    const char* dos;
    DeviceKind device;
  } cases[] = {
      {"PRN", DeviceKind::Printer},  {"prn", DeviceKind::Printer},           {"PRN:", DeviceKind::Printer},
      {"PRN.TXT", DeviceKind::Printer}, {"C:\\LOG\\prn.log", DeviceKind::Printer}, {"NUL", DeviceKind::Nul},
      {"nul:", DeviceKind::Nul},     {"C:\\LOG\\NUL.X", DeviceKind::Nul},    {"C:\\LOG\\PRNX", DeviceKind::None},
      {"C:\\PRN\\X", DeviceKind::None},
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
