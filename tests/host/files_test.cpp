// SPDX-License-Identifier: MIT
// Text files with DOS's result model: line ends, numbers, the end-of-file mark, stamps, the
// pending code, devices, files made aside, and appending from two processes at once; files
// read by position.
#include "host/dos/failure_reason.h"
#include "host/dos/file_locks.h"
#include "host/dos/file_replacing.h"
#include "host/dos/files.h"
#include "host/dos/positioned_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/moment.h"
#include "tests/support/scratch.h"
#include "tests/support/user.h"
#include "tests/support/console_feed.h"

namespace fs = std::filesystem;

namespace {

void SetMtime(const fs::path& path, std::time_t moment) {
  const timespec times[2] = {{moment, 0}, {moment, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::time_t Mtime(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mtime;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("JOTTA_DRIVE_C", c_.Path().c_str(), 1);
    (void)IoResult();
    PinClock(Moment(1990, 7, 30, 9, 5));
  }
  void TearDown() override {
    if (file_.Mode() != FileMode::Closed) CloseFile(file_);
    (void)IoResult();
    UnpinClock();
  }

  // Opens the named file of drive C with `open` and expects the code `code`.
  void Open(void (*open)(TextFile&), const char* name, int code = 0) {
    AssignFile(file_, std::string("C:\\") + name);
    open(file_);
    EXPECT_EQ(IoResult(), code) << name;
  }

  ScratchFolder c_;
  TextFile file_;
};

TEST_F(FilesTest, LinesEndWithCarriageReturnAndLineFeed) {
  Open(CreateFile, "OUT.TXT");
  FileWriteLine(file_, "first");
  FileWrite(file_, "second ");
  FileWrite(file_, "");
  FileWriteLine(file_, "part");
  FileWriteLine(file_);
  CloseFile(file_);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadBytes(c_ / "OUT.TXT"), "first\r\nsecond part\r\n\r\n");
}

TEST_F(FilesTest, NumbersAreRightAlignedAndNeverCut) {
  const struct {
    long value;
    int width;
    const char* text;
  } cases[] = {{5, 3, "  5"}, {1234, 2, "1234"}, {-7, 3, " -7"}, {0, 0, "0"}, {42, 2, "42"}, {9, -1, "9"}};
  for (const auto& test : cases) {
    Open(CreateFile, "NUM.TXT");
    FileWriteNumber(file_, test.value, test.width);
    CloseFile(file_);
    EXPECT_EQ(ReadBytes(c_ / "NUM.TXT"), test.text) << test.value << " in " << test.width;
  }
}

TEST_F(FilesTest, CreateEmptiesButCreateNewNeverDoes) {
  WriteBytes(c_ / "OLD.TXT", "kept\r\n");
  Open(CreateNewFile, "OLD.TXT", 5);
  EXPECT_EQ(ReadBytes(c_ / "OLD.TXT"), "kept\r\n");
  Open(CreateFile, "OLD.TXT");
  CloseFile(file_);
  EXPECT_EQ(ReadBytes(c_ / "OLD.TXT"), "");
  Open(CreateNewFile, "NEW.TXT");
  EXPECT_TRUE(fs::exists(c_ / "NEW.TXT"));
}

TEST_F(FilesTest, OpeningFailuresGiveDosCodes) {
  fs::create_directory(c_ / "DIR");
  WriteBytes(c_ / "PLAIN", "");
  Open(OpenForAppending, "MISSING.LOG", 2);
  Open(OpenForReading, "MISSING.LOG", 2);
  Open(OpenForAppending, "DIR", 5);   // a folder in the file's place
  Open(OpenForReading, "DIR", 5);
  Open(CreateFile, "DIR", 5);
  Open(CreateNewFile, "DIR", 5);
  Open(CreateFile, "NOSUCH\\X.TXT", 3);
  Open(CreateFile, "PLAIN\\X.TXT", 3);  // a path through a regular file
  Open(CreateFile, "BAD+NAME", 2);
  // A FIFO nobody writes or reads, and an endless device: never waited on.
  ASSERT_EQ(mkfifo((c_ / "FIFO").c_str(), 0644), 0);
  Open(OpenForReading, "FIFO", 5);
  Open(OpenForAppending, "FIFO", 5);
  Open(CreateFile, "FIFO", 5);
  AssignFile(file_, "/dev/zero");
  OpenForReading(file_);
  EXPECT_EQ(IoResult(), 5);
  // No write permission bit for anyone: read-only, for root too; what it holds stays.
  WriteBytes(c_ / "RO.TXT", "kept\r\n");
  fs::permissions(c_ / "RO.TXT", fs::perms(0444));
  Open(OpenForAppending, "RO.TXT", 5);
  Open(CreateFile, "RO.TXT", 5);
  Open(CreateNewFile, "RO.TXT", 5);
  EXPECT_EQ(ReadBytes(c_ / "RO.TXT"), "kept\r\n");
  Open(OpenForReading, "RO.TXT");
  AssignFile(file_, "Q:\\X.TXT");
  OpenForAppending(file_);
  EXPECT_EQ(IoResult(), 3);
  EXPECT_EQ(file_.Mode(), FileMode::Closed);
}

// The host's errno goes with the code it left, for a message in the host's words; a code of
// DOS's own making (a read-only file, a missing folder of a DOS path) has none. The message's
// path and reason are those of the host as it stands.
TEST_F(FilesTest, AFailedOpenKeepsTheHostsReason) {
  fs::create_directory(c_ / "DIR");
  WriteBytes(c_ / "RO.TXT", "kept\r\n");
  fs::permissions(c_ / "RO.TXT", fs::perms(0444));
  const struct {
    const char* name;
    IoFailure failure;
    const char* path;  // below drive C's folder
    const char* reason;
    const char* missingFolder;  // below drive C's folder; "" for none
    bool readOnly;
  } cases[] = {
      {"MISSING.LOG", {2, ENOENT}, "/MISSING.LOG", "No such file or directory", "", false},
      {"DIR", {5, EISDIR}, "/DIR", "Is a directory", "", false},
      // Root may open it, and is refused by the code's own look at its bits; anyone else is
      // refused by the host first, with its own reason.
      {"RO.TXT", {5, RunByRoot() ? 0 : EACCES}, "/RO.TXT", "Permission denied", "", true},
      {"NOSUCH\\DEEPER\\X.LOG", {3, 0}, "/NOSUCH/DEEPER/X.LOG", "No such file or directory", "/NOSUCH/DEEPER", false},
      {"RO.TXT\\X.LOG", {3, 0}, "/RO.TXT/X.LOG", "Not a directory", "", false},
  };
  for (const auto& c : cases) {
    AssignFile(file_, std::string("C:\\") + c.name);
    OpenForAppending(file_);
    const IoFailure failure = IoResultAndCause();
    EXPECT_EQ(failure.code, c.failure.code) << c.name;
    EXPECT_EQ(failure.hostErr, c.failure.hostErr) << c.name;
    const FailureReason why = DescribeFileFailure(file_.Name(), failure);
    EXPECT_EQ(why.path, c_.Path().string() + c.path) << c.name;
    EXPECT_EQ(why.reason, c.reason) << c.name;
    EXPECT_EQ(why.missingFolder, *c.missingFolder == '\0' ? "" : c_.Path().string() + c.missingFolder) << c.name;
    EXPECT_EQ(why.readOnly, c.readOnly) << c.name;
  }
  // A later failure without an errno of its own does not take an earlier one's.
  AssignFile(file_, "C:\\MISSING.LOG");
  OpenForAppending(file_);
  (void)IoResult();
  SetIoError(DosCode::FileNotFound);
  EXPECT_EQ(IoResultAndCause().hostErr, 0);
  const FailureReason drive = DescribeFileFailure("Q:\\X.LOG", {3, 0});
  EXPECT_EQ(drive.path, "Q:\\X.LOG");
  EXPECT_EQ(drive.unmappedDrive, 'Q');
}

// Appending cuts at the first Ctrl-Z among the last 128 bytes only.
TEST_F(FilesTest, AppendingCutsAtAnEndMarkNearTheEnd) {
  const std::string filler(200, 'a');
  const struct {
    std::string before;
    std::string after;  // once "x" is appended as a line
  } cases[] = {
      {"", "x\r\n"},
      {"abc\x1A", "abcx\r\n"},
      {"\x1A", "x\r\n"},
      {"abc\x1A" "def\x1A" "ghi", "abcx\r\n"},
      {"line\r\n", "line\r\nx\r\n"},
      // The mark is the 128th byte from the end: cut.
      {filler + "\x1A" + std::string(127, 'b'), filler + "x\r\n"},
      // The mark is the 129th byte from the end: left alone.
      {filler + "\x1A" + std::string(128, 'b'), filler + "\x1A" + std::string(128, 'b') + "x\r\n"},
  };
  for (const auto& test : cases) {
    WriteBytes(c_ / "EDITED.TXT", test.before);
    Open(OpenForAppending, "EDITED.TXT");
    FileWriteLine(file_, "x");
    CloseFile(file_);
    EXPECT_EQ(ReadBytes(c_ / "EDITED.TXT"), test.after) << test.before.size() << " bytes before";
  }
}

TEST_F(FilesTest, TheCutKeepsTheDateOfTheLastRealWrite) {
  WriteBytes(c_ / "OLD.LOG", "line\r\n\x1A");
  const std::time_t twoDaysBefore = Moment(1990, 7, 28, 17, 0);
  SetMtime(c_ / "OLD.LOG", twoDaysBefore);
  Open(OpenForAppending, "OLD.LOG");
  EXPECT_EQ(ReadBytes(c_ / "OLD.LOG"), "line\r\n");
  const FileDateTime stamp = FileStamp(file_);
  EXPECT_EQ(stamp.date.day, 28);
  EXPECT_EQ(stamp.time.hour, 17);
  CloseFile(file_);
  EXPECT_EQ(Mtime(c_ / "OLD.LOG"), twoDaysBefore);
}

TEST_F(FilesTest, AWrittenFileIsStampedFromTheDosClock) {
  Open(CreateFile, "NEW.TXT");
  FileWriteLine(file_, "x");
  // Until it is closed the file's stamp is the moment of its last write.
  EXPECT_EQ(FileStamp(file_).date.day, 30);
  CloseFile(file_);
  EXPECT_EQ(Mtime(c_ / "NEW.TXT"), Moment(1990, 7, 30, 9, 5));

  // A file only read or opened keeps its stamp; stamps are to even seconds.
  SetMtime(c_ / "NEW.TXT", Moment(1989, 1, 2, 3, 4, 5));
  Open(OpenForAppending, "NEW.TXT");
  const FileDateTime stamp = FileStamp(file_);
  EXPECT_EQ(stamp.date.year, 1989);
  EXPECT_EQ(stamp.date.month, 1);
  EXPECT_EQ(stamp.date.day, 2);
  EXPECT_EQ(stamp.time.hour, 3);
  EXPECT_EQ(stamp.time.minute, 4);
  EXPECT_EQ(stamp.time.second, 4);
  CloseFile(file_);
  EXPECT_EQ(Mtime(c_ / "NEW.TXT"), Moment(1989, 1, 2, 3, 4, 5));
}

TEST_F(FilesTest, APendingCodeStopsReadsAndWritesUntilRead) {
  Open(CreateFile, "OUT.TXT");
  SetIoError(101);
  SetIoError(2);  // the first code is kept
  EXPECT_TRUE(IoPending());
  FileWriteLine(file_, "lost");
  FileWrite(file_, "lost");
  FileWriteNumber(file_, 1, 1);
  EXPECT_EQ(IoResult(), 101);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_FALSE(IoPending());
  FileWriteLine(file_, "kept");
  CloseFile(file_);
  EXPECT_EQ(ReadBytes(c_ / "OUT.TXT"), "kept\r\n");

  WriteBytes(c_ / "IN.TXT", "one\r\n");
  Open(OpenForReading, "IN.TXT");
  SetIoError(100);
  Text80 line("unchanged");
  FileReadLine(file_, line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(FileAtEnd(file_));
  EXPECT_EQ(IoResult(), 100);
  FileReadLine(file_, line);
  EXPECT_EQ(line, "one");
}

// Opening is no read or write: a code pending from before neither stops an open nor undoes
// it, and stays the code that IoResult gives.
TEST_F(FilesTest, APendingCodeLeavesOpensAlone) {
  const struct {
    void (*open)(TextFile&);
    std::string before;
    std::string after;  // once the code is read and "added" is written
  } cases[] = {
      {OpenForAppending, "old\r\n", "old\r\nadded\r\n"},
      {OpenForAppending, "old\r\n\x1A", "old\r\nadded\r\n"},  // the end mark is still cut
      {CreateFile, "old\r\n", "added\r\n"},
  };
  for (const auto& test : cases) {
    WriteBytes(c_ / "LOG.TXT", test.before);
    AssignFile(file_, "C:\\LOG.TXT");
    SetIoError(101);
    test.open(file_);
    EXPECT_EQ(file_.Mode(), FileMode::Output);
    EXPECT_EQ(IoResult(), 101);
    FileWriteLine(file_, "added");
    CloseFile(file_);
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(ReadBytes(c_ / "LOG.TXT"), test.after);
  }
}

TEST_F(FilesTest, WrongModesGiveTheirCodes) {
  Open(CreateFile, "OUT.TXT");
  Text40 line;
  FileReadLine(file_, line);
  EXPECT_EQ(IoResult(), 104);
  CloseFile(file_);
  FileWriteLine(file_, "x");
  EXPECT_EQ(IoResult(), 103);
  CloseFile(file_);
  EXPECT_EQ(IoResult(), 103);
  Open(OpenForReading, "OUT.TXT");
  FileWriteLine(file_, "x");
  EXPECT_EQ(IoResult(), 105);
}

TEST_F(FilesTest, AFullDiskFailsTheWriteWith101) {
  AssignFile(file_, "/dev/full");
  OpenForAppending(file_);
  ASSERT_EQ(IoResult(), 0);
  FileWriteLine(file_, "no room");
  EXPECT_EQ(IoResult(), 101);
}

TEST_F(FilesTest, ReadsLinesUpToTheEndOrAnEndMark) {
  WriteBytes(c_ / "IN.TXT", "short\r\nunix\nmac\rthis line is longer than ten\r\n\r\nlast\x1A" "after the mark");
  Open(OpenForReading, "IN.TXT");
  std::vector<std::string> lines;
  while (!FileAtEnd(file_)) {
    BoundedText<10> line;
    FileReadLine(file_, line);
    lines.emplace_back(line.View());
  }
  EXPECT_EQ(IoResult(), 0);
  const std::vector<std::string> expected = {"short", "unix", "mac", "this line ", "", "last"};
  EXPECT_EQ(lines, expected);
}

TEST_F(FilesTest, TheNullDeviceSwallowsEverything) {
  Open(CreateFile, "NUL");
  FileWriteLine(file_, "gone");
  EXPECT_EQ(IoResult(), 0);
  CloseFile(file_);
  Open(OpenForReading, "NUL:");
  EXPECT_TRUE(FileAtEnd(file_));
  EXPECT_TRUE(fs::is_empty(c_.Path()));
}

// CON is the console: lines written go to the screen at the cursor, lines read are typed.
// AUX and COM1 to COM4 are a serial port that is never ready.
TEST_F(FilesTest, TheConsoleAndTheSerialPortAreDevices) {
  ResetConsole();
  std::string shown;
  CaptureConsoleOutput(&shown);
  Open(CreateFile, "CON.TXT");
  FileWrite(file_, "on the ");
  FileWriteLine(file_, "screen");
  EXPECT_EQ(IoResult(), 0);
  CloseFile(file_);
  FeedKeys("typed\r");
  Open(OpenForReading, "con:");
  Text40 line;
  FileReadLine(file_, line);
  EXPECT_EQ(line, "typed");
  EXPECT_TRUE(FileAtEnd(file_));
  CloseFile(file_);
  CaptureConsoleOutput(nullptr);
  EXPECT_EQ(shown, "on the screen\ntyped\n");

  fs::create_directory(c_ / "SUB");
  for (const char* name : {"AUX", "com1", "COM4.DAT", "SUB\\com2:"}) {
    Open(OpenForAppending, name);
    FileWriteLine(file_, "never sent");
    EXPECT_EQ(IoResult(), 152) << name;
    Open(OpenForReading, name);
    EXPECT_TRUE(FileAtEnd(file_));
    EXPECT_EQ(IoResult(), 152) << name;
  }
  EXPECT_TRUE(fs::is_empty(c_ / "SUB"));
  EXPECT_EQ(std::distance(fs::directory_iterator(c_.Path()), fs::directory_iterator{}), 1);
}

// A file made aside appears whole when it is placed, or not at all.
TEST_F(FilesTest, AFileMadeAsideAppearsWholeOrNotAtAll) {
  Open(CreateFileAside, "NEW.LOG");
  FileWriteLine(file_, "first");
  FileWriteLine(file_, "second");
  EXPECT_TRUE(fs::is_empty(c_.Path()));
  PlaceFile(file_);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadBytes(c_ / "NEW.LOG"), "first\r\nsecond\r\n");
  FileWriteLine(file_, "appended");
  CloseFile(file_);
  EXPECT_EQ(ReadBytes(c_ / "NEW.LOG"), "first\r\nsecond\r\nappended\r\n");

  // Made meanwhile by another program (in any case): 5, and that file stays as it is.
  WriteBytes(c_ / "other.log", "the other's\r\n");
  Open(CreateFileAside, "OTHER.LOG");
  FileWriteLine(file_, "mine");
  PlaceFile(file_);
  EXPECT_EQ(IoResult(), 5);
  EXPECT_EQ(file_.Mode(), FileMode::Closed);
  EXPECT_EQ(ReadBytes(c_ / "other.log"), "the other's\r\n");

  // A failed write, or a close before it is placed: nothing appears.
  Open(CreateFileAside, "FAILED.LOG");
  SetIoError(101);
  PlaceFile(file_);
  EXPECT_EQ(IoResult(), 101);
  Open(CreateFileAside, "CLOSED.LOG");
  FileWriteLine(file_, "dropped");
  CloseFile(file_);
  EXPECT_EQ(IoResult(), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(c_.Path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NEW.LOG", "other.log"}));
}

// A file replaced whole keeps every name it had: one with a second name (a hard link) is
// rewritten in place, one reached through a symbolic link is replaced behind the link, one
// with a single name is made aside and renamed over it.
TEST_F(FilesTest, AReplacedFileKeepsEveryNameItHad) {
  const struct {
    const char* title;
    void (*open)(TextFile&);
    const char* other;  // a second name: a hard link, a symbolic link, or none
    bool symbolic;
    const char* after;
    bool inPlace;  // the file is still the one it was (same inode)
  } cases[] = {
      {"created, one name", CreateReplacing, nullptr, false, "new\r\n", false},
      {"created, a hard link", CreateReplacing, "SECOND.BAT", false, "new\r\n", true},
      {"created, through a symbolic link", CreateReplacing, "LINK.BAT", true, "new\r\n", false},
      {"appended, one name", OpenForAppendingReplacing, nullptr, false, "old\r\nnew\r\n", false},
      {"appended, a hard link", OpenForAppendingReplacing, "SECOND.BAT", false, "old\r\nnew\r\n", true},
      {"appended, through a symbolic link", OpenForAppendingReplacing, "LINK.BAT", true, "old\r\nnew\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    for (const char* name : {"AUTOEXEC.BAT", "SECOND.BAT", "LINK.BAT"}) fs::remove(c_ / name);
    WriteBytes(c_ / "AUTOEXEC.BAT", "old\r\n");
    std::string opened = "AUTOEXEC.BAT";
    if (c.other != nullptr && c.symbolic) {
      fs::create_symlink("AUTOEXEC.BAT", c_ / c.other);
      opened = c.other;
    } else if (c.other != nullptr) {
      fs::create_hard_link(c_ / "AUTOEXEC.BAT", c_ / c.other);
    }
    struct stat before {};
    stat((c_ / "AUTOEXEC.BAT").c_str(), &before);
    Open(c.open, opened.c_str());
    FileWriteLine(file_, "new");
    CloseFile(file_);
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(ReadBytes(c_ / "AUTOEXEC.BAT"), c.after);
    if (c.other != nullptr) {
      EXPECT_EQ(ReadBytes(c_ / c.other), c.after);
      EXPECT_EQ(fs::is_symlink(c_ / c.other), c.symbolic);
    }
    struct stat after {};
    stat((c_ / "AUTOEXEC.BAT").c_str(), &after);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
  }
}

TEST_F(FilesTest, ThePrinterGetsEachLine) {
  setenv("JOTTA_PRN", (c_ / "printed").c_str(), 1);
  Open(CreateFile, "PRN");
  FileWriteLine(file_, "page one");
  FileWrite(file_, "more");
  FileWriteLine(file_);
  EXPECT_EQ(IoResult(), 0);
  CloseFile(file_);
  unsetenv("JOTTA_PRN");
  EXPECT_EQ(ReadBytes(c_ / "printed"), "page one\r\nmore\r\n");
}

// A device's stamp is the present moment, never the date of the host file behind the
// printer: a log switched to PRN would otherwise print a date header after every old print.
TEST_F(FilesTest, ADeviceIsStampedWithThePresentMoment) {
  setenv("JOTTA_PRN", (c_ / "printed").c_str(), 1);
  WriteBytes(c_ / "printed", "printed long ago\r\n");
  SetMtime(c_ / "printed", Moment(1989, 1, 2, 3, 4));
  const struct {
    void (*open)(TextFile&);
    const char* name;
  } cases[] = {{CreateFile, "PRN"}, {OpenForAppending, "PRN"}, {OpenForAppending, "NUL"}, {CreateFile, "NUL"}};
  for (const auto& test : cases) {
    Open(test.open, test.name);
    const FileDateTime stamp = FileStamp(file_);
    EXPECT_EQ(IoResult(), 0) << test.name;
    EXPECT_EQ(stamp.date.year, 1990) << test.name;
    EXPECT_EQ(stamp.date.month, 7) << test.name;
    EXPECT_EQ(stamp.date.day, 30) << test.name;
    EXPECT_EQ(stamp.time.hour, 9) << test.name;
    CloseFile(file_);
  }
  unsetenv("JOTTA_PRN");
}

// A name too long for a file name fails every open with 3, rather than name the file its
// first 79 characters would name.
TEST_F(FilesTest, ANameThatWouldBeCutFailsWith3) {
  const std::string folder = "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\";
  fs::create_directories(c_ / "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH");
  // 79 characters whose extension is cut to FILE.TXT's.
  const std::string fits = folder + "FILE.TXT" + std::string(5, 'X');
  ASSERT_EQ(fits.size(), 79u);
  for (const std::string& name : {fits + "X", fits + std::string(120, 'X')}) {
    for (void (*open)(TextFile&) : {CreateFile, CreateNewFile, OpenForAppending, OpenForReading}) {
      AssignFile(file_, name);
      open(file_);
      EXPECT_EQ(IoResult(), 3) << name.size();
      EXPECT_EQ(file_.Mode(), FileMode::Closed);
    }
  }
  EXPECT_FALSE(fs::exists(c_ / "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/FILE.TXT"));
  AssignFile(file_, fits);
  CreateFile(file_);
  EXPECT_EQ(IoResult(), 0);
}

// Two processes append to one file at once: every line arrives whole, none is lost.
TEST_F(FilesTest, TwoWritersAppendingAtOnceMixNoLines) {
  constexpr int kLines = 3000;
  WriteBytes(c_ / "SHARED.LOG", "");
  pid_t children[2];
  for (int writer = 0; writer < 2; ++writer) {
    children[writer] = fork();
    if (children[writer] == 0) {
      TextFile shared;
      AssignFile(shared, "C:\\SHARED.LOG");
      OpenForAppending(shared);
      for (int i = 0; i < kLines; ++i) {
        const std::string line = "writer " + std::to_string(writer) + " line " + std::to_string(i) + " end";
        FileWriteLine(shared, line);
      }
      CloseFile(shared);
      _exit(IoResult());
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string all = ReadBytes(c_ / "SHARED.LOG");
  const std::regex whole("writer [01] line [0-9]+ end");
  std::set<std::string> seen;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = all.substr(start, end - start);
    EXPECT_TRUE(std::regex_match(line, whole)) << line;
    EXPECT_TRUE(seen.insert(line).second) << line;
    start = end + 2;
  }
  EXPECT_EQ(seen.size(), 2u * kLines);
}

TEST_F(FilesTest, APositionedFileReadsAnyPlaceAndSeesItGrow) {
  WriteBytes(c_ / "BIG.LOG", "0123456789");
  PositionedFile file;
  OpenPositioned(file, "c:\\big.log");
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(PositionedSize(file), 10);
  char bytes[16] = {};
  EXPECT_EQ(ReadPositioned(file, 3, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "3456");
  EXPECT_EQ(ReadPositioned(file, 8, bytes, 16), 2);  // fewer at the end
  EXPECT_EQ(std::string(bytes, 2), "89");
  EXPECT_EQ(ReadPositioned(file, 10, bytes, 16), 0);
  EXPECT_EQ(ReadPositioned(file, 1000, bytes, 16), 0);
  {
    std::ofstream more(c_ / "BIG.LOG", std::ios::binary | std::ios::app);
    more << "ab";
  }
  EXPECT_EQ(PositionedSize(file), 12);
  EXPECT_EQ(ReadPositioned(file, 10, bytes, 16), 2);
  EXPECT_EQ(std::string(bytes, 2), "ab");
  EXPECT_EQ(IoResult(), 0);
  ClosePositioned(file);
  EXPECT_EQ(file.fd, -1);
  EXPECT_EQ(ReadPositioned(file, 0, bytes, 1), -1);
  EXPECT_EQ(IoResult(), 100);

  OpenPositioned(file, "NUL");  // the null device is an empty file
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(PositionedSize(file), 0);
  EXPECT_EQ(ReadPositioned(file, 0, bytes, 16), 0);
  ClosePositioned(file);
}

// Whatever is not a regular file is refused at once, never waited on.
TEST_F(FilesTest, APositionedOpenRefusesWhatIsNotAFile) {
  fs::create_directory(c_ / "DIR");
  ASSERT_EQ(mkfifo((c_ / "FIFO").c_str(), 0600), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (c_ / "SOCKET").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string name;
    int code;
    bool notAFile;
  } cases[] = {
      {"C:\\MISSING.LOG", 2, false}, {"C:\\NODIR\\X.LOG", 3, false}, {"C:\\DIR", 5, true},
      {"C:\\FIFO", 5, true},         {"C:\\SOCKET", 5, true},          {"/dev/zero", 5, true},
      {"PRN", 5, true},
  };
  for (const auto& c : cases) {
    PositionedFile file;
    bool notAFile = !c.notAFile;
    OpenPositioned(file, c.name, &notAFile);
    EXPECT_EQ(IoResult(), c.code) << c.name;
    EXPECT_EQ(notAFile, c.notAFile) << c.name;
    EXPECT_EQ(file.fd, -1) << c.name;
  }
  close(listener);
}

TEST(DosErrors, HostErrorsMapOntoDosCodes) {
  const struct {
    int err;
    int code;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EISDIR, 5}, {EEXIST, 5}, {ENOMEM, 8},
               {ENOSPC, 101}, {EFBIG, 101}, {EROFS, 150}, {ENXIO, 152}, {EIO, 162}};
  for (const auto& test : cases) EXPECT_EQ(DosErrorFromErrno(test.err), test.code) << test.err;
}

}  // namespace
