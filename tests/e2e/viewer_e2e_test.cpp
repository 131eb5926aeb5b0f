// SPDX-License-Identifier: MIT
// VIEW.EXE as a person meets it, in tmux at 80x25 and at 80x24: the default log of LOGDIR
// shown from its end with the status row on the terminal's last row, every key, searches
// (one going round the end, one finding nothing, the match in reverse colours), the date
// header keys, a log that grows while it is shown, odd files shown or refused with one line,
// and the cleared screen and exit code 0 at the end. Under its host name, jotta-view: the
// keys of less (following a log a writer appends to, the filter, line numbers, long lines
// wrapped or chopped), pipes on either side, --help and --version, and errors on standard
// error with a non-zero exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/poll.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

std::string Entry(int number) {
  char line[40];
  std::snprintf(line, sizeof line, "%2d:%02d entry number %d", number % 24, number % 60, number);
  return line;
}

std::string Header(int day) {
  char line[40];
  std::snprintf(line, sizeof line, "===== 12/%2d/2026 09:05 AM=====", day);
  return line;
}

// The status row: the name, where the page stands, and at the right what the viewer says.
std::string Status(const std::string& name, const std::string& where, const std::string& right = "h help  q quit") {
  std::string status = " " + name + "  " + where;
  status.resize(80 - right.size() - 1, ' ');
  return status + right;
}

class ViewerInTmux : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    fs::create_directory(drive_ / "NOTES");
  }
  int Rows() const { return GetParam(); }
  // The last row the terminal shows holds the status; the rows above it the page.
  int StatusRow() const { return Rows(); }
  int PageRows() const { return Rows() - 1; }

  tmux::Options ViewOptions(std::vector<std::string> arguments) const {
    tmux::Options options;
    options.command = {JOTTA_VIEW_PROGRAM};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"LOGDIR", "C:\\NOTES\\"}, {"LANG", "C.UTF-8"}};
    options.rows = Rows();
    return options;
  }
  void WriteLog(const std::string& bytes) const { WriteBytes(drive_ / "NOTES" / "MAIN.LOG", bytes); }
  static std::string Entries(int first, int last) {
    std::string text;
    for (int number = first; number <= last; ++number) text += Entry(number) + "\r\n";
    return text;
  }
  // Waits for the status row, then expects the page to begin with entry `first`.
  void ExpectPage(tmux::Session& session, const std::string& where, int first, const std::string& right = "h help  q quit") {
    ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", where, right))) << where << "\n"
                                                                                               << session.Dump();
    EXPECT_EQ(session.Row(1), Entry(first)) << session.Dump();
    EXPECT_EQ(session.Row(PageRows()), Entry(first + PageRows() - 1)) << session.Dump();
  }
  // What the page says between two entries, e.g. "Lines 37-60 of 60 (end)".
  std::string Lines(int first, int count, bool atEnd = false) const {
    const std::string text =
        "Lines " + std::to_string(first) + "-" + std::to_string(first + PageRows() - 1) + " of " + std::to_string(count);
    return atEnd ? text + " (end)" : text;
  }
  static void ExpectClearedExit(tmux::Session& session) {
    EXPECT_EQ(session.WaitForExit(), 0);
    // Polled: tmux may tell of the end before it has shown the program's last bytes.
    EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      return std::all_of(rows.begin(), rows.end(), [](const std::string& row) { return row.empty(); });
    })) << "the screen is not cleared\n" << session.Dump();
  }

  ScratchFolder drive_;
};

struct Step {
  std::vector<std::string> keys;
  int firstLine;  // the entry on the first row; 0: the last page
  std::string right = "h help  q quit";  // what the status row says at its right
};

TEST_P(ViewerInTmux, OpensAtTheEndAndFollowsEveryKey) {
  WriteLog(Entries(1, 60));
  tmux::Session session(ViewOptions({}));
  ASSERT_TRUE(session.Started());
  const int last = 60 - PageRows() + 1;
  ExpectPage(session, Lines(last, 60, true), last);

  const Step steps[] = {
      {{"Home"}, 1},        {{"NPage"}, 1 + PageRows()}, {{"Space"}, 0},      {{"PPage"}, last - PageRows()},
      {{"Up", "Up"}, last - PageRows() - 2},              {{"Down"}, last - PageRows() - 1},
      {{"b"}, 1},           {{"j", "Enter"}, 3},         {{"k"}, 2},          {{"End"}, 0},
      {{"g"}, 1},           {{"G"}, 0},                  {{"3", "0", "g"}, 30}, {{"5", "0", "%"}, 31},
      {{"1", "G"}, 1},      {{"Tab"}, 1, "No such key (h: the keys)"},
      {{"x"}, 1, "x: no such key (h: the keys)"},         {{"F1"}, 1, "No such key (h: the keys)"},
      {{"q"}, -1},
  };
  // (No step shows what the one before it showed: its wait would hold before its keys.)
  for (const Step& step : steps) {
    session.SendKeys(step.keys);
    if (step.firstLine < 0) break;
    const int first = step.firstLine == 0 ? last : step.firstLine;
    ExpectPage(session, Lines(first, 60, first == last), first, step.right);
  }
  ExpectClearedExit(session);
}

TEST_P(ViewerInTmux, EscLeavesAsWell) {
  WriteLog(Entries(1, 5));
  tmux::Session session(ViewOptions({}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", "Lines 1-5 of 5 (end)"))) << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(1));
  EXPECT_EQ(session.Row(6), "");
  session.SendKeys({"Escape"});
  ExpectClearedExit(session);
}

TEST_P(ViewerInTmux, SearchesTheHeadersAndTheHelp) {
  std::string log = "Opening the new file MAIN.LOG . \r\n" + Header(21) + "\r\n" + Entries(1, 40) + "\r\n" + Header(22) +
                    "\r\n" + Entries(41, 80);
  WriteLog(log);
  // Lines: 1 the opening line, 2 the first header, 3 to 42 entries 1 to 40, 43 blank, 44
  // the second header, 45 to 84 entries 41 to 80.
  const int count = 84;
  tmux::Session session(ViewOptions({}));
  ASSERT_TRUE(session.Started());
  const int last = count - PageRows() + 1;
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(last, count, true)))) << session.Dump();

  const auto lineOf = [](int entry) { return entry <= 40 ? entry + 2 : entry + 4; };
  // A match on the page: the page stays; the match shows in the screen's reverse colours
  // (black on light grey), the rest of its row as it was.
  session.SendKeys({"/"});
  ASSERT_TRUE(session.WaitForRow(StatusRow(), "/")) << session.Dump();
  session.Type("NUMBER 7");
  ASSERT_TRUE(session.WaitForRow(StatusRow(), "/NUMBER 7")) << session.Dump();
  EXPECT_EQ(session.Cursor(), std::make_pair(10, StatusRow()));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(last, count, true)))) << session.Dump();
  const int row = lineOf(70) - last + 1;
  EXPECT_EQ(session.Row(row), Entry(70));
  std::string coloured = session.RowsWithColours();
  for (int skip = 1; skip < row; ++skip) coloured.erase(0, coloured.find('\n') + 1);
  const std::string matchRow = coloured.substr(0, coloured.find('\n'));
  const std::size_t match = matchRow.find("number 7");
  ASSERT_NE(match, std::string::npos) << matchRow;
  const std::string codes = matchRow.substr(0, match).substr(matchRow.rfind("entry ", match) + 6);
  EXPECT_NE(codes.find("30"), std::string::npos) << matchRow;
  EXPECT_NE(codes.find("47"), std::string::npos) << matchRow;
  // Backward (an empty text: the last one again) to entry 7, whose line comes to the top;
  // N goes the other way, forward to entry 70 again.
  session.SendKeys({"?", "Enter"});
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(lineOf(7), count)))) << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(7));
  session.SendKeys({"N"});
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(last, count, true)))) << session.Dump();
  // Round the end: entry 12 is the only one, before the page.
  session.SendKeys({"/"});
  session.Type("number 12");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(lineOf(12), count),
                                                     "Search wrapped to the top")))
      << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(12));

  // Nothing found: the page stays and says so.
  session.SendKeys({"?"});
  session.Type("no such entry");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(lineOf(12), count),
                                                     "Not found: no such entry")))
      << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(12));

  // The date headers, in their own colours, with [ and ].
  session.SendKeys({"]"});
  ASSERT_TRUE(session.WaitForRow(1, Header(22))) << session.Dump();
  EXPECT_NE(session.RowsWithColours().find("44m" + Header(22)), std::string::npos) << session.RowsWithColours();
  session.SendKeys({"["});
  ASSERT_TRUE(session.WaitForRow(1, Header(21))) << session.Dump();
  session.SendKeys({"["});
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(2, count), "No date header before this")))
      << session.Dump();

  // The keys, then back.
  session.SendKeys({"h"});
  ASSERT_TRUE(session.WaitForRow(1, "  Keys of VIEW.EXE")) << session.Dump();
  EXPECT_TRUE(session.WaitForText("  & Enter       every line again        [, ]            day before, after"));
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForRow(1, Header(21))) << session.Dump();
  session.SendKeys({"q"});
  ExpectClearedExit(session);
}

TEST_P(ViewerInTmux, AGrowingLogShowsItsNewLinesOnEnd) {
  WriteLog(Entries(1, 30));
  tmux::Session session(ViewOptions({}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(StatusRow(), Status("C:\\NOTES\\MAIN.LOG", Lines(31 - PageRows(), 30, true))))
      << session.Dump();
  {
    std::ofstream log(drive_ / "NOTES" / "MAIN.LOG", std::ios::binary | std::ios::app);
    log << Entries(31, 45);
  }
  session.SendKeys({"End"});
  ExpectPage(session, Lines(46 - PageRows(), 45, true), 46 - PageRows());
  {
    std::ofstream log(drive_ / "NOTES" / "MAIN.LOG", std::ios::binary | std::ios::app);
    log << Entries(46, 46);
  }
  session.SendKeys({"Down"});  // forward on the last page looks for new lines too
  ExpectPage(session, Lines(47 - PageRows(), 46, true), 47 - PageRows());
  session.SendKeys({"q"});
  ExpectClearedExit(session);
}

struct OddFile {
  std::string label;
  std::string bytes;
  std::vector<std::string> firstRows;  // the page's first rows as tmux shows them
  std::string where;                   // on the status row
};

std::vector<OddFile> OddFiles() {
  std::string binary;
  std::mt19937 random(11);
  while (binary.size() < 100000) {
    const char c = static_cast<char>(random() % 256);
    if (c != '\x1a') binary += c;
  }
  return {
      // One line however long, wrapped: its last rows at the end.
      {"no line end at all", std::string(5000, 'x'), std::vector<std::string>(22, std::string(80, 'x')), "Lines 1-1 of 1 (end)"},
      {"a very long line", "short\r\n" + std::string(300000, 'y') + "\r\nlast\r\n", {}, "(end)"},
      {"CR-only lines", "first\rsecond\r\rfourth\r", {"first", "second", "", "fourth"}, "Lines 1-4 of 4 (end)"},
      {"an end-of-file mark", "shown\r\nalso shown\x1a" "never shown\r\n", {"shown", "also shown"}, "Lines 1-2 of 2 (end)"},
      {"binary bytes", binary, {}, "(end)"},
      {"empty", "", {}, "Empty file"},
  };
}

TEST_P(ViewerInTmux, OddFilesAreShown) {
  for (const OddFile& file : OddFiles()) {
    WriteBytes(drive_ / "ODD.TXT", file.bytes);
    tmux::Session session(ViewOptions({"C:\\ODD.TXT"}));
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      const std::string& status = rows[static_cast<std::size_t>(StatusRow() - 1)];
      return status.starts_with(" C:\\ODD.TXT  ") && status.find(file.where) != std::string::npos &&
             status.ends_with("h help  q quit");
    })) << file.label << "\n" << session.Dump();
    for (std::size_t row = 0; row < file.firstRows.size(); ++row) {
      EXPECT_EQ(session.Row(static_cast<int>(row) + 1), file.firstRows[row]) << file.label << "\n" << session.Dump();
    }
    // Every key answers; none of them ends the program: the keys' page comes after them,
    // and the file's page again after it (a status row the file's page already showed).
    session.SendKeys({"Home", "End", "PPage", "NPage", "/", "z", "z", "Enter", "[", "]"});
    session.SendKeys({"h"});
    ASSERT_TRUE(session.WaitForRow(1, "  Keys of VIEW.EXE")) << file.label << "\n" << session.Dump();
    session.SendKeys({"Space"});
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      return rows[static_cast<std::size_t>(StatusRow() - 1)].starts_with(" C:\\ODD.TXT  ");
    })) << file.label << "\n" << session.Dump();
    session.SendKeys({"q"});
    EXPECT_EQ(session.WaitForExit(), 0) << file.label << "\n" << session.Dump();
  }
}

// What is not a regular file gets one line and the end, at once.
TEST_P(ViewerInTmux, WhatIsNotAFileIsRefusedWithOneLine) {
  fs::create_directory(drive_ / "FOLDER");
  ASSERT_EQ(mkfifo((drive_ / "FIFO").c_str(), 0600), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (drive_ / "SOCKET").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"C:\\FIFO", "ERROR Not able to open C:\\FIFO (not a regular file)"},
      {"C:\\FOLDER", "ERROR Not able to open C:\\FOLDER (not a regular file)"},
      {"C:\\SOCKET", "ERROR Not able to open C:\\SOCKET (not a regular file)"},
      {"/dev/zero", "ERROR Not able to open /dev/zero (not a regular file)"},
      {"c:\\notes\\work.log", "ERROR Not able to open c:\\notes\\work.log (file not found)"},
      {"c:\\nodir\\work.log", "ERROR Not able to open c:\\nodir\\work.log (path not found)"},
  };
  for (const auto& c : cases) {
    // Through a shell that stays, so that the line is on the screen before the pane closes,
    // and the exit code is seen; a viewer that hangs ends the wait at its time limit.
    tmux::Options options = ViewOptions({});
    options.command = {"/bin/sh", "-c", "\"$0\" \"$1\"; echo rc=$?; exec sleep 60", JOTTA_VIEW_PROGRAM, c.name};
    tmux::Session session(options);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForText("rc=")) << c.name << "\n" << session.Dump();
    EXPECT_EQ(session.Row(1), c.message) << session.Dump();
    EXPECT_EQ(session.Row(2), "rc=0") << session.Dump();
  }
  close(listener);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ViewerInTmux, testing::Values(25, 24),
                         [](const testing::TestParamInfo<int>& terminal) { return "80x" + std::to_string(terminal.param); });


// ---------------------------------------------------------------------------------------
// Under the host name

class JottaView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    fs::create_directory(drive_ / "NOTES");
    fs::create_symlink(JOTTA_VIEW_PROGRAM, drive_ / "jotta-view");
  }
  std::string Program() const { return (drive_ / "jotta-view").string(); }
  tmux::Options Options(std::vector<std::string> command, int columns = 80, int rows = 25) const {
    tmux::Options options;
    options.command = std::move(command);
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"LOGDIR", "C:\\NOTES\\"}, {"LANG", "C.UTF-8"}};
    options.workingDirectory = drive_.Path().string();
    options.columns = columns;
    options.rows = rows;
    return options;
  }
  // A shell line in the scratch folder, its standard input /dev/null; its output and status.
  tmux::Result Shell(const std::string& line) const {
    const std::string script = "cd \"$1\" && export JOTTA_DRIVE_C=\"$1\" LOGDIR='C:\\NOTES\\' && " + line;
    return tmux::Run({"/bin/sh", "-c", script, "sh", drive_.Path().string()});
  }
  void WriteLog(const std::string& bytes) const { WriteBytes(drive_ / "NOTES" / "MAIN.LOG", bytes); }
  static std::string Entries(int first, int last) {
    std::string text;
    for (int number = first; number <= last; ++number) text += Entry(number) + "\r\n";
    return text;
  }
  static std::string StatusEnd(const std::vector<std::string>& rows) { return rows.empty() ? "" : rows.back(); }

  ScratchFolder drive_;
};

// Standard output no terminal: every byte of the file goes through, whatever it holds.
TEST_F(JottaView, APipeOrAFileAsOutputGetsTheFileAsItIs) {
  std::string bytes = Entries(1, 300) + "\x1a after the mark\r\nbinary \x01\x80\xff\r";
  WriteLog(bytes);
  WriteBytes(drive_ / "SECOND.LOG", "second\n");
  const struct {
    std::string line;
    std::string expected;
  } cases[] = {
      {"./jotta-view | cat", bytes},
      {"./jotta-view NOTES/MAIN.LOG > out && cat out", bytes},
      {"./jotta-view 'C:\\NOTES\\MAIN.LOG' SECOND.LOG | cat", bytes + "second\n"},
      {"cat NOTES/MAIN.LOG | ./jotta-view | cat", bytes},
      {"./jotta-view < NOTES/MAIN.LOG | cat", bytes},
      // "-" among the names: standard input where it stands, as cat has it.
      {"printf 'piped\\n' | ./jotta-view - SECOND.LOG | cat", "piped\nsecond\n"},
      {"printf 'piped\\n' | ./jotta-view SECOND.LOG - | cat", "second\npiped\n"},
      {"./VIEW.EXE NOTES/MAIN.LOG | cat", bytes},
  };
  fs::create_symlink(JOTTA_VIEW_PROGRAM, drive_ / "VIEW.EXE");
  for (const auto& c : cases) {
    const tmux::Result result = Shell(c.line);
    EXPECT_EQ(result.status, 0) << c.line;
    EXPECT_TRUE(result.output == c.expected) << c.line << ": " << result.output.size() << " bytes, not " << c.expected.size();
  }
}

TEST_F(JottaView, HelpVersionAndErrorsAsALinuxProgram) {
  WriteLog(Entries(1, 3));
  WriteBytes(drive_ / "big.txt", std::string(4 << 20, 'b'));
  fs::create_symlink(JOTTA_VIEW_PROGRAM, drive_ / "VIEW.EXE");
  const struct {
    std::string line;
    int status;
    std::string output;  // standard output, then "|" and standard error
  } cases[] = {
      {"./jotta-view --version 2>&1", 0, "jotta-view 2.0\n"},
      {"./jotta-view missing.log 2>&1 >/dev/null", 1, "jotta-view: cannot open " + drive_.Path().string() + "/missing.log: No such file or directory\n"},
      {"./jotta-view 'C:\\NOTES\\GONE.LOG' >out 2>&1; s=$?; cat out; exit $s", 1, "jotta-view: cannot open " + drive_.Path().string() + "/NOTES/GONE.LOG: No such file or directory\n"},
      {"./jotta-view NOTES >out 2>&1; s=$?; cat out; exit $s", 1, "jotta-view: cannot open " + drive_.Path().string() + "/NOTES: not a regular file\n"},
      {"./jotta-view -q 2>&1", 2, "jotta-view: unknown option -q\nTry 'jotta-view --help'.\n"},
      {"./jotta-view missing.log NOTES/MAIN.LOG 2>/dev/null >out; s=$?; cat out; exit $s", 1, Entries(1, 3)},
      {"./VIEW.EXE missing.log >out; s=$?; cat out; exit $s", 0, "ERROR Not able to open missing.log (file not found)\n"},
      // Standard output that cannot be written: said, exit 1; a reader that goes ends the
      // copy quietly, by SIGPIPE, as cat's.
      {"./jotta-view --version 2>&1 >/dev/full", 1, "jotta-view: write error: No space left on device\n"},
      {"./jotta-view --help 2>&1 >/dev/full", 1, "jotta-view: write error: No space left on device\n"},
      {"./jotta-view NOTES/MAIN.LOG 2>&1 >/dev/full", 1, "jotta-view: write error: No space left on device\n"},
      {"(./jotta-view big.txt 2>err; echo $? >rc) | head -c 1 >/dev/null; cat err rc", 0, "141\n"},
  };
  for (const auto& c : cases) {
    const tmux::Result result = Shell(c.line + "; exit $?");
    EXPECT_EQ(result.status, c.status) << c.line;
    EXPECT_EQ(result.output, c.output) << c.line;
  }
  const tmux::Result help = Shell("./jotta-view --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: jotta-view [OPTION]... [FILE]...\n")) << help.output;
  EXPECT_NE(help.output.find("  -N          show line numbers\n"), std::string::npos) << help.output;
}

// Under the host name each argument is one host path as given (blanks, case, length, from
// the working directory); a DOS path is still mapped. VIEW.EXE reads the same words the DOS
// way: split at blanks, 8.3 names, at most 79 characters.
TEST_F(JottaView, EachArgumentIsOneHostPathUnderTheHostName) {
  fs::create_symlink(JOTTA_VIEW_PROGRAM, drive_ / "VIEW.EXE");
  WriteBytes(drive_ / "my notes.txt", "blank kept\n");
  WriteBytes(drive_ / "bytecheck.py", "long name kept\n");
  WriteBytes(drive_ / "Mixed.Txt", "case kept\n");
  const std::string deep = std::string(30, 'd') + "/" + std::string(30, 'e') + "/" + std::string(30, 'f');
  fs::create_directories(drive_ / deep);
  WriteBytes(drive_ / deep / "far.log", "far\n");
  WriteBytes(drive_ / "NOTES" / "MAIN.LOG", "dos path\n");
  const std::string drive = drive_.Path().string();
  const struct {
    std::string words;      // as the shell gets them, after the program
    std::string host;       // standard output, then "|" and standard error, under jotta-view
    std::string dos;        // ... under VIEW.EXE
  } cases[] = {
      {"'my notes.txt'", "blank kept\n|", "ERROR Not able to open my (file not found)\nERROR Not able to open notes.txt (file not found)\n|"},
      {"bytecheck.py", "long name kept\n|", "ERROR Not able to open bytecheck.py (file not found)\n|"},
      {"Mixed.Txt", "case kept\n|", "case kept\n|"},
      {"mixed.txt", "|jotta-view: cannot open " + drive + "/mixed.txt: No such file or directory\n", "case kept\n|"},
      {deep + "/far.log", "far\n|", "ERROR Not able to open " + deep + "/far.log (path not found)\n|"},
      {"'C:\\NOTES\\MAIN.LOG'", "dos path\n|", "dos path\n|"},
      {"'C:\\notes\\main.log'", "dos path\n|", "dos path\n|"},
  };
  for (const auto& c : cases) {
    for (const bool host : {true, false}) {
      const std::string line = std::string(host ? "./jotta-view " : "./VIEW.EXE ") + c.words +
                               " >out 2>err; cat out; printf '|'; cat err";
      const tmux::Result result = Shell(line);
      EXPECT_EQ(result.output, host ? c.host : c.dos) << line;
    }
  }
}

// Text piped in is shown, the keys come from the terminal, q leaves; text that comes
// slowly shows as it comes.
TEST_F(JottaView, PipedTextIsViewedWithKeysFromTheTerminal) {
  // The pipe's last line comes from a FIFO, once the first two are on the screen.
  const fs::path later = drive_ / "later";
  ASSERT_EQ(::mkfifo(later.c_str(), 0600), 0);
  tmux::Session session(Options({"/bin/sh", "-c",
                                 "{ printf 'one\\ntwo\\n'; cat \"$1\"; } | \"$0\"; echo rc=$?; exec sleep 60",
                                 Program(), later.string()}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(2, "two")) << session.Dump();
  EXPECT_EQ(session.Row(1), "one") << session.Dump();
  EXPECT_EQ(session.Row(3), "") << session.Dump();
  WriteBytes(later, "three\n");
  ASSERT_TRUE(session.WaitForRow(3, "three")) << session.Dump();
  ASSERT_TRUE(session.WaitForRow(25, " (standard input)  Lines 1-3 of 3 (end)" + std::string(26, ' ') + "h help  q quit"))
      << session.Dump();
  session.SendKeys({"g", "/", "t", "w", "o", "Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) { return rows.size() == 25 && rows[24].find("Lines 1-3") != std::string::npos; }))
      << session.Dump();
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
  EXPECT_EQ(session.Row(1), "rc=0") << session.Dump();
}

// "-" among the names: the piped text is one of the files, where it was named; :n and :p go
// between them, and what the pipe brings while another file is shown is there on coming back.
TEST_F(JottaView, PipedTextStandsAmongTheFilesWhereItIsNamed) {
  WriteBytes(drive_ / "other.txt", "other file\n");
  const struct {
    std::string first, second;
    std::string toPiped;  // the command from the other file to the piped text
    std::string shown;    // the status row's end there
  } cases[] = {
      {"-", "other.txt", ":p", "File 1 of 2"},
      {"other.txt", "-", ":n", "File 2 of 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " " + c.second);
    const fs::path later = drive_ / "later";
    fs::remove(later);
    ASSERT_EQ(::mkfifo(later.c_str(), 0600), 0);
    tmux::Session session(Options({"/bin/sh", "-c",
                                   "{ printf 'piped\\n'; cat \"$1\"; } | \"$0\" \"$2\" \"$3\"; echo rc=$?; exec sleep 60",
                                   Program(), later.string(), c.first, c.second}));
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForRow(1, c.first == "-" ? "piped" : "other file")) << session.Dump();
    if (c.first == "-") {
      session.Type(":n");
      ASSERT_TRUE(session.WaitForRow(1, "other file")) << session.Dump();
    }
    // The pipe's next line comes while the other file is shown.
    WriteBytes(later, "more\n");
    session.Type(c.toPiped);
    ASSERT_TRUE(session.WaitFor([&c](const std::vector<std::string>& rows) {
      return rows.size() == 25 && rows[0] == "piped" && rows[1] == "more" && rows[24].starts_with(" (standard input)") &&
             rows[24].ends_with(c.shown);
    })) << session.Dump();
    session.SendKeys({"q"});
    ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
  }
}

// F follows the log as a writer appends to it, until a key.
TEST_F(JottaView, FollowShowsWhatAWriterAppends) {
  WriteLog(Entries(1, 30));
  tmux::Session session(Options({Program()}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(24, Entry(30))) << session.Dump();
  session.SendKeys({"F"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return rows.size() == 25 && rows[24].ends_with("Following the file, any key stops");
  })) << session.Dump();
  for (int number = 31; number <= 40; ++number) {
    {
      std::ofstream log(drive_ / "NOTES" / "MAIN.LOG", std::ios::binary | std::ios::app);
      log << Entry(number) << "\r\n";
    }
    ASSERT_TRUE(session.WaitForRow(24, Entry(number))) << number << "\n" << session.Dump();
  }
  EXPECT_EQ(session.Row(1), Entry(17)) << session.Dump();
  // A key stops it: what is written then waits for End.
  session.SendKeys({"k"});
  ASSERT_TRUE(session.WaitForRow(1, Entry(16))) << session.Dump();
  {
    std::ofstream log(drive_ / "NOTES" / "MAIN.LOG", std::ios::binary | std::ios::app);
    log << Entry(41) << "\r\n";
  }
  session.SendKeys({"End"});
  ASSERT_TRUE(session.WaitForRow(24, Entry(41))) << session.Dump();
  session.SendKeys({"q"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

// Between two keys the terminal stays in the viewer's own mode: a Ctrl-C typed while the
// viewer works on the last key (a jump in a large file, a busy machine) is a key like any
// other, never the terminal's interrupt. Each of the viewer's ioctl calls (its looks at the terminal's size and
// mode between two keys) is held up (strace), so that the time between two key reads is
// long; the terminal's mode is looked at all through it.
TEST_F(JottaView, ACtrlCTypedBetweenTwoKeyReadsIsAKeyToo) {
  const std::string strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  WriteLog(Entries(1, 30));
  tmux::Options options = Options({strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=ioctl", "-e",
                                   "inject=ioctl:delay_enter=50000", Program()});
  // A sanitizer build's leak check cannot run under a tracer: it would end the program with 1.
  options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
  tmux::Session session(options);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(24, Entry(30))) << session.Dump();
  std::string tty = session.Tmux({"display-message", "-p", "#{pane_tty}"}).output;
  tty = tty.substr(0, tty.find('\n'));
  const int terminal = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(terminal, 0) << tty;
  bool interruptOn = false;
  const auto looks = [&](int first) {
    return PollUntil(
        [&] {
          struct termios mode {};
          if (::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ISIG) != 0) interruptOn = true;
          return session.Row(1) == Entry(first);
        },
        kWaitLimit, [&session] { return session.Dump(); });
  };
  session.SendKeys({"k"});
  EXPECT_TRUE(looks(6));
  EXPECT_FALSE(interruptOn) << "the terminal took Ctrl-C as its interrupt between two keys";
  // A Ctrl-C right behind a key, as a person types it: the viewer stays.
  session.SendKeys({"k"});
  session.SendKeys({"C-c"});
  EXPECT_TRUE(looks(5));
  session.SendKeys({"k"});
  EXPECT_TRUE(looks(4));
  ::close(terminal);
  session.SendKeys({"q"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

// | mark command: what the command writes stays in view below the screen, with less's
// "press RETURN", until a key comes; then the view is drawn again as it was.
TEST_F(JottaView, WhatACommandWritesStaysInViewUntilAKey) {
  WriteLog(Entries(1, 30));
  tmux::Session session(Options({Program()}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(24, Entry(30))) << session.Dump();
  session.SendKeys({"g"});
  ASSERT_TRUE(session.WaitForRow(1, Entry(1))) << session.Dump();
  session.Type("ma|a");
  ASSERT_TRUE(session.WaitForRow(25, "!")) << session.Dump();
  session.Type("wc -l; echo second line");
  session.SendKeys({"Enter"});
  // The page (24 lines) from the mark on line 1.
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    const auto done = std::find(rows.begin(), rows.end(), "!done  (press RETURN)");
    return done != rows.end() && done - rows.begin() >= 3 && *(done - 1) == "second line" && *(done - 2) == "24" &&
           *(done - 3) == "!wc -l; echo second line";
  })) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return rows.size() == 25 && rows[0] == Entry(1) && rows[23] == Entry(24) && rows[24].ends_with("!done");
  })) << session.Dump();
  session.SendKeys({"q"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

struct KeyStep {
  std::vector<std::string> keys;
  int row;            // a row to look at
  std::string text;   // what it reads
};

// The keys of less on a log: a table of keys and what a row then shows.
TEST_F(JottaView, TheKeysOfLess) {
  std::string log = Entries(1, 100);
  const std::string longLine = std::string(100, 'L') + std::string(60, 'R');
  log += longLine + "\r\n";
  WriteLog(log);
  tmux::Session session(Options({Program(), "-N"}));
  ASSERT_TRUE(session.Started());
  // The long line wraps in the 72 columns beside the numbers.
  ASSERT_TRUE(session.WaitForRow(24, "        " + longLine.substr(144))) << session.Dump();
  EXPECT_EQ(session.Row(22), "    101 " + longLine.substr(0, 72)) << session.Dump();
  const KeyStep steps[] = {
      {{"g"}, 1, "      1 " + Entry(1)},
      {{"C-f"}, 1, "     25 " + Entry(25)},
      {{"C-b"}, 1, "      1 " + Entry(1)},
      {{"d"}, 1, "     13 " + Entry(13)},
      {{"C-d"}, 1, "     25 " + Entry(25)},
      {{"u"}, 1, "     13 " + Entry(13)},
      {{"C-u"}, 1, "      1 " + Entry(1)},
      {{"f"}, 1, "     25 " + Entry(25)},
      {{"e"}, 1, "     26 " + Entry(26)},
      {{"y"}, 1, "     25 " + Entry(25)},
      {{"-", "N"}, 1, Entry(25)},
      {{"="}, 25, "Bytes"},
      {{"C-g"}, 25, "Bytes"},
      {{"r"}, 1, Entry(25)},
      {{"C-l"}, 1, Entry(25)},
      {{"x"}, 25, "x: no such key (h: the keys)"},
      {{"G"}, 23, longLine.substr(0, 80)},
      {{"G"}, 24, longLine.substr(80)},
      {{"-", "S"}, 24, longLine.substr(0, 80)},
      {{"Right"}, 24, longLine.substr(40, 80)},
      {{"Left"}, 24, longLine.substr(0, 80)},
      {{"/", "z", "z", "z", "Enter"}, 25, "Not found: zzz"},
      {{"&", "n", "u", "m", "b", "e", "r", " ", "9", "Enter"}, 1, Entry(9)},
      {{"&", "n", "u", "m", "b", "e", "r", " ", "9", "Enter"}, 25, "&number 9  h help  q quit"},
      {{"g"}, 2, Entry(90)},
      {{"&", "Enter"}, 1, Entry(9)},  // every line again, the top line kept
      {{"/", "Up", "Up", "Enter"}, 25, "Not found: zzz"},  // the texts typed before, the latest first
      {{"h"}, 17, "  :n, :p, :x    next, previous, first file  :e FILE         view that file"},
  };
  for (const KeyStep& step : steps) {
    session.SendKeys(step.keys);
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      if (static_cast<int>(rows.size()) < step.row) return false;
      const std::string& row = rows[static_cast<std::size_t>(step.row - 1)];
      return step.row == 25 ? row.find(step.text) != std::string::npos : row == step.text;
    })) << testing::PrintToString(step.keys) << "\n" << session.Dump();
  }
  session.SendKeys({"q", "q"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

// -N numbers a line of 5 KiB as one line, as grep -n does, and NUMBER g goes by the same
// numbers: each row with a number is grep -n's line of that number, as far as it fits.
TEST_F(JottaView, LineNumbersAgreeWithGrepOnALongLine) {
  WriteLog(Entries(1, 10) + std::string(5 * 1024, 'F') + "\r\n" + Entries(11, 40));
  const tmux::Result grep = Shell("grep -n '' NOTES/MAIN.LOG");
  ASSERT_EQ(grep.status, 0) << grep.output;
  // grep's lines, each as -N shows its first row: the number in seven columns and a blank,
  // then 72 columns of the line.
  std::vector<std::string> numbered;
  for (std::size_t at = 0; at < grep.output.size();) {
    std::size_t end = grep.output.find('\n', at);
    if (end == std::string::npos) end = grep.output.size();
    std::string line = grep.output.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = line.find(':');
    std::string text = line.substr(colon + 1);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string number = line.substr(0, colon);
    numbered.push_back(std::string(7 - number.size(), ' ') + number + " " + text.substr(0, 72));
  }
  ASSERT_EQ(numbered.size(), 41u);
  tmux::Session session(Options({Program(), "-N"}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(24, numbered[40])) << session.Dump();
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
    return rows[24].find("Lines 18-41 of 41") != std::string::npos;
  })) << session.Dump();
  for (const int line : {11, 12, 5, 15}) {
    for (char digit : std::to_string(line)) session.SendKeys({std::string(1, digit)});
    session.SendKeys({"g"});
    ASSERT_TRUE(session.WaitForRow(1, numbered[static_cast<std::size_t>(line - 1)])) << line << "\n" << session.Dump();
  }
  // From line 5 on: the long line's first row under its number, its other rows blank
  // beside, and the line after it numbered 12.
  session.SendKeys({"5", "g"});
  ASSERT_TRUE(session.WaitForRow(7, numbered[10])) << session.Dump();
  EXPECT_EQ(session.Row(8), "        " + std::string(72, 'F')) << session.Dump();
  session.SendKeys({"q"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

// ---------------------------------------------------------------------------------------
// The whole terminal

struct WholeCase {
  int columns;
  int rows;
  int resizedColumns;  // the size the terminal takes while the viewer shows the log
  int resizedRows;
};

void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.columns << "x" << c.rows; }

class WholeTerminal : public JottaView, public testing::WithParamInterface<WholeCase> {
 protected:
  // The status row of a terminal `columns` wide: what stands at the right ends one column
  // short of the edge.
  static std::string StatusOf(int columns, const std::string& where, const std::string& right = "h help  q quit") {
    std::string status = " C:\\NOTES\\MAIN.LOG  " + where;
    status.resize(static_cast<std::size_t>(columns) - right.size() - 1, ' ');
    return status + right;
  }
  // A pane flag of tmux ("alternate_on", "mouse_sgr_flag"): "1" or "0".
  std::string Flag(tmux::Session& session, const std::string& name) {
    return session.Tmux({"display-message", "-p", "#{" + name + "}"}).output.substr(0, 1);
  }
  // Entries 1 to 200, a line of `columns` L, `columns` M and ten R, then entry 202.
  std::string LongLine() const {
    const auto columns = static_cast<std::size_t>(GetParam().columns);
    return std::string(columns, 'L') + std::string(columns, 'M') + std::string(10, 'R');
  }
  void WriteTheLog() const { WriteLog(Entries(1, 200) + LongLine() + "\r\n" + Entry(202) + "\r\n"); }
  // Whether nothing on the screen is wider than `columns`.
  static bool NoRowWiderThan(const std::vector<std::string>& rows, int columns) {
    return std::all_of(rows.begin(), rows.end(), [columns](const std::string& row) { return static_cast<int>(row.size()) <= columns; });
  }
};

// The log on every row and column of the terminal: long lines wrapped at its width or
// chopped and moved sideways, laid out again when it is resized, on the alternate screen
// with the wheel's reports asked for; the shell's screen comes back as it was at the end.
TEST_P(WholeTerminal, TheLogTakesEveryRowAndColumnAndTheShellsScreenComesBack) {
  const WholeCase& c = GetParam();
  const int columns = c.columns;
  const int rows = c.rows;
  WriteTheLog();
  tmux::Session session(Options({"/bin/sh", "-c", "printf 'before the view\\n'; \"$0\"; echo rc=$?; exec sleep 60", Program()},
                                columns, rows));
  ASSERT_TRUE(session.Started());
  const int first = 206 - rows;  // 200 entries up to the long line's three rows and entry 202
  const std::string where = "Lines " + std::to_string(first) + "-202 of 202 (end)";
  ASSERT_TRUE(session.WaitForRow(rows, StatusOf(columns, where))) << session.Dump();
  const std::string longLine = LongLine();
  const auto width = static_cast<std::size_t>(columns);
  EXPECT_EQ(session.Row(1), Entry(first)) << session.Dump();
  EXPECT_EQ(session.Row(rows - 4), longLine.substr(0, width)) << session.Dump();
  EXPECT_EQ(session.Row(rows - 3), longLine.substr(width, width)) << session.Dump();
  EXPECT_EQ(session.Row(rows - 2), std::string(10, 'R')) << session.Dump();
  EXPECT_EQ(session.Row(rows - 1), Entry(202)) << session.Dump();
  for (const std::string& row : session.LastRows()) EXPECT_EQ(row.find("before the view"), std::string::npos) << session.Dump();
  EXPECT_EQ(Flag(session, "alternate_on"), "1");
  EXPECT_EQ(Flag(session, "mouse_sgr_flag"), "1");

  // Chopped: one row for the long line, moved sideways by half the width.
  session.SendKeys({"-", "S"});
  ASSERT_TRUE(session.WaitForRow(rows - 2, longLine.substr(0, width))) << session.Dump();
  EXPECT_EQ(session.Row(rows - 1), Entry(202)) << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(first - 2)) << session.Dump();  // a page at the end stays there
  session.SendKeys({"Right"});
  ASSERT_TRUE(session.WaitForRow(rows - 2, longLine.substr(width / 2, width))) << session.Dump();
  session.SendKeys({"-", "S"});
  ASSERT_TRUE(session.WaitForRow(rows - 2, std::string(10, 'R'))) << session.Dump();

  // Resized: the page and the status row take the new size.
  session.Resize(c.resizedColumns, c.resizedRows);
  const int lineRows = static_cast<int>((longLine.size() + static_cast<std::size_t>(c.resizedColumns) - 1) /
                                        static_cast<std::size_t>(c.resizedColumns));
  const int resizedFirst = 202 - (c.resizedRows - 1) + lineRows;
  ASSERT_TRUE(session.WaitForRow(c.resizedRows, StatusOf(c.resizedColumns, "Lines " + std::to_string(resizedFirst) +
                                                                               "-202 of 202 (end)", "Long lines wrap")))
      << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(resizedFirst)) << session.Dump();
  EXPECT_EQ(session.Row(c.resizedRows - 1), Entry(202)) << session.Dump();
  EXPECT_EQ(session.Row(c.resizedRows - 1 - lineRows), longLine.substr(0, static_cast<std::size_t>(c.resizedColumns)))
      << session.Dump();
  EXPECT_TRUE(NoRowWiderThan(session.LastRows(), c.resizedColumns)) << session.Dump();

  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
  EXPECT_EQ(session.Row(1), "before the view") << session.Dump();
  EXPECT_EQ(session.Row(2), "rc=0") << session.Dump();
  EXPECT_EQ(Flag(session, "alternate_on"), "0");
  EXPECT_EQ(Flag(session, "mouse_sgr_flag"), "0");
}

// Stopped, the viewer gives the shell its screen (and the mouse) back; continued, it takes
// the alternate screen again and draws the page whole.
TEST_P(WholeTerminal, StoppedAndContinuedItGivesTheShellItsScreenAndTakesTheTerminalAgain) {
  const WholeCase& c = GetParam();
  WriteTheLog();
  tmux::Options options = Options({"/bin/bash", "--norc", "--noprofile"}, c.columns, c.rows);
  options.environment.emplace_back("PS1", "$ ");
  tmux::Session session(options);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type("echo before the view; ./jotta-view");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(c.rows - 1, Entry(202))) << session.Dump();
  const pid_t child = session.ProgramPid("jotta-view");
  ASSERT_GT(child, 0);
  ASSERT_EQ(::kill(child, SIGTSTP), 0);
  ASSERT_TRUE(session.WaitForText("Stopped")) << session.Dump();
  // The echo's own line (the typed command holds the text too).
  EXPECT_NE(std::find(session.LastRows().begin(), session.LastRows().end(), "before the view"), session.LastRows().end())
      << session.Dump();
  EXPECT_EQ(Flag(session, "alternate_on"), "0");
  EXPECT_EQ(Flag(session, "mouse_sgr_flag"), "0");
  session.Type("fg");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(c.rows, StatusOf(c.columns, "Lines " + std::to_string(206 - c.rows) + "-202 of 202 (end)")))
      << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(206 - c.rows)) << session.Dump();
  EXPECT_EQ(Flag(session, "alternate_on"), "1");
  EXPECT_EQ(Flag(session, "mouse_sgr_flag"), "1");
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& shown) {
    return std::any_of(shown.begin(), shown.end(), [](const std::string& row) { return row.find("Stopped") != std::string::npos; }) &&
           std::none_of(shown.begin(), shown.end(), [](const std::string& row) { return row.find("entry number") != std::string::npos; });
  })) << session.Dump();
  EXPECT_EQ(Flag(session, "alternate_on"), "0");
}

INSTANTIATE_TEST_SUITE_P(Sizes, WholeTerminal,
                         testing::Values(WholeCase{80, 25, 132, 43}, WholeCase{132, 43, 80, 25}, WholeCase{300, 100, 100, 30}),
                         [](const testing::TestParamInfo<WholeCase>& param) {
                           return std::to_string(param.param.columns) + "x" + std::to_string(param.param.rows);
                         });

// VIEW.EXE clears its screen at the end, on the alternate screen: the shell's comes back.
TEST_F(JottaView, UnderItsDosNameTheShellsScreenComesBackToo) {
  WriteLog(Entries(1, 60));
  fs::create_symlink(JOTTA_VIEW_PROGRAM, drive_ / "VIEW.EXE");
  tmux::Session session(Options({"/bin/sh", "-c", "printf 'before the view\\n'; ./VIEW.EXE; echo rc=$?; exec sleep 60"}, 132, 43));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(42, Entry(60))) << session.Dump();
  EXPECT_EQ(session.Row(1), Entry(19)) << session.Dump();
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
  EXPECT_EQ(session.Row(1), "before the view") << session.Dump();
  EXPECT_EQ(session.Row(2), "rc=0") << session.Dump();
}



// s FILE keeps piped text in a new file, and never empties one that exists.
TEST_F(JottaView, PipedTextIsSavedWithS) {
  WriteBytes(drive_ / "TAKEN.TXT", "kept\n");
  tmux::Session session(Options({"/bin/sh", "-c", "printf 'first\\nsecond\\n' | \"$0\"; exec sleep 60", Program()}));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForRow(2, "second")) << session.Dump();
  const struct {
    std::string name;
    std::string said;
  } saves[] = {{"SAVED.TXT", "Saved to SAVED.TXT"},
               {"TAKEN.TXT", "Not saved: TAKEN.TXT"},
               {"saved text.txt", "Saved to saved text.txt"}};  // a host path, as on the command line
  for (const auto& save : saves) {
    const std::string& said = save.said;
    session.SendKeys({"s"});
    ASSERT_TRUE(session.WaitForRow(25, "Save to:")) << session.Dump();
    session.Type(save.name);
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      return rows.size() >= 25 && rows[24].find(said) != std::string::npos;
    })) << session.Dump();
  }
  session.SendKeys({"q"});
  std::ifstream saved(drive_ / "SAVED.TXT", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "first\nsecond\n");
  std::ifstream taken(drive_ / "TAKEN.TXT", std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(taken)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "kept\n");
  std::ifstream named(drive_ / "saved text.txt", std::ios::binary);
  const std::string same((std::istreambuf_iterator<char>(named)), std::istreambuf_iterator<char>());
  EXPECT_EQ(same, "first\nsecond\n");
}

// ---------------------------------------------------------------------------------------
// less's keys as a behaviour table: what the screen shows after each key, at two sizes,
// under the host name and, where it differs, under the DOS name.

struct LessStep {
  std::vector<std::string> keys;
  int row;               // the row looked at (0: the status row, which holds `text`)
  std::string text;      // under jotta-view
  std::string dosText;   // under VIEW.EXE, where it differs ("" the same)
};

class LessKeys : public testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    fs::create_directory(drive_ / "NOTES");
    fs::create_symlink(JOTTA_VIEW_PROGRAM, drive_ / "jotta-view");
    fs::create_symlink(JOTTA_VIEW_PROGRAM, drive_ / "VIEW.EXE");
    // Five days of twenty entries each: day d's header on line 1 + 21 * (d - 1).
    std::string log;
    for (int day = 1; day <= 5; ++day) {
      log += Header(day) + "\r\n";
      for (int n = 1; n <= 20; ++n) log += Entry((day - 1) * 20 + n) + "\r\n";
    }
    WriteBytes(drive_ / "NOTES" / "MAIN.LOG", log);
  }
  int Columns() const { return GetParam().first; }
  int Rows() const { return GetParam().second; }
  tmux::Options Options(const std::string& program) const {
    tmux::Options options;
    options.command = {(drive_ / program).string()};
    options.environment = {{"JOTTA_DRIVE_C", drive_.Path().string()}, {"LOGDIR", "C:\\NOTES\\"}, {"LANG", "C.UTF-8"}};
    options.columns = Columns();
    options.rows = Rows();
    return options;
  }
  // Runs the steps under one name; `dos` takes each step's DOS text where it has one.
  void Run(const std::string& program, const std::vector<LessStep>& steps, bool dos) {
    tmux::Session session(Options(program));
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      return !rows.empty() && rows.back().find("(end)") != std::string::npos;
    })) << session.Dump();
    for (const LessStep& step : steps) {
      const std::string& text = dos && !step.dosText.empty() ? step.dosText : step.text;
      session.SendKeys(step.keys);
      ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
        if (static_cast<int>(rows.size()) < Rows()) return false;
        if (step.row == 0) return rows[static_cast<std::size_t>(Rows() - 1)].find(text) != std::string::npos;
        return rows[static_cast<std::size_t>(step.row - 1)] == text;
      })) << program << " " << testing::PrintToString(step.keys) << "\n" << session.Dump();
    }
  }

  ScratchFolder drive_;
};

TEST_P(LessKeys, WhatTheScreenShowsAfterEachKey) {
  const std::vector<LessStep> steps = {
      {{"g"}, 1, Header(1), ""},
      {{"1", "0", "g", "m", "a"}, 1, Entry(9), ""},                 // line 10: day 1's ninth entry
      {{"G"}, 0, "(end)", ""},
      {{"'", "a"}, 1, Entry(9), ""},                                // to the mark
      {{"'", "'"}, 0, "(end)", ""},                                 // back where the jump came from
      {{":", "d"}, 0, "Day:", ""},
      {{"1", "2", "/", "3", "/", "2", "0", "2", "6", "Enter"}, 1, Header(3), ""},
      {{"]"}, 1, Header(4), ""},
      {{"r"}, 0, "  12/4/2026  ", "Lines 64-"},                     // the top line's day (jotta-view alone)
      {{"[", "["}, 1, Header(2), ""},
      // Day 5's header, line 85, stands on the last page: as far up as that page allows.
      {{":", "d", "2", "0", "2", "6", "-", "1", "2", "-", "0", "5", "Enter"}, 85 - std::max(1, 105 - (Rows() - 1) + 1) + 1, Header(5), ""},
      {{"g", "/", "n", "u", "m", "b", "e", "r", " ", "4", "[", "5", "6", "]", "Enter"}, 1, Entry(45), ""},  // a regular expression
      {{"n"}, 2, Entry(46), ""},  // the next match is on the page: the page stays
      {{"C-c"}, 1, Entry(45), ""},                                  // idle, Ctrl-C changes nothing and the viewer stays
      {{"-", "I"}, 0, "Searches take no notice of case", "Searches mind case"},
      {{"h"}, 1, "  Keys of jotta-view", "  Keys of VIEW.EXE"},    // each name's own keys
      {{"Space"}, 1, Entry(45), ""},                                // any key goes back
      {{"="}, 0, "Bytes ", ""},
      {{"Z", "Z"}, -1, "", ""},
  };
  for (const bool dos : {false, true}) {
    std::vector<LessStep> run(steps.begin(), steps.end() - 1);
    Run(dos ? "VIEW.EXE" : "jotta-view", run, dos);
  }
  // The way out: under jotta-view Esc begins a key (Esc-u) and ZZ leaves; VIEW.EXE leaves on Esc.
  {
    tmux::Session session(Options("jotta-view"));
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) { return !rows.empty() && rows.back().find("(end)") != std::string::npos; }));
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitFor([this](const std::vector<std::string>& rows) {
      return static_cast<int>(rows.size()) >= Rows() && rows[static_cast<std::size_t>(Rows() - 1)].starts_with("ESC");
    })) << session.Dump();
    session.SendKeys({"u"});
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) { return !rows.empty() && rows.back().find("(end)") != std::string::npos; }));
    session.SendKeys({"Z", "Z"});
    EXPECT_EQ(session.WaitForExit(), 0);
  }
  {
    tmux::Session session(Options("VIEW.EXE"));
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) { return !rows.empty() && rows.back().find("(end)") != std::string::npos; }));
    session.SendKeys({"Escape"});
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LessKeys, testing::Values(std::make_pair(80, 25), std::make_pair(132, 43)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& size) {
                           return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

}  // namespace
