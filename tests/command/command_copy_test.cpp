// SPDX-License-Identifier: MIT
// The COMMAND.COM stand-in run as a program on scratch drives: COPY's destination rules,
// replacing, refusing a copy onto itself, a missing source, the redirections, unknown
// commands, and lines that would make a shell run something.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tests/command/step_support.h"

namespace {

using steps::fs::path;

// Runs the program at JOTTA_COMMAND_COM as a child process and checks what it prints and which
// files it leaves. Each run gets a fresh ScratchFolder: the test lays out the files, calls
// steps::RunChild, which returns after the child has exited, and then reads the folder back. Drive
// C reaches the child through JOTTA_DRIVE_C in the environment handed to it, so the test process's
// own environment stays as it was. A table of CopyCase rows shares one test body; separate tests
// cover mode and time stamp, a failing read, the devices and shell syntax.
const std::string CommandCom = JOTTA_COMMAND_COM;
// Compared byte for byte, so the eight leading blanks count. The line ends in a bare \n when it
// comes through the pipe; the rows that redirect to a file expect \r\n after the same text.
const std::string Copied = "        1 File(s) copied\n";
const std::string NoneCopied = "        0 File(s) copied\n";

// Drive C is folder "c" of the scratch folder; "dist" is a folder outside every drive, where
// the installer starts.
struct CopyCase {
  std::string title;
  // Rows such as "any other name is the file written" name c/UTIL only through its file, so they
  // count on WriteBytes to make the parent folders.
  std::map<std::string, std::string> before;  // files (relative to the scratch folder)
  std::vector<std::string> folders;           // folders made first
  // Must exist before the child starts, because the spawn changes into it: "c" and "dist" are made
  // for each row, while "c/WORK" has to be listed in folders.
  std::string cwd;                            // relative to the scratch folder
  // Handed over as a single argv entry, blanks included, so splitting it into words is the
  // program's work and not the test's.
  std::string line;                           // the one argument
  // The whole text must match; an empty string means that nothing may be printed, as in the rows
  // that redirect.
  std::string output;                         // standard output
  // Not a full listing: a file that is in neither after nor absent goes unchecked.
  std::map<std::string, std::string> after;   // files that must then hold these bytes
  // Looked up by exact host spelling. With "c/util" on disk, "c/UTIL" listed here proves that no
  // second folder was made beside it.
  std::vector<std::string> absent;            // entries that must not exist
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CopyCase; without it a failing row is reported as a dump of raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.title; }

class CopyRulesTest : public ::testing::TestWithParam<CopyCase> {};

// One body for all rows. Refusals, unknown commands and syntax errors are expected to exit with 0
// as well, so a row tells success from failure by the output and the files alone.
TEST_P(CopyRulesTest, CopiesAsDosDid) {
  const CopyCase& c = GetParam();
  ScratchFolder scratch;
  steps::fs::create_directories(scratch / "c");
  steps::fs::create_directories(scratch / "dist");
  for (const std::string& folder : c.folders) steps::fs::create_directories(scratch / folder);
  for (const auto& [name, bytes] : c.before) WriteBytes(scratch / name, bytes);

  // RunChild lays these values over the inherited environment, so LANG=C replaces whatever LANG
  // the test was started with.
  steps::ChildResult run = steps::RunChild(CommandCom, {c.line}, scratch / c.cwd,
                                           {{"JOTTA_DRIVE_C", (scratch / "c").string()}, {"LANG", "C"}});
  // Without a start the exit code stays -1 and the output empty, and the checks below would only
  // add noise.
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, c.output);
  for (const auto& [name, bytes] : c.after) {
    // Checked apart from the contents, so that a missing file is reported as missing and not just
    // as different bytes.
    EXPECT_TRUE(steps::fs::exists(scratch / name)) << name;
    EXPECT_EQ(ReadBytes(scratch / name), bytes) << name;
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(steps::fs::exists(scratch / name)) << name;
}

// Source names are typed as JOTTA.exe while the disk holds JOTTA.EXE, so most copies also need a
// lookup without regard to case. For "C:\UTIL" the folder exists and the result is
// c/UTIL/JOTTA.EXE; for "C:\UTIL\L.EXE" no such folder exists and L.EXE is the file written.
// "C:\MY DIR" splits at the blank, which makes three names with A.TXT, and neither c/MY/A.TXT nor
// c/DIR may appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRulesTest,
    ::testing::Values(
        CopyCase{"an existing folder gets the source's name",
                 {{"dist/JOTTA.EXE", "logbook"}}, {"c/UTIL"}, "dist",
                 "/C COPY JOTTA.exe C:\\UTIL", Copied, {{"c/UTIL/JOTTA.EXE", "logbook"}}, {"c/UTIL.EXE"}},
        CopyCase{"a folder named in another case",
                 {{"dist/JOTTA.EXE", "logbook"}}, {"c/util"}, "dist",
                 "/C COPY JOTTA.exe c:\\UTIL", Copied, {{"c/util/JOTTA.EXE", "logbook"}}, {"c/UTIL"}},
        CopyCase{"a name ending in a backslash gets the source's name",
                 {{"dist/VIEW.EXE", "viewer"}}, {"c/UTIL"}, "dist",
                 "/C COPY VIEW.exe C:\\UTIL\\", Copied, {{"c/UTIL/VIEW.EXE", "viewer"}}, {}},
        CopyCase{"a drive alone, started outside every drive: its root",
                 {{"dist/JOTTA.EXE", "logbook"}}, {}, "dist",
                 "/C COPY JOTTA.exe C:", Copied, {{"c/JOTTA.EXE", "logbook"}}, {}},
        CopyCase{"a drive alone, started inside it: the current directory",
                 {{"c/SRC/A.TXT", "a"}}, {"c/WORK"}, "c/WORK",
                 "/C COPY C:\\SRC\\A.TXT C:", Copied, {{"c/WORK/A.TXT", "a"}}, {"c/A.TXT"}},
        CopyCase{"any other name is the file written",
                 {{"c/UTIL/JOTTA.EXE", "logbook"}}, {}, "dist",
                 "/C COPY C:\\UTIL\\JOTTA.exe C:\\UTIL\\L.EXE", Copied,
                 {{"c/UTIL/L.EXE", "logbook"}, {"c/UTIL/JOTTA.EXE", "logbook"}}, {}},
        CopyCase{"an existing file is replaced silently",
                 {{"dist/JOTTA.DOC", "new manual"}, {"c/UTIL/JOTTA.DOC", "an older and longer manual"}},
                 {}, "dist", "/C COPY JOTTA.DOC C:\\UTIL\\JOTTA.DOC", Copied,
                 {{"c/UTIL/JOTTA.DOC", "new manual"}}, {}},
        CopyCase{"an existing file in another case is the one replaced",
                 {{"dist/JOTTA.EXE", "new"}, {"c/UTIL/l.exe", "old"}}, {}, "dist",
                 "/C COPY JOTTA.exe C:\\UTIL\\L.EXE", Copied, {{"c/UTIL/l.exe", "new"}}, {"c/UTIL/L.EXE"}},
        CopyCase{"onto itself is refused and the file kept",
                 {{"c/UTIL/JOTTA.EXE", "logbook"}}, {}, "dist",
                 "/C COPY C:\\UTIL\\JOTTA.exe C:\\UTIL", "File cannot be copied onto itself\n" + NoneCopied,
                 {{"c/UTIL/JOTTA.EXE", "logbook"}}, {}},
        CopyCase{"onto itself by another spelling",
                 {{"c/UTIL/JOTTA.EXE", "logbook"}}, {}, "c/UTIL",
                 "/C COPY jotta.exe C:\\util\\JOTTA.EXE", "File cannot be copied onto itself\n" + NoneCopied,
                 {{"c/UTIL/JOTTA.EXE", "logbook"}}, {}},
        CopyCase{"a missing source",
                 {}, {"c/UTIL"}, "dist",
                 "/C COPY NOPE.EXE C:\\UTIL", "File not found - NOPE.EXE\n" + NoneCopied, {}, {"c/UTIL/NOPE.EXE"}},
        CopyCase{"a folder is no source",
                 {}, {"dist/SUB", "c/UTIL"}, "dist",
                 "/C COPY SUB C:\\UTIL", "File not found - SUB\n" + NoneCopied, {}, {"c/UTIL/SUB"}},
        CopyCase{"a destination folder that does not exist",
                 {{"dist/A.TXT", "a"}}, {}, "dist",
                 "/C COPY A.TXT C:\\NOPE\\B.TXT", "Path not found\n" + NoneCopied, {}, {"c/NOPE"}},
        CopyCase{"a destination name that is not valid",
                 {{"dist/A.TXT", "a"}}, {}, "dist",
                 "/C COPY A.TXT C:\\A|B", "File creation error\n" + NoneCopied, {}, {}},
        CopyCase{">nul: sends everything to nowhere",
                 {{"dist/JOTTA.EXE", "logbook"}}, {"c/UTIL"}, "dist",
                 "/C COPY JOTTA.exe C:\\UTIL >nul:", "", {{"c/UTIL/JOTTA.EXE", "logbook"}}, {"dist/NUL", "dist/nul:"}},
        CopyCase{">NUL without a colon, even its messages",
                 {}, {}, "dist", "/C COPY NOPE.EXE C: >NUL", "", {}, {"dist/NUL"}},
        CopyCase{"> file replaces the file with DOS lines",
                 {{"dist/A.TXT", "a"}, {"dist/OUT.TXT", "old text that goes"}}, {}, "dist",
                 "/C COPY A.TXT C:\\B.TXT > out.txt", "",
                 {{"dist/OUT.TXT", "        1 File(s) copied\r\n"}, {"c/B.TXT", "a"}}, {}},
        CopyCase{">> file appends",
                 {{"dist/A.TXT", "a"}, {"dist/OUT.TXT", "kept\r\n"}}, {}, "dist",
                 "/C COPY A.TXT C:\\B.TXT >>OUT.TXT", "",
                 {{"dist/OUT.TXT", "kept\r\n        1 File(s) copied\r\n"}}, {}},
        CopyCase{"a redirection to a missing folder runs nothing",
                 {{"dist/A.TXT", "a"}}, {}, "dist",
                 "/C COPY A.TXT C:\\B.TXT >C:\\NOPE\\OUT.TXT", "File creation error\n", {}, {"c/B.TXT"}},
        CopyCase{"a redirection without a name runs nothing",
                 {{"dist/A.TXT", "a"}}, {}, "dist", "/C COPY A.TXT C:\\B.TXT >", "Syntax error\n", {}, {"c/B.TXT"}},
        CopyCase{"any other command",
                 {}, {}, "dist", "/C DIR C:\\", "Bad command or file name\n", {}, {}},
        CopyCase{"any other command, redirected",
                 {}, {}, "dist", "/C DEL C:\\X >nul:", "", {}, {}},
        CopyCase{"COPY without names",
                 {}, {}, "dist", "/C COPY", "Required parameter missing\n", {}, {}},
        CopyCase{"COPY with three names (a blank inside a directory name)",
                 {{"dist/A.TXT", "a"}}, {"c/MY"}, "dist",
                 "/C COPY A.TXT C:\\MY DIR", "Too many parameters\n", {}, {"c/MY/A.TXT", "c/DIR"}},
        CopyCase{"COPY with one name copies into the current directory",
                 {{"c/SRC/A.TXT", "a"}}, {"c/WORK"}, "c/WORK",
                 "/C COPY C:\\SRC\\A.TXT", Copied, {{"c/WORK/A.TXT", "a"}}, {}},
        CopyCase{"no /C",
                 {}, {}, "dist", "COPY A B", "This COMMAND.COM runs one command line: COMMAND /C command\n", {}, {}},
        CopyCase{"an empty command line", {}, {}, "dist", "/C", "", {}, {}}));

TEST(CommandCom, TheCopyKeepsModeAndStampSoThatAProgramStaysRunnable) {
  ScratchFolder scratch;
  steps::fs::create_directories(scratch / "c/UTIL");
  WriteBytes(scratch / "dist/JOTTA.EXE", "#!/bin/sh\n");
  // 0751 gives owner, group and others different bits, and a file newly created under the common
  // umask 022 would get 0755 or 0644, so a match shows that the mode was carried over.
  ASSERT_EQ(chmod((scratch / "dist/JOTTA.EXE").c_str(), 0751), 0);
  // Access time first, then modification time. A moment long past cannot be mistaken for the time
  // at which the copy was written.
  const timespec stamps[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
  ASSERT_EQ(utimensat(AT_FDCWD, (scratch / "dist/JOTTA.EXE").c_str(), stamps, 0), 0);

  steps::ChildResult run = steps::RunChild(CommandCom, {"/C COPY JOTTA.exe C:\\UTIL\\L.EXE"}, scratch / "dist",
                                           {{"JOTTA_DRIVE_C", (scratch / "c").string()}});
  EXPECT_EQ(run.output, Copied);
  struct stat info {};
  ASSERT_EQ(stat((scratch / "c/UTIL/L.EXE").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds and keeps the permissions with the
  // set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0751u);
  EXPECT_EQ(info.st_mtim.tv_sec, 946684800);
  // Nothing else is left beside it (no temporary file).
  EXPECT_EQ(steps::Listing(scratch / "c/UTIL"), std::vector<std::string>{"L.EXE"});
}

// The old bytes must survive a read error, so the destination may not be emptied or replaced
// before the source has been read.
TEST(CommandCom, AFailedCopyLeavesTheOldDestinationWhole) {
  ScratchFolder scratch;
  WriteBytes(scratch / "c/UTIL/L.EXE", "the old program");
  // A source that opens but fails when read: /proc/self/mem, whose first page is not mapped.
  steps::ChildResult run = steps::RunChild(CommandCom, {"/C COPY /proc/self/mem C:\\UTIL\\L.EXE"}, scratch.Path(),
                                           {{"JOTTA_DRIVE_C", (scratch / "c").string()}});
  // Unchanged contents and a listing of just L.EXE together rule out both a half-written
  // destination and a leftover temporary file.
  EXPECT_EQ(ReadBytes(scratch / "c/UTIL/L.EXE"), "the old program");
  EXPECT_EQ(steps::Listing(scratch / "c/UTIL"), std::vector<std::string>{"L.EXE"});
  // Only the count is looked for, since the wording of the message before it is not fixed here;
  // the full output is shown on failure.
  EXPECT_NE(run.output.find("0 File(s) copied"), std::string::npos) << run.output;
}

struct DeviceCase {
  // Appended to the command line as it stands, so each spelling, with or without a colon or a
  // folder, is what the program parses.
  std::string destination;
  // Empty for NUL, where nothing may reach the printer file.
  std::string printed;  // what the printer file holds afterwards
};

TEST(CommandCom, CopiesToTheDevices) {
  // The source bytes hold \r\n and end in \x1A, the DOS end-of-file mark: a copy that converted
  // line ends or stopped at the mark would not match.
  const DeviceCase cases[] = {{"PRN", "raw\r\nbytes\x1A"}, {"c:\\prn:", "raw\r\nbytes\x1A"}, {"NUL", ""}, {"nul:", ""}};
  for (const DeviceCase& c : cases) {
    // A new folder for each destination; otherwise the printer file left by a PRN row would still
    // be there for the NUL rows, which expect it empty.
    ScratchFolder scratch;
    WriteBytes(scratch / "dist/A.TXT", "raw\r\nbytes\x1A");
    steps::fs::create_directories(scratch / "c");
    steps::ChildResult run = steps::RunChild(CommandCom, {"/C COPY A.TXT " + c.destination}, scratch / "dist",
                                             {{"JOTTA_DRIVE_C", (scratch / "c").string()},
                                              {"JOTTA_PRN", (scratch / "printer.txt").string()}});
    EXPECT_EQ(run.output, Copied) << c.destination;
    EXPECT_EQ(ReadBytes(scratch / "printer.txt"), c.printed) << c.destination;
    // A device name must not turn into a file: neither the current directory nor drive C may gain
    // an entry called PRN or NUL.
    EXPECT_EQ(steps::Listing(scratch / "dist"), std::vector<std::string>{"A.TXT"}) << c.destination;
    EXPECT_EQ(steps::Listing(scratch / "c"), std::vector<std::string>{}) << c.destination;
  }
}

// Lines a shell would have run: each would make the file PWNED if anything handed it on.
TEST(CommandCom, NoLineEverReachesAShell) {
  // The forms with a blank split into further words, so "C:\X;touch PWNED" makes three names with
  // A.TXT, one more than COPY takes. The ${IFS} forms hold no blank and stay one destination word,
  // which gets them past that count and on to the handling of the name itself.
  const std::string hostile[] = {
      "C:\\X;touch PWNED",       "C:\\X&touch PWNED",        "C:\\X && touch PWNED", "C:\\X|touch PWNED",
      "\"C:\\X\";touch PWNED;\"", "C:\\$(touch PWNED)",       "C:\\`touch PWNED`",    "C:\\X'; touch PWNED; '",
      "C:\\X >OUT ; touch PWNED", "C:\\X\ntouch PWNED",   "$(touch${IFS}PWNED)",  "C:\\X%1;touch PWNED",
      "C:\\X;touch${IFS}PWNED", "C:\\X&&touch${IFS}PWNED", "X|touch${IFS}PWNED",
  };
  for (const std::string& destination : hostile) {
    ScratchFolder scratch;
    WriteBytes(scratch / "dist/A.TXT", "a");
    steps::fs::create_directories(scratch / "c");
    // A line may copy or be refused, so the entries left behind are what counts here, not the
    // output.
    steps::RunChild(CommandCom, {"/C COPY A.TXT " + destination + " >nul:"}, scratch / "dist",
                    {{"JOTTA_DRIVE_C", (scratch / "c").string()}});
    // The listing is recursive and covers both the child's current directory and drive C. It
    // matches any name containing PWNED, so a copy written under such a name fails too.
    for (const std::string& name : steps::Listing(scratch.Path())) {
      EXPECT_EQ(name.find("PWNED"), std::string::npos) << destination << " left " << name;
    }
  }
}

}  // namespace
