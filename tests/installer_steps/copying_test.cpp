// SPDX-License-Identifier: MIT
// The directories screen and the copying screen: EnsureDirectory's cases on scratch drives,
// the seven rows of the copying screen with the real COMMAND.COM, without it, with a tail
// too long for DOS, and hostile answers that would make a shell run something.
#include "installer/copying.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "installer/prompts.h"
#include "tests/installer_steps/step_fixture.h"
#include "tests/support/console_feed.h"

namespace {

using steps::StepsTest;

// Only path is handed to EnsureDirectory; folders and files set the drive up beforehand, and the
// last three fields say what must be seen afterwards. The title serves failure output alone and
// never enters a test name.
struct EnsureCase {
  std::string title;
  std::string path;
  std::vector<std::string> folders;  // made first, below drive C's folder
  std::vector<std::string> files;    // made first, below drive C's folder
  bool lineShown;                    // "Making the sub-directory ..." on row 10
  bool asked;                        // "Can not make the directory " on row 20
  std::string made;                  // a folder that must exist afterwards, or ""
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// EnsureCase; without it a failing case would be printed as raw bytes.
void PrintTo(const EnsureCase& c, std::ostream* os) { *os << c.title; }

class EnsureDirectoryTest : public StepsTest, public ::testing::WithParamInterface<EnsureCase> {};

TEST_P(EnsureDirectoryTest, TestsAndMakes) {
  const EnsureCase& c = GetParam();
  for (const std::string& folder : c.folders) steps::fs::create_directories(C(folder));
  for (const std::string& file : c.files) WriteBytes(C(file), "a file");
  // The working directory belongs to the whole process. If the call changes it to find out whether
  // a folder exists, it has to change back, which the comparison after the call checks.
  const steps::fs::path cwd = steps::fs::current_path();
  // The screen starts from known values that the call could disturb. Position 7,7 differs from
  // 50,24, where the cursor ends after a folder was found or made, so the two outcomes can be told
  // apart.
  SetBackground(0);
  SetTextColour(15);
  ClearScreen();
  MoveCursor(7, 7);
  const ScreenSnapshot before = TakeSnapshot();
  // Every case gets an answer, even one that must not ask: an unexpected question then shows up as
  // a changed row 20 and does not end the test program for want of keys.
  FeedKeys("n\r");

  EnsureDirectory(c.path);

  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_EQ(steps::fs::current_path(), cwd);
  const std::string line = "Making the sub-directory " + c.path + ".";
  if (c.lineShown) {
    // The line is centred on column 40. For C:\LOG it has 25 + 6 + 1 = 32 characters and starts at
    // column 40 - 16 = 24; half of an odd length is rounded down.
    EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(line.size() / 2), 10, line, RedOnBlue));
  } else {
    EXPECT_EQ(screen.Row(10), before.Row(10));
  }
  if (c.asked) {
    EXPECT_TRUE(ShowsText(screen, 5, 20, "Can not make the directory " + c.path, WhiteOnBlack));
    EXPECT_TRUE(ShowsText(screen, 1, 21, "Shall we stop?n", WhiteOnBlack));
  } else {
    EXPECT_EQ(screen.Row(20), before.Row(20));
    EXPECT_EQ(screen.Row(21), before.Row(21));
  }
  if (!c.made.empty()) {
    EXPECT_TRUE(steps::fs::is_directory(C(c.made))) << c.made;
  }
  // Paths of up to three characters, here "C:\", "C:" and "Q:x", must come back with nothing
  // drawn, even though drive Q does not exist. C:\LOG has six and takes the full way.
  if (c.path.size() <= 3) {
    // Nothing at all: not even the cursor or the colour moved.
    EXPECT_EQ(screen.cursorColumn, 7);
    EXPECT_EQ(screen.cursorRow, 7);
  } else if (!c.asked) {
    EXPECT_EQ(screen.cursorColumn, 50);
    EXPECT_EQ(screen.cursorRow, 24);
  }
  EXPECT_EQ(screen.textColour, 15);
  // A failed make has been dealt with on the screen, so its error must not stay pending: the next
  // caller to ask for a result would take it for its own.
  EXPECT_EQ(IoResult(), 0);
}

// Only the last folder of a path is made: C:\GAMES\LOG succeeds because GAMES is there, while
// C:\A\B asks because A is missing. The failing cases expect both the line and the question.
// Titles hold blanks and commas, which GoogleTest does not accept in test names, hence "case" and
// the index.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnsureDirectoryTest,
    ::testing::Values(EnsureCase{"exists", "C:\\LOG", {"LOG"}, {}, false, false, "LOG"},
                      EnsureCase{"exists in another case", "C:\\LOG", {"log"}, {}, false, false, "log"},
                      EnsureCase{"missing", "C:\\LOG", {}, {}, true, false, "LOG"},
                      EnsureCase{"missing, below an existing folder", "C:\\GAMES\\LOG", {"GAMES"}, {}, true, false,
                                 "GAMES/LOG"},
                      EnsureCase{"missing parent", "C:\\A\\B", {}, {}, true, true, ""},
                      EnsureCase{"a file of that name", "C:\\LOG", {}, {"LOG"}, true, true, ""},
                      EnsureCase{"a drive that does not exist", "Q:\\LOG", {}, {}, true, true, ""},
                      EnsureCase{"a name that is not valid", "C:\\A|B", {}, {}, true, true, ""},
                      EnsureCase{"a drive root", "C:\\", {}, {}, false, false, ""},
                      EnsureCase{"a drive alone", "C:", {}, {}, false, false, ""},
                      EnsureCase{"three characters that name nothing", "Q:x", {}, {}, false, false, ""}),
    [](const ::testing::TestParamInfo<EnsureCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(StepsTest, AYesAtCanNotMakeTheDirectoryEndsTheInstaller) {
  // The body has no exit of its own, so code 0 has to come from the y typed at the question. It
  // runs in a child because the end would otherwise take the test program with it.
  ScreenSnapshot screen = EndsWith("y\r", [] { EnsureDirectory("C:\\A\\B"); }, 0);
  EXPECT_TRUE(ShowsText(screen, 5, 20, "Can not make the directory C:\\A\\B", WhiteOnBlack));
}

TEST_F(StepsTest, TheDirectoriesScreen) {
  // The two names share no text, so LOGS still standing on row 10 at the end would mean that the
  // first line had not been wiped.
  Answers().logDir.Assign("C:\\LOGS");
  Answers().programDir.Assign("C:\\UTIL");
  MakeDirectories();
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_TRUE(steps::fs::is_directory(C("LOGS")));
  EXPECT_TRUE(steps::fs::is_directory(C("UTIL")));
  EXPECT_TRUE(ShowsText(screen, 21, 1, InstallerTitle, WhiteOnBlue));
  // The second panel wiped the first line and the heading; the second line stays.
  EXPECT_EQ(screen.At(3, 5), (Cell{218, WhiteOnBlue}));
  EXPECT_EQ(screen.At(40, 5), (Cell{196, WhiteOnBlue}));
  EXPECT_EQ(screen.At(75, 18), (Cell{217, WhiteOnBlue}));
  const std::string line = "Making the sub-directory C:\\UTIL.";
  EXPECT_TRUE(ShowsText(screen, 40 - static_cast<int>(line.size() / 2), 10, line, RedOnBlue));
  EXPECT_EQ(screen.Row(10).find("LOGS"), std::string::npos);
  EXPECT_EQ(screen.textColour, 15);
  EXPECT_EQ(screen.background, 0);
}

TEST_F(StepsTest, TheDirectoriesScreenWithBothPresentShowsOnlyTheEmptyPanel) {
  steps::fs::create_directories(C("LOG"));
  steps::fs::create_directories(C("UTIL"));
  MakeDirectories();
  const ScreenSnapshot screen = TakeSnapshot();
  // 71 columns from column 4 reach column 74; with rows 6 to 17 that is the whole inside of the
  // frame, whose corners stand at 3,5 and 75,18.
  for (int row = 6; row <= 17; ++row) EXPECT_EQ(screen.Text(4, row, 71), std::string(71, ' ')) << row;
  EXPECT_EQ(screen.At(40, 5), (Cell{196, WhiteOnBlue}));
}

TEST_F(StepsTest, LogDirEqualToProgramDirIsMadeOnceAndFoundTheSecondTime) {
  Answers().logDir.Assign("C:\\JOTTA");
  Answers().programDir.Assign("C:\\JOTTA");
  FeedKeys("");  // a question would find no answer and end the program
  // The first pass makes the folder and the second has to take it as present. Making it again
  // without looking would fail and put the question on row 20.
  MakeDirectories();
  EXPECT_TRUE(steps::fs::is_directory(C("JOTTA")));
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_EQ(screen.Text(5, 20, 10), std::string(10, ' '));
}

// Gives the text expected on a row of the copying screen. The directory goes in as typed and
// nothing is cut to the screen's width, so a test with a long directory cuts the result itself.
// Any row outside 9 to 14 yields the closing line, which belongs on row 15.
std::string CopyLine(int row, const std::string& programDir) {
  switch (row) {
    case 9: return "Copying JOTTA.exe to " + programDir;
    case 10: return "Copying VIEW.exe to " + programDir;
    case 11: return "Copying V.bat to " + programDir;
    case 12: return "Copying P.bat to " + programDir;
    case 13: return "Copying JOTTA.DOC to " + programDir;
    case 14: return "Copying JOTTA.exe to " + programDir + "\\L.EXE";
    default: return "File Copies Complete.";
  }
}

TEST_F(StepsTest, TheCopyingScreenCopiesEveryFile) {
  PlaceCommandCom();
  steps::fs::create_directories(C("UTIL"));
  CopyFiles();
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_TRUE(ShowsText(screen, 21, 1, InstallerTitle, WhiteOnBlue));
  EXPECT_TRUE(ShowsText(screen, 34, 5, "Copying Files", RedOnBlue));
  for (int row = 9; row <= 15; ++row) EXPECT_TRUE(ShowsText(screen, 10, row, CopyLine(row, "C:\\UTIL"), RedOnBlue));
  EXPECT_EQ(screen.Text(4, 16, 71), std::string(71, ' '));
  EXPECT_EQ(screen.Row(2), std::string(80, ' '));  // no error line
  EXPECT_EQ(screen.textColour, 15);
  EXPECT_EQ(screen.background, 0);

  EXPECT_EQ(ReadBytes(C("UTIL/JOTTA.EXE")), "#!/bin/sh\necho logbook\n");
  EXPECT_EQ(ReadBytes(C("UTIL/VIEW.EXE")), "viewer");
  EXPECT_EQ(ReadBytes(C("UTIL/JOTTA.DOC")), "the manual\r\n");
  EXPECT_EQ(ReadBytes(C("UTIL/L.EXE")), "#!/bin/sh\necho logbook\n");
  // The fixture gives the source JOTTA.EXE mode 0755. The copies have to carry the execute
  // permission along, or the host could not start L.EXE.
  EXPECT_EQ(access(C("UTIL/L.EXE").c_str(), X_OK), 0);
  // An exact list also rules out leftovers such as temporary files. The names come out in upper
  // case although the screen spells them JOTTA.exe and V.bat.
  EXPECT_EQ(steps::Listing(C("UTIL")),
            (std::vector<std::string>{"JOTTA.DOC", "JOTTA.EXE", "L.EXE", "P.BAT", "V.BAT", "VIEW.EXE"}));
  // Nothing changed where the installer was started.
  EXPECT_EQ(steps::fs::current_path(), scratch_ / "dist");
  EXPECT_EQ(steps::Listing(scratch_ / "dist"), (std::vector<std::string>{"JOTTA.DOC", "JOTTA.EXE", "VIEW.EXE"}));
}

TEST_F(StepsTest, TheRootAsProgramDirectory) {
  PlaceCommandCom();
  // Without a closing backslash, "C:" and "\L.EXE" join to C:\L.EXE; the files must land directly
  // in drive C's folder.
  Answers().programDir.Assign("C:");
  CopyFiles();
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_TRUE(ShowsText(screen, 10, 9, "Copying JOTTA.exe to C:", RedOnBlue));
  EXPECT_TRUE(ShowsText(screen, 10, 14, "Copying JOTTA.exe to C:\\L.EXE", RedOnBlue));
  for (const char* name : {"JOTTA.EXE", "VIEW.EXE", "JOTTA.DOC", "L.EXE", "V.BAT", "P.BAT"}) {
    EXPECT_TRUE(steps::fs::exists(C(name))) << name;
  }
}

TEST_F(StepsTest, RunningAgainReplacesEveryFile) {
  PlaceCommandCom();
  // The old text has 39 bytes and the new one 23, so overwriting without cutting the file would
  // leave 16 old bytes at its end.
  WriteBytes(C("UTIL/JOTTA.EXE"), "an old logbook, longer than the new one");
  WriteBytes(C("UTIL/L.EXE"), "an old logbook, longer than the new one");
  CopyFiles();
  EXPECT_EQ(ReadBytes(C("UTIL/JOTTA.EXE")), "#!/bin/sh\necho logbook\n");
  EXPECT_EQ(ReadBytes(C("UTIL/L.EXE")), "#!/bin/sh\necho logbook\n");
}

TEST_F(StepsTest, AMissingSourceGoesUnseen) {
  PlaceCommandCom();
  steps::fs::create_directories(C("UTIL"));
  // COMMAND.COM itself still starts, so the COPY that fails inside it brings no error line and no
  // question, and the later copies go on. What the tests below see reported is a command that
  // could not be run at all.
  steps::fs::remove(scratch_ / "dist/VIEW.EXE");
  CopyFiles();
  const ScreenSnapshot screen = TakeSnapshot();
  EXPECT_EQ(screen.Row(2), std::string(80, ' '));
  EXPECT_EQ(screen.Text(5, 20, 20), std::string(20, ' '));
  EXPECT_TRUE(ShowsText(screen, 10, 15, "File Copies Complete.", RedOnBlue));
  EXPECT_FALSE(steps::fs::exists(C("UTIL/VIEW.EXE")));
  EXPECT_TRUE(steps::fs::exists(C("UTIL/L.EXE")));
}

TEST_F(StepsTest, WithoutTheCommandInterpreterEachCopyAsksAndNGoesOn) {
  steps::fs::create_directories(C("UTIL"));
  // Four questions answered N; a fifth would find no answer and end with 0, not 7.
  ScreenSnapshot screen = EndsWith("n\rn\rn\rn\r", [] { CopyFiles(); std::exit(7); }, 7);
  // The number is right-aligned: two blanks stand before 2 here, one before the 11 of the tail
  // that is too long.
  const std::string error = "MS-DOS Error copying files #  2";
  EXPECT_TRUE(ShowsText(screen, 1, 1, error, RedOnBlack));
  // The later ones stand where the previous answer left the cursor.
  EXPECT_TRUE(ShowsText(screen, 1, 22, error, RedOnBlack));
  EXPECT_TRUE(ShowsText(screen, 5, 20, "Program Halting ", RedOnBlack));
  EXPECT_TRUE(ShowsText(screen, 1, 21, "Shall we stop?n", RedOnBlack));
  // Each row is drawn whether or not its copy worked, and so is the closing line.
  for (int row = 9; row <= 15; ++row) EXPECT_TRUE(ShowsText(screen, 10, row, CopyLine(row, "C:\\UTIL"), RedOnBlue));
  EXPECT_EQ(screen.textColour, 15);
  EXPECT_TRUE(steps::fs::exists(C("UTIL/V.BAT")));
  EXPECT_TRUE(steps::fs::exists(C("UTIL/P.BAT")));
  EXPECT_FALSE(steps::fs::exists(C("UTIL/JOTTA.EXE")));
}

TEST_F(StepsTest, WithoutTheCommandInterpreterYStopsAtTheFirstCopy) {
  steps::fs::create_directories(C("UTIL"));
  ScreenSnapshot screen = EndsWith("y\r", [] { CopyFiles(); }, 0);
  EXPECT_TRUE(ShowsText(screen, 1, 1, "MS-DOS Error copying files #  2", RedOnBlack));
  // A blank row 10 shows that y ended the program before the second copy was announced, and so
  // before a batch file was made.
  EXPECT_EQ(screen.Text(10, 10, 20), std::string(20, ' '));
  EXPECT_FALSE(steps::fs::exists(C("UTIL/V.BAT")));
}

TEST_F(StepsTest, ATailTooLongForDosIsReportedAndNothingIsCopiedToACutName) {
  PlaceCommandCom();
  // 50 characters: row 14's tail is 131, the others fit.
  const std::string programDir = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FF";
  // Row 14 names the directory twice: 50 + 10 for \JOTTA.exe and 50 + 6 for \L.EXE make 116 before
  // the command's own words, and a DOS command tail holds 126. The length is asserted because
  // another one would change which rows fail.
  ASSERT_EQ(programDir.size(), 50u);
  steps::fs::create_directories(C("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FF"));
  Answers().programDir.Assign(programDir);
  // There is one answer only: a second failing copy would find no keys and end with 0 instead of
  // 7.
  ScreenSnapshot screen = EndsWith("n\r", [] { CopyFiles(); std::exit(7); }, 7);
  EXPECT_TRUE(ShowsText(screen, 1, 1, "MS-DOS Error copying files # 11", RedOnBlack));
  const steps::fs::path folder = C("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FF");
  EXPECT_EQ(steps::Listing(folder),
            (std::vector<std::string>{"JOTTA.DOC", "JOTTA.EXE", "P.BAT", "V.BAT", "VIEW.EXE"}));
  // A line longer than 80 columns is cut at the screen's edge.
  EXPECT_EQ(screen.Text(10, 14, 71), CopyLine(14, programDir).substr(0, 71));
}

// Answers a shell would act on: each would make the file PWNED if any command line went
// through one.
TEST_F(StepsTest, HostileAnswersNeverReachAShell) {
  PlaceCommandCom();
  // The answers cover separators, a pipe, quotes closed early, command substitution, a tab, and
  // ${IFS}, which a shell turns into a blank that was never typed.
  const std::string hostile[] = {
      "C:\\X & touch PWNED",   "C:\\X;touch PWNED",        "C:\\X|touch PWNED", "C:\\X && touch PWNED",
      "C:\\\"X\";touch PWNED", "C:\\$(touch PWNED)",       "C:\\`touch PWNED`", "C:\\X';touch PWNED;'",
      "C:\\X&touch${IFS}PWNED", "C:\\$(touch${IFS}PWNED)", "C:\\X\ttouch PWNED",
  };
  std::string answers;
  // Eleven answers with three calls each make 33 calls, so 40 replies are enough for one question
  // per call.
  for (int i = 0; i < 40; ++i) answers += "n\r";  // every "Shall we stop?" goes on
  FeedKeys(answers);
  for (const std::string& answer : hostile) {
    // The answer is tried as a copy's target, then inside both source and target as on row 14,
    // then as a folder to make.
    RunCopy("JOTTA.exe", answer);
    RunCopy(answer + "\\JOTTA.exe", answer + "\\L.EXE");
    EnsureDirectory(answer);
  }
  for (const std::string& name : steps::Listing(scratch_.Path())) {
    EXPECT_EQ(name.find("PWNED"), std::string::npos) << name;
  }
}

}  // namespace
