// SPDX-License-Identifier: MIT
// The log file in process, on a pinned clock: time texts, entry lines, the opening line and
// date headers, the end mark, a log that cannot be opened, and the command-line entry.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include "host/dos/clock.h"
#include "host/dos/environment.h"
#include "host/dos/files.h"
#include "logbook/command_line.h"
#include "logbook/log_file.h"
#include "logbook/log_format.h"
#include "logbook/logbook_state.h"
#include "tests/support/moment.h"
#include "tests/support/scratch.h"
#include "tests/support/console_feed.h"

namespace fs = std::filesystem;

namespace {

void At(int year, int month, int day, int hour, int minute) { PinClock(Moment(year, month, day, hour, minute)); }

// Gives a file the stamp `moment`, as a last write then would.
void StampOn(const fs::path& file, std::time_t moment) {
  const timespec times[2] = {{moment, 0}, {moment, 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// The logbook ends the process with code 0 where it gives up: a test that ends that way by
// surprise must fail, not pass.
bool& InsideTest() {
  static bool inside = false;
  return inside;
}
void FailASurpriseEnd() {
  if (InsideTest()) _exit(99);
}

// Drive C is a scratch folder holding an empty LOG folder; LogDirPath is C:\LOG\.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("JOTTA_DRIVE_C", c_.Path().c_str(), 1);
    fs::create_directory(c_ / "LOG");
    Logbook() = LogbookState{};
    Logbook().logDirPath.Assign("C:\\LOG\\");
    Logbook().logName.Assign("MAIN.LOG");
    (void)IoResult();
    At(1990, 7, 30, 9, 5);
    static const bool registered = std::atexit(FailASurpriseEnd) == 0;
    EXPECT_TRUE(registered);
    InsideTest() = true;
  }
  void TearDown() override {
    InsideTest() = false;
    if (Logbook().logFile.Mode() != FileMode::Closed) CloseFile(Logbook().logFile);
    (void)IoResult();
    UnpinClock();
  }

  static void Open(const char* name) {
    Logbook().logName.Assign(name);
    OpenLog();
  }
  static void Entry(const char* text) {
    Logbook().entryText.Assign(text);
    WriteEntry();
  }
  static void Close() { CloseLog(); }
  std::string Log(const char* name = "MAIN.LOG") const { return ReadBytes(c_ / "LOG" / name); }

  ScratchFolder c_;
};

TEST_F(LogTest, TimeTextIsTwelveHourWithAmOrPm) {
  const struct {
    int hour, minute;
    const char* text;
  } cases[] = {{0, 5, "00:05 AM"},  {9, 5, "09:05 AM"},  {11, 59, "11:59 AM"}, {12, 0, "12:00 PM"},
               {13, 7, "01:07 PM"}, {21, 30, "09:30 PM"}, {23, 59, "11:59 PM"}, {0, 0, "00:00 AM"}};
  for (const auto& test : cases) {
    At(1990, 7, 30, test.hour, test.minute);
    EXPECT_EQ(TimeText(), test.text) << test.hour << ":" << test.minute;
  }
}

TEST_F(LogTest, EntryLinesCarryTheTwentyFourHourTime) {
  const struct {
    int hour, minute;
    const char* entry;
    const char* line;
  } cases[] = {
      {9, 5, "ok", " 9:05 ok"},
      {9, 5, "x", "x"},
      {9, 5, "", ""},
      {14, 30, "meeting moved to Friday", "14:30 meeting moved to Friday"},
      {0, 7, "still here", " 0:07 still here"},
      {10, 0, "on the hour", "10:00 on the hour"},
      {10, 9, "nine past", "10:09 nine past"},
      {10, 10, "ten past", "10:10 ten past"},
      {23, 59, "  leading blanks", "23:59   leading blanks"},
  };
  Open("MAIN.LOG");
  for (const auto& test : cases) {
    At(1990, 7, 30, test.hour, test.minute);
    Entry(test.entry);
  }
  Close();
  std::string expected = "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 09:05 AM=====\r\n";
  for (const auto& test : cases) expected += std::string(test.line) + "\r\n";
  EXPECT_EQ(Log(), expected);
}

TEST_F(LogTest, TheWorkedExampleAcrossTwoDays) {
  Open("MAIN.LOG");
  Entry("called the bank");
  Close();
  At(1990, 7, 30, 14, 30);
  Open("MAIN.LOG");
  Entry("meeting moved to Friday");
  Close();
  At(1990, 7, 31, 8, 15);
  Open("MAIN.LOG");
  Entry("sent the contract");
  Close();
  EXPECT_EQ(Log(),
            "Opening the new file MAIN.LOG . \r\n"
            "=====  7/30/1990 09:05 AM=====\r\n"
            " 9:05 called the bank\r\n"
            "14:30 meeting moved to Friday\r\n"
            "\r\n"
            "=====  7/31/1990 08:15 AM=====\r\n"
            " 8:15 sent the contract\r\n");
}

TEST_F(LogTest, DateHeaderWhenLastWrittenOnAnotherDay) {
  const struct {
    int year, month, day;  // the log's last write, at 17:00
    bool header;
  } cases[] = {{1990, 7, 30, false}, {1990, 7, 29, true}, {1989, 7, 30, true}, {1990, 6, 30, true}};
  for (const auto& test : cases) {
    WriteBytes(c_ / "LOG" / "MAIN.LOG", "old\r\n");
    StampOn(c_ / "LOG" / "MAIN.LOG", Moment(test.year, test.month, test.day, 17, 0));
    At(1990, 7, 30, 21, 30);
    Open("MAIN.LOG");
    Entry("new");
    Close();
    EXPECT_EQ(Log(), test.header ? "old\r\n\r\n=====  7/30/1990 09:30 PM=====\r\n21:30 new\r\n" : "old\r\n21:30 new\r\n")
        << test.year << "-" << test.month << "-" << test.day;
  }
}

// The day of the last entry is read from the log's last date header within its last
// bytes, and from its stamp where none stands there: an edit on a later day, or a restore
// that keeps old times, does not misdate the next entry.
TEST_F(LogTest, TheDayOfTheLastEntryIsTheLastHeadersWhereOneIsInReach) {
  const std::string yesterday = "=====  7/29/1990 05:00 PM=====\r\n17:00 old\r\n";
  const std::string today = "=====  7/30/1990 08:00 AM=====\r\n 8:00 old\r\n";
  const std::string header = "\r\n=====  7/30/1990 09:30 PM=====\r\n";
  const std::string far(8192, 'x');  // more than is read of the log's end
  const struct {
    const char* title;
    std::string text;
    int stampDay;  // of July 1990
    std::string after;
  } cases[] = {
      {"yesterday's header, edited today", yesterday, 30, yesterday + header + "21:30 new\r\n"},
      {"today's header, restored with an old stamp", today, 29, today + "21:30 new\r\n"},
      {"a header of today among older lines", yesterday + today + "typed\r\n", 28, yesterday + today + "typed\r\n21:30 new\r\n"},
      {"no header, stamped today", "old\r\n", 30, "old\r\n21:30 new\r\n"},
      {"no header, stamped yesterday", "old\r\n", 29, "old\r\n" + header + "21:30 new\r\n"},
      {"today's header out of reach", today + far + "\r\n", 29, today + far + "\r\n" + header + "21:30 new\r\n"},
      {"a header with text behind it on its line", "=====  7/30/1990 08:00 AM===== note\r\n", 29,
       "=====  7/30/1990 08:00 AM===== note\r\n" + header + "21:30 new\r\n"},
      {"today's header under lines with = signs", today + "a = b ==\r\n=====\r\n", 29, today + "a = b ==\r\n=====\r\n21:30 new\r\n"},
      {"today's header, its line without CR", "=====  7/30/1990 08:00 AM=====\n 8:00 old\r\n", 29,
       "=====  7/30/1990 08:00 AM=====\n 8:00 old\r\n21:30 new\r\n"},
      // The reach begins inside a long line whose end reads as today's header: not a header.
      {"a line's end like a header at the front of the reach",
       far + today.substr(0, 30) + "\r\n" + std::string(4096 - 34, 'y') + "\r\n", 29,
       far + today.substr(0, 30) + "\r\n" + std::string(4096 - 34, 'y') + "\r\n" + header + "21:30 new\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title);
    WriteBytes(c_ / "LOG" / "MAIN.LOG", test.text);
    StampOn(c_ / "LOG" / "MAIN.LOG", Moment(1990, 7, test.stampDay, 17, 0));
    At(1990, 7, 30, 21, 30);
    Open("MAIN.LOG");
    Entry("new");
    Close();
    EXPECT_EQ(Log(), test.after);
  }
}

// An entry after text that has no line end (an editor that drops it, another program's
// crash) starts on a line of its own; a lone carriage return gets its line feed.
TEST_F(LogTest, AnEntryAfterAnUnendedLineStartsOnItsOwnLine) {
  const std::string header = "\r\n=====  7/30/1990 09:05 AM=====\r\n";
  const struct {
    const char* title;
    std::string text;
    int stampDay;  // of July 1990
    const char* entry;
    std::string after;
  } cases[] = {
      {"typed by hand", "typed by hand, no line end", 30, "next entry", "typed by hand, no line end\r\n 9:05 next entry\r\n"},
      {"a lone carriage return", "cut\r", 30, "next entry", "cut\r\n 9:05 next entry\r\n"},
      {"a line feed alone ends it", "unix\n", 30, "next entry", "unix\n 9:05 next entry\r\n"},
      {"on another day", "typed", 29, "next entry", "typed\r\n" + header + " 9:05 next entry\r\n"},
      {"a short line", "typed", 30, "x", "typed\r\nx\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title);
    WriteBytes(c_ / "LOG" / "MAIN.LOG", test.text);
    StampOn(c_ / "LOG" / "MAIN.LOG", Moment(1990, 7, test.stampDay, 17, 0));
    Open("MAIN.LOG");
    Entry(test.entry);
    Close();
    EXPECT_EQ(Log(), test.after);
  }
}

// An existing empty log is an existing log: a header only when it was last written on
// another day. Only an empty log marked new by its maker's stamp (made by name, where no
// log can be made aside) gets the opening lines.
TEST_F(LogTest, AnEmptyLogIsNewOnlyWhenItsMakerMarkedIt) {
  const struct {
    const char* title;
    std::time_t stamp;
    std::string after;
  } cases[] = {
      {"made empty today", Moment(1990, 7, 30, 8, 0), " 9:05 zz yy\r\n"},
      {"made empty yesterday", Moment(1990, 7, 29, 8, 0), "\r\n=====  7/30/1990 09:05 AM=====\r\n 9:05 zz yy\r\n"},
      {"marked new by its maker", NewLogMark,
       "Opening the new file EMPTY . \r\n=====  7/30/1990 09:05 AM=====\r\n 9:05 zz yy\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title);
    WriteBytes(c_ / "LOG" / "EMPTY", "");
    StampOn(c_ / "LOG" / "EMPTY", test.stamp);
    Open("EMPTY");
    Entry("zz yy");
    Close();
    EXPECT_EQ(Log("EMPTY"), test.after);
  }
}

// A log that cannot be opened again mid-session is said as a line not recorded, and the
// session goes on: the next entry tries its name again.
TEST_F(LogTest, ALogLostMidSessionIsSaidAndTriedAgain) {
  const fs::path log = c_ / "LOG" / "MAIN.LOG";
  const struct {
    const char* title;
    void (*lose)(const fs::path& folder);
    void (*restore)(const fs::path& folder);
    std::string after;  // the log under its name at the end
  } cases[] = {
      {"its folder removed", [](const fs::path& folder) { fs::remove_all(folder); },
       [](const fs::path& folder) { fs::create_directory(folder); },
       "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 09:07 AM=====\r\n 9:07 three\r\n"},
      {"its folder renamed", [](const fs::path& folder) { fs::rename(folder, folder.string() + ".OLD"); },
       [](const fs::path& folder) { fs::rename(folder.string() + ".OLD", folder); },
       "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 09:05 AM=====\r\n 9:05 one\r\n 9:07 three\r\n"},
      {"its name now a folder",
       [](const fs::path& folder) {
         fs::rename(folder / "MAIN.LOG", folder / "MAIN.OLD");
         fs::create_directory(folder / "MAIN.LOG");
       },
       [](const fs::path& folder) {
         fs::remove(folder / "MAIN.LOG");
         fs::rename(folder / "MAIN.OLD", folder / "MAIN.LOG");
       },
       "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 09:05 AM=====\r\n 9:05 one\r\n 9:07 three\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title);
    fs::remove_all(c_ / "LOG");
    fs::create_directory(c_ / "LOG");
    std::string screen;
    CaptureConsoleOutput(&screen);
    At(1990, 7, 30, 9, 5);
    Open("MAIN.LOG");
    Entry("one");
    SettleLog();
    test.lose(c_ / "LOG");
    At(1990, 7, 30, 9, 6);
    Entry("two");
    EXPECT_TRUE(SayEntryNotRecorded());
    CaptureConsoleOutput(nullptr);
    EXPECT_NE(screen.find("ERROR Not able to write to the log file"), std::string::npos) << screen;
    test.restore(c_ / "LOG");
    At(1990, 7, 30, 9, 7);
    Entry("three");
    EXPECT_FALSE(SayEntryNotRecorded());
    Close();
    EXPECT_EQ(ReadBytes(log), test.after);
  }
}

TEST_F(LogTest, HeaderFieldsAreRightAligned) {
  At(1990, 12, 5, 0, 7);
  Open("MAIN.LOG");
  Close();
  EXPECT_EQ(Log(), "Opening the new file MAIN.LOG . \r\n===== 12/ 5/1990 00:07 AM=====\r\n");
}

TEST_F(LogTest, TheOpeningLineNamesTheSwitchedLog) {
  Open("work");
  Close();
  EXPECT_EQ(ReadBytes(c_ / "LOG" / "WORK"), "Opening the new file work . \r\n=====  7/30/1990 09:05 AM=====\r\n");
}

TEST_F(LogTest, ReopeningTheOpenLogAddsNoHeader) {
  Open("MAIN.LOG");
  Entry("one");
  At(1990, 7, 30, 9, 6);
  Open("MAIN.LOG");
  Entry("two");
  Close();
  EXPECT_EQ(Log(), "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 09:05 AM=====\r\n 9:05 one\r\n 9:06 two\r\n");
}

TEST_F(LogTest, AnEndMarkLeftByAnEditorIsOverwritten) {
  Open("MAIN.LOG");
  Close();
  const std::string before = Log();
  WriteBytes(c_ / "LOG" / "MAIN.LOG", before + "typed in an editor\r\n\x1A");
  StampOn(c_ / "LOG" / "MAIN.LOG", Moment(1990, 7, 30, 9, 0));
  Open("MAIN.LOG");
  Entry("after");
  Close();
  EXPECT_EQ(Log(), before + "typed in an editor\r\n 9:05 after\r\n");
}

TEST_F(LogTest, AnEarlierFailedWriteNeverRecreatesTheLog) {
  WriteBytes(c_ / "LOG" / "MAIN.LOG", "precious\r\n");
  SetIoError(101);
  Open("MAIN.LOG");
  Entry("appended");
  Close();
  EXPECT_EQ(Log().substr(0, 10), "precious\r\n");
  EXPECT_NE(Log().find(" 9:05 appended\r\n"), std::string::npos);
  EXPECT_EQ(Log().find("Opening"), std::string::npos);
}

// Another logbook made the log between this one's open and its create: it is appended to.
TEST_F(LogTest, CreatingALogThatAppearedMeanwhileAppendsToIt) {
  WriteBytes(c_ / "LOG" / "MAIN.LOG", "made by the other logbook\r\n");
  StampOn(c_ / "LOG" / "MAIN.LOG", Moment(1990, 7, 30, 9, 4));
  AssignFile(Logbook().logFile, "C:\\LOG\\MAIN.LOG");
  CreateLog();
  Entry("mine");
  Close();
  EXPECT_EQ(Log(), "made by the other logbook\r\n 9:05 mine\r\n");
}

// What happens to the log under its name between two entries of one session: the second
// entry goes to the log that then bears the name.
struct ReplacedCase {
  const char* title;
  void (*change)(const fs::path& log);
  std::string after;  // the log under its name after the second entry
};

TEST_F(LogTest, EachEntryGoesToTheLogUnderItsName) {
  const std::string made = "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 09:05 AM=====\r\n";
  const std::string madeAnew = "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 09:06 AM=====\r\n 9:06 two\r\n";
  const ReplacedCase cases[] = {
      {"renamed over by an editor's save",
       [](const fs::path& log) {
         WriteBytes(log.string() + ".new", ReadBytes(log) + "edited\r\n");
         StampOn(log.string() + ".new", Moment(1990, 7, 30, 9, 5));
         fs::rename(log.string() + ".new", log);
       },
       made + " 9:05 one\r\nedited\r\n 9:06 two\r\n"},
      {"rotated away", [](const fs::path& log) { fs::rename(log, log.string() + ".1"); }, madeAnew},
      {"deleted", [](const fs::path& log) { fs::remove(log); }, madeAnew},
      // Emptied, it is an existing log, last written on another day by its stamp.
      {"found emptied", [](const fs::path& log) { WriteBytes(log, ""); }, "\r\n=====  7/30/1990 09:06 AM=====\r\n 9:06 two\r\n"},
  };
  for (const ReplacedCase& test : cases) {
    SCOPED_TRACE(test.title);
    fs::remove(c_ / "LOG" / "MAIN.LOG");
    At(1990, 7, 30, 9, 5);
    Open("MAIN.LOG");
    Entry("one");
    SettleLog();
    test.change(c_ / "LOG" / "MAIN.LOG");
    At(1990, 7, 30, 9, 6);
    Entry("two");
    Close();
    EXPECT_EQ(Log(), test.after);
  }
}

// The date header is decided at every entry: the first entry after midnight gets the empty
// line and the new day's header, in the one write that carries it.
TEST_F(LogTest, ASessionPastMidnightHeadsTheNewDay) {
  At(1990, 7, 30, 23, 59);
  Open("MAIN.LOG");
  Entry("late");
  SettleLog();
  At(1990, 7, 31, 0, 1);
  Entry("early");
  Entry("later");
  Close();
  EXPECT_EQ(Log(),
            "Opening the new file MAIN.LOG . \r\n=====  7/30/1990 11:59 PM=====\r\n23:59 late\r\n"
            "\r\n=====  7/31/1990 00:01 AM=====\r\n 0:01 early\r\n 0:01 later\r\n");
}

// A log opened on another day and closed with no entry still gets that day's header.
TEST_F(LogTest, ALogOpenedForNoEntryGetsItsHeaderAtItsClose) {
  WriteBytes(c_ / "LOG" / "MAIN.LOG", "old\r\n");
  StampOn(c_ / "LOG" / "MAIN.LOG", Moment(1990, 7, 29, 17, 0));
  Open("MAIN.LOG");
  Close();
  EXPECT_EQ(Log(), "old\r\n\r\n=====  7/30/1990 09:05 AM=====\r\n");
}

struct UnopenableCase {
  const char* logDir;
  const char* logName;
};

// Case names for the test list, without the "\" and ";" that CTest's lists would eat.
std::string CaseName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (c == '\\') {
      name += '/';
    } else if (c == ';') {
      name += "semicolon ";
    } else {
      name += c;
    }
  }
  return name;
}

void PrintTo(const UnopenableCase& test, std::ostream* out) {
  *out << CaseName(test.logDir) << CaseName(test.logName);
}

class UnopenableLogDeathTest : public LogTest, public ::testing::WithParamInterface<UnopenableCase> {};

// The program ends with exit code 0 and nothing on the drive changes.
TEST_P(UnopenableLogDeathTest, EndsWithCodeZeroAndChangesNothing) {
  fs::create_directory(c_ / "LOG" / "MAIN.LOG");
  WriteBytes(c_ / "LOG" / "MAIN.LOG" / "inside.txt", "kept\r\n");
  Logbook().logDirPath.Assign(GetParam().logDir);
  EXPECT_EXIT(
      {
        InsideTest() = false;
        Open(GetParam().logName);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadBytes(c_ / "LOG" / "MAIN.LOG" / "inside.txt"), "kept\r\n");
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(c_.Path())) entries.push_back(entry.path().string());
  EXPECT_EQ(entries.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Logs, UnopenableLogDeathTest,
                         ::testing::Values(UnopenableCase{"C:\\LOG\\", "MAIN.LOG"},   // a folder in its place
                                           UnopenableCase{"C:\\NOSUCH\\", "MAIN.LOG"},  // a missing folder
                                           UnopenableCase{"C:\\LOG\\", ""},           // the folder itself
                                           UnopenableCase{"C:\\LOG\\", ":x"},         // an invalid name
                                           UnopenableCase{"Q:\\LOG\\", "MAIN.LOG"}));  // no such drive

struct CommandLineCase {
  std::vector<const char*> words;
  const char* log;      // the log in C:\LOG\ that gets the entry
  std::string content;  // its lines after the opening line and the header
};

void PrintTo(const CommandLineCase& test, std::ostream* out) {
  for (const char* word : test.words) *out << CaseName(std::string_view(word).substr(0, 12)) << ' ';
}

class CommandLineTest : public LogTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, RecordsTheEntryInTheRightLog) {
  const CommandLineCase& test = GetParam();
  std::vector<const char*> argv = {"JOTTA.EXE"};
  argv.insert(argv.end(), test.words.begin(), test.words.end());
  SetCommandLine(static_cast<int>(argv.size()), argv.data());
  Open("MAIN.LOG");
  TakeCommandLine();
  Close();
  const std::string header = "=====  7/30/1990 09:05 AM=====\r\n";
  const std::string switched = std::string(test.log) != "MAIN.LOG" ? test.words[0] + 1 : "MAIN.LOG";
  EXPECT_EQ(ReadBytes(c_ / "LOG" / test.log), "Opening the new file " + switched + " . \r\n" + header + test.content);
  if (std::string(test.log) != "MAIN.LOG") {
    EXPECT_EQ(Log(), "Opening the new file MAIN.LOG . \r\n" + header);
  }
}

const std::string kLongWords = std::string(50, 'a') + " " + std::string(50, 'b');

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    ::testing::Values(CommandLineCase{{"hello", "world"}, "MAIN.LOG", " 9:05 hello world\r\n"},
                      CommandLineCase{{"hello", "   big", "world"}, "MAIN.LOG", " 9:05 hello big world\r\n"},
                      CommandLineCase{{"hello"}, "MAIN.LOG", " 9:05 hello\r\n"},
                      CommandLineCase{{"x"}, "MAIN.LOG", "x\r\n"},
                      CommandLineCase{{"vers"}, "MAIN.LOG", " 9:05 vers\r\n"},
                      CommandLineCase{{"a:b", ":c"}, "MAIN.LOG", " 9:05 a:b :c\r\n"},
                      CommandLineCase{{kLongWords.c_str()}, "MAIN.LOG",
                                      " 9:05 " + std::string(50, 'a') + " " + std::string(29, 'b') + "\r\n"},
                      CommandLineCase{{":work"}, "WORK", ""},
                      CommandLineCase{{";work", "called", "Bob"}, "WORK", " 9:05 called Bob\r\n"},
                      CommandLineCase{{":work", "x"}, "WORK", "x\r\n"},
                      CommandLineCase{{":notes.txt", "two", "words"}, "NOTES.TXT", " 9:05 two words\r\n"}));

TEST_F(LogTest, ASwitchNameKeepsFortyCharacters) {
  // Appended rather than ":" + std::string(...), which GCC 12 falsely flags (-Wrestrict) in Release.
  const std::string word = std::string(":").append(45, 'n');
  const char* argv[] = {"JOTTA.EXE", word.c_str()};
  SetCommandLine(2, argv);
  Open("MAIN.LOG");
  TakeCommandLine();
  Close();
  EXPECT_EQ(Logbook().switchName, std::string(40, 'n'));
  EXPECT_EQ(Logbook().logName, std::string(40, 'n'));
  EXPECT_TRUE(fs::exists(c_ / "LOG" / "NNNNNNNN"));
}

}  // namespace
