// SPDX-License-Identifier: MIT
// The logbook's two faces as a person meets them: the real program started under its DOS
// names (JOTTA.EXE, L.EXE) and under its host names (jotta, a copy, and jl, a link to it, as
// the installation makes them). The first words --help, -h, --version, -- and VERS, and the
// logs that cannot be opened (a missing folder, a read-only log, a full disk...), each under
// both faces: standard output, standard error, the exit code and the log afterwards. Then
// the same in a tmux terminal, at a shell prompt.
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/coloured_screen.h"
#include "tests/support/left_out.h"
#include "tests/support/poll.h"
#include "tests/support/scratch.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDistJotta = fs::path(JOTTA_DIST_DIR) / "JOTTA.EXE";
const std::string kHeader = "Opening the new file MAIN.LOG . \r\n===== 12/22/2026 02:30 PM=====\r\n";
const std::string kDosError = "ERROR Not able to open a log file\n";
const std::string kVersLine = "    JOTTA                   Version 2.0                  7/30/90   C:\\LOG\\MAIN.LOG\n";

struct Outcome {
  int exitCode = -1;  // -1: ended by a signal
  std::string out;    // standard output
  std::string err;    // standard error
};

// Drive C in a scratch folder with its LOG folder, and a bin folder holding the programs'
// names: jotta (a copy), jl (a link to it), L.EXE (a link to the build's JOTTA.EXE).
class LogbookFaces : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    fs::create_directories(C() / "LOG");
    fs::create_directories(Bin());
    fs::copy_file(kDistJotta, Bin() / "jotta");
    fs::create_symlink("jotta", Bin() / "jl");
    fs::create_symlink(kDistJotta, Bin() / "L.EXE");
  }

  fs::path C() const { return drive_.empty() ? scratch_ / "c" : drive_; }
  fs::path Bin() const { return scratch_ / "bin"; }
  fs::path Log(const std::string& name = "MAIN.LOG") const { return C() / "LOG" / name; }
  // The program of that name: the build's own JOTTA.EXE, or one of the bin folder.
  fs::path Program(const std::string& name) const { return name == "JOTTA.EXE" ? kDistJotta : Bin() / name; }

  // The environment of every run: drive C, no terminal, the clock frozen at 22 December
  // 2026, 14:30 UTC unless `realClock` (libfaketime would trace strace's own children);
  // `changes` over it, an empty value taking the variable away.
  std::vector<std::string> Environment(const std::map<std::string, std::string>& changes, bool realClock) const {
    std::map<std::string, std::string> values = {{"JOTTA_DRIVE_C", C().string()},
                                                 {"HOME", scratch_.Path().string()},
                                                 {"PATH", Bin().string() + ":/usr/bin:/bin"},
                                                 {"TZ", "UTC"},
                                                 {"LANG", "C.UTF-8"},
                                                 {"TERM", "dumb"},
                                                 {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
    if (!realClock) {
      values["LD_PRELOAD"] = JOTTA_LIBFAKETIME;
      values["FAKETIME"] = "2026-12-22 14:30:00";
    }
    for (const auto& [name, value] : changes) {
      if (value.empty()) {
        values.erase(name);
      } else {
        values[name] = value;
      }
    }
    std::vector<std::string> environment;
    for (const auto& [name, value] : values) environment.push_back(name + "=" + value);
    return environment;
  }

  // Runs argv with standard input at its end, or a pipe that brings `input` and ends;
  // standard output and error are kept apart (standard output goes to `output` when given).
  Outcome Run(std::vector<std::string> argv, const std::map<std::string, std::string>& changes = {},
              bool realClock = false, const std::optional<std::string>& input = std::nullopt,
              const fs::path& output = {}) {
    std::vector<std::string> environment = Environment(changes, realClock);
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (std::string& text : argv) args.push_back(text.data());
    args.push_back(nullptr);
    const fs::path out = output.empty() ? scratch_ / "stdout" : output;
    const fs::path err = scratch_ / "stderr";
    int pipeEnds[2] = {-1, -1};
    if (input && pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, C().c_str());
    pid_t pid = -1;
    Outcome outcome;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (input) {
      close(pipeEnds[0]);
      // A program that ends before it reads leaves the pipe without a reader.
      std::signal(SIGPIPE, SIG_IGN);
      if (spawned == 0) (void)!write(pipeEnds[1], input->data(), input->size());
      close(pipeEnds[1]);
    }
    if (spawned != 0) return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (output.empty()) outcome.out = ReadBytes(out);  // a given output may be no file to read (/dev/full)
    outcome.err = ReadBytes(err);
    return outcome;
  }

  Outcome RunNamed(const std::string& name, const std::vector<std::string>& words,
                   const std::map<std::string, std::string>& changes = {},
                   const std::optional<std::string>& input = std::nullopt, const fs::path& output = {}) {
    std::vector<std::string> argv = {Program(name).string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return Run(argv, changes, false, input, output);
  }

  ScratchFolder scratch_;
  fs::path drive_;  // drive C's folder, when it is not scratch_/c
};

bool IsHostName(const std::string& name) { return name == "jl" || name == "jotta"; }

// What a log holds afterwards; "none" when there is no such file.
std::string LogOrNone(const fs::path& log) { return fs::exists(log) ? ReadBytes(log) : "none"; }

// ---------------------------------------------------------------------------------------
// The first word: under the host names --help, -h and --version answer on standard output
// and touch no file, and -- takes the words behind it as they stand; under the DOS names
// every word is an entry. VERS is the version report for both.

struct FirstWordCase {
  std::vector<std::string> words;
  std::string hostLog;  // MAIN.LOG afterwards under the host names ("none": not made)
  std::string dosLog;   // ... under the DOS names
  bool refused = false; // under the host names: an unknown option, exit code 2
};

std::string Usage(const std::string& name) { return "Usage: " + name + " [WORD]...\n"; }

TEST_F(LogbookFaces, FirstWordsUnderBothFaces) {
  const FirstWordCase cases[] = {
      {{"--help"}, "none", kHeader + "14:30 --help\r\n"},
      {{"-h"}, "none", kHeader + "14:30 -h\r\n"},
      {{"--version"}, "none", kHeader + "14:30 --version\r\n"},
      {{"--help", "and", "more"}, "none", kHeader + "14:30 --help and more\r\n"},
      {{"--", "--help"}, kHeader + "14:30 --help\r\n", kHeader + "14:30 -- --help\r\n"},
      {{"--"}, kHeader, kHeader + "14:30 --\r\n"},
      {{"--", "VERS", "now"}, kHeader + "14:30 VERS now\r\n", kHeader + "14:30 -- VERS now\r\n"},
      {{"--", ":work", "x"}, kHeader, kHeader + "14:30 -- :work x\r\n"},
      {{"VERS"}, "none", "none"},
      {{"VERS", "--help"}, "none", "none"},
      {{"meeting", "--help"}, kHeader + "14:30 meeting --help\r\n", kHeader + "14:30 meeting --help\r\n"},
      {{"-H", "x"}, "none", kHeader + "14:30 -H x\r\n", true},
      {{"-v"}, "none", kHeader + "14:30 -v\r\n", true},
      {{"-V"}, "none", kHeader + "14:30 -V\r\n", true},
      {{"--verison"}, "none", kHeader + "14:30 --verison\r\n", true},
      {{"--", "-v"}, kHeader + "14:30 -v\r\n", kHeader + "14:30 -- -v\r\n"},
      {{"-"}, kHeader + "-\r\n", kHeader + "-\r\n"},
      {{"x", "-v"}, kHeader + "14:30 x -v\r\n", kHeader + "14:30 x -v\r\n"},
  };
  for (const std::string name : {"jl", "jotta", "L.EXE", "JOTTA.EXE"}) {
    for (const FirstWordCase& c : cases) {
      std::string words;
      for (const std::string& word : c.words) words += " " + word;
      SCOPED_TRACE(name + words);
      fs::remove_all(C() / "LOG");
      fs::create_directories(C() / "LOG");
      const Outcome run = RunNamed(name, c.words);
      const bool host = IsHostName(name);
      const bool refused = host && c.refused;
      EXPECT_EQ(run.exitCode, refused ? 2 : 0);
      EXPECT_EQ(run.err, refused ? name + ": unknown option " + c.words.front() + "\nTry '" + name + " --help'.\n" : "");
      EXPECT_EQ(LogOrNone(Log()), host ? c.hostLog : c.dosLog);
      const std::string& first = c.words.front();
      if (first == "VERS") {
        EXPECT_EQ(run.out, kVersLine);
      } else if (host && (first == "--help" || first == "-h")) {
        EXPECT_TRUE(run.out.starts_with(Usage(name))) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
      } else if (host && first == "--version") {
        EXPECT_EQ(run.out, "jotta 2.0\n");
      } else {
        EXPECT_EQ(run.out.find("Usage:"), std::string::npos) << run.out;
      }
    }
  }
  // The switch behind "--" went to the log work.
  fs::remove_all(C() / "LOG");
  fs::create_directories(C() / "LOG");
  EXPECT_EQ(RunNamed("jl", {"--", ":work", "x"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(Log("WORK")), "Opening the new file work . \r\n===== 12/22/2026 02:30 PM=====\r\nx\r\n");
}

// ---------------------------------------------------------------------------------------
// Under the host names LOGDIR is a folder of any length, its trailing separator optional;
// under the DOS names its first 40 characters with the log name written right behind them.

TEST_F(LogbookFaces, TheLogFolderUnderBothFaces) {
  const std::string c = C().string();
  const std::string longFolder = c + "/Documents/projects/2027/the-whole-teams-notes";
  const struct {
    std::string title;
    std::string logdir;
    std::string hostLog;  // where the entry goes under the host names
    std::string dosLog;   // ... under the DOS names
  } cases[] = {
      {"a host folder with its slash", c + "/notes/", c + "/notes/MAIN.LOG", c + "/notes/MAIN.LOG"},
      {"a host folder without it", c + "/notes", c + "/notes/MAIN.LOG", c + "/notesMAIN.LOG"},
      {"a DOS folder without its backslash", "C:\\NOTES", c + "/NOTES/MAIN.LOG", c + "/NOTESMAI.LOG"},
      {"a DOS folder with it", "C:\\notes\\", c + "/notes/MAIN.LOG", c + "/notes/MAIN.LOG"},
      {"a folder longer than 40 characters", longFolder + "/", longFolder + "/MAIN.LOG",
       (longFolder + "/").substr(0, 40) + "MAIN.LOG"},
  };
  for (const std::string name : {"jl", "L.EXE"}) {
    for (const auto& t : cases) {
      SCOPED_TRACE(name + ": " + t.title);
      fs::remove_all(C());
      fs::create_directories(C() / "notes");
      fs::create_directories(C() / "NOTES");
      fs::create_directories(longFolder);
      const Outcome run = RunNamed(name, {"one", "entry"}, {{"LOGDIR", t.logdir}});
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.err, "");
      const std::string& log = IsHostName(name) ? t.hostLog : t.dosLog;
      EXPECT_EQ(LogOrNone(log), kHeader + "14:30 one entry\r\n");
      const std::string& other = IsHostName(name) ? t.dosLog : t.hostLog;
      if (other != log) {
        EXPECT_FALSE(fs::exists(other));
      }
    }
  }
  // VERS says the default log's path in that folder, whole.
  const Outcome vers = RunNamed("jl", {"VERS"}, {{"LOGDIR", longFolder}});
  EXPECT_EQ(vers.out, kVersLine.substr(0, 67) + longFolder + "/MAIN.LOG\n");
}

// Log names stay DOS names; under the host names a cut one is said, with the name on disk.
TEST_F(LogbookFaces, LogNamesUnderBothFaces) {
  const struct {
    std::vector<std::string> words;
    std::string log;      // the file in the log folder that gets the entry
    std::string hostErr;  // after "NAME: "
    int hostExit;
  } cases[] = {
      {{":meeting-notes", "a", "b"}, "MEETING-", "log name meeting-notes is MEETING- on disk\n", 0},
      {{":meeting-minutes", "c", "d"}, "MEETING-", "log name meeting-minutes is MEETING- on disk\n", 0},
      {{":notes.text", "e", "f"}, "NOTES.TEX", "log name notes.text is NOTES.TEX on disk\n", 0},
      {{":work", "g", "h"}, "WORK", "", 0},
      {{":..\\x", "i", "j"}, "../X", "log name ..\\x leads out of the log folder\n", 1},
  };
  for (const std::string name : {"jl", "L.EXE"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(name + " " + c.words.front());
      fs::remove_all(C());
      fs::create_directories(C() / "LOG");
      const Outcome run = RunNamed(name, c.words);
      const bool host = IsHostName(name);
      EXPECT_EQ(run.exitCode, host ? c.hostExit : 0);
      EXPECT_EQ(run.err, host && !c.hostErr.empty() ? name + ": " + c.hostErr : "");
      const bool written = !host || c.hostExit == 0;
      EXPECT_EQ(fs::exists(C() / "LOG" / c.log), written);
    }
  }
}

// Standard input that is not a terminal (a pipe): under the host names every line is an
// entry up to the end, nothing goes to standard output, messages go to standard error; under
// the DOS names the lines are typed lines, the prompts on standard output, a short line the
// end. One word on the command line is an entry and the end under the host names.
TEST_F(LogbookFaces, PipedLinesUnderBothFaces) {
  const std::string eighty(80, 'e');
  const struct {
    std::vector<std::string> words;
    std::string input;
    std::string hostLog, hostOut, hostErr;  // hostErr after "jl: "
    std::string dosLog, dosOut;
  } cases[] = {
      {{}, "first\n\nthird\n", kHeader + "14:30 first\r\n\r\n14:30 third\r\n", "", "",
       kHeader + "14:30 first\r\n\r\n", "LOG: \nLOG: \n"},
      {{}, "x\nok\n", kHeader + "x\r\n14:30 ok\r\n", "", "", kHeader + "x\r\n", "LOG: \n"},
      {{}, "no line end", kHeader + "14:30 no line end\r\n", "", "", kHeader + "14:30 no line end\r\n", "LOG: \nLOG: "},
      {{}, eighty + "cut\n", kHeader + "14:30 " + eighty + "\r\n", "", "entry cut to its first 80 characters\n",
       kHeader + "14:30 " + eighty + "\r\n", "LOG: \nLOG: "},
      {{"hello"}, "more\n\n", kHeader + "14:30 hello\r\n", "", "", kHeader + "14:30 hello\r\n14:30 more\r\n\r\n",
       "LOG: \nLOG: \n"},
  };
  for (const std::string name : {"jl", "L.EXE"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(name + " <<< " + c.input);
      fs::remove_all(C() / "LOG");
      fs::create_directories(C() / "LOG");
      const Outcome run = RunNamed(name, c.words, {}, c.input);
      const bool host = IsHostName(name);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(LogOrNone(Log()), host ? c.hostLog : c.dosLog);
      EXPECT_EQ(run.out, host ? c.hostOut : c.dosOut);
      EXPECT_EQ(run.err, host && !c.hostErr.empty() ? name + ": " + c.hostErr : "");
    }
  }
}

// A command-line entry longer than 80 characters: cut under both faces, said under the host
// names.
TEST_F(LogbookFaces, AnEntryCutAt80UnderBothFaces) {
  const std::vector<std::string> words = {std::string(50, 'a'), std::string(50, 'b')};
  const std::string kept = std::string(50, 'a') + " " + std::string(29, 'b');
  for (const std::string name : {"jl", "L.EXE"}) {
    SCOPED_TRACE(name);
    fs::remove_all(C() / "LOG");
    fs::create_directories(C() / "LOG");
    const Outcome run = RunNamed(name, words);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(LogOrNone(Log()), kHeader + "14:30 " + kept + "\r\n");
    EXPECT_EQ(run.err, IsHostName(name) ? name + ": entry cut to its first 80 characters\n" : "");
  }
}

// Standard output that cannot be written (a full disk): under the host names said on
// standard error with exit code 1; under the DOS names unseen.
TEST_F(LogbookFaces, StandardOutputThatCannotBeWrittenUnderBothFaces) {
  for (const std::string name : {"jl", "L.EXE"}) {
    for (const std::string word : {"--help", "--version", "VERS"}) {
      SCOPED_TRACE(name + " " + word);
      const Outcome run = RunNamed(name, {word}, {}, std::nullopt, "/dev/full");
      const bool host = IsHostName(name);
      EXPECT_EQ(run.exitCode, host ? 1 : 0);
      EXPECT_EQ(run.err, host ? name + ": write error: No space left on device\n" : "");
    }
  }
}

// ---------------------------------------------------------------------------------------
// A log that can be neither opened nor created: under the DOS names the console line and
// exit code 0; under the host names nothing on standard output, the host path and the
// reason on standard error, and exit code 1. Nothing that was there is touched.

// Mounts a small tmpfs and fills it to the last byte; Mounted() is false where mounting is
// not permitted.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& where) : where_(where) {
    fs::create_directories(where_);
    mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    if (!mounted_) return;
    fs::create_directories(where_ / "LOG");
    const int fd = open((where_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "f", 1) > 0) {
    }
    close(fd);
  }
  ~FullDisk() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

struct FailureCase {
  std::string title;
  std::vector<std::string> words;
  std::map<std::string, std::string> environment;
  // Sets the case up; gives the message standard error gets under the host names (after
  // "NAME: "), from drive C's folder.
  std::function<std::string(const fs::path& c)> setUp;
  std::function<void(const fs::path& c)> check;  // what must hold afterwards
  bool traced = false;  // writev fails with ENOSPC (strace)
  bool fullDisk = false;  // drive C is a full tmpfs
};

TEST_F(LogbookFaces, LogsThatCannotBeOpenedUnderBothFaces) {
  const std::string kept = "Opening the new file MAIN.LOG . \r\nkept as it was\r\n";
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  const std::string home = user->pw_dir;
  ASSERT_FALSE(fs::exists(fs::path(home) / "JTNOSUCH"));
  const FailureCase cases[] = {
      {"a missing log folder", {"an", "entry"}, {},
       [](const fs::path& c) {
         fs::remove_all(c / "LOG");
         return "cannot open " + (c / "LOG/MAIN.LOG").string() +
                ": No such file or directory (the log folder is missing: mkdir -p " + (c / "LOG").string() + ")";
       },
       [](const fs::path& c) { EXPECT_FALSE(fs::exists(c / "LOG")); }},
      {"a read-only log, root included", {"an", "entry"}, {},
       [&kept](const fs::path& c) {
         WriteBytes(c / "LOG/MAIN.LOG", kept);
         fs::permissions(c / "LOG/MAIN.LOG", fs::perms(0444));
         return "cannot open " + (c / "LOG/MAIN.LOG").string() + ": Permission denied (the log is read-only)";
       },
       [&kept](const fs::path& c) { EXPECT_EQ(ReadBytes(c / "LOG/MAIN.LOG"), kept); }},
      {"a folder in the log's place", {"an", "entry"}, {},
       [](const fs::path& c) {
         fs::create_directories(c / "LOG/MAIN.LOG");
         WriteBytes(c / "LOG/MAIN.LOG/inside.txt", "kept\r\n");
         return "cannot open " + (c / "LOG/MAIN.LOG").string() + ": Is a directory";
       },
       [](const fs::path& c) { EXPECT_EQ(ReadBytes(c / "LOG/MAIN.LOG/inside.txt"), "kept\r\n"); }},
      {"a switch into a missing folder", {":nodir\\x.log", "an", "entry"}, {},
       [](const fs::path& c) {
         return "cannot open " + (c / "LOG/NODIR/X.LOG").string() +
                ": No such file or directory (the log folder is missing: mkdir -p " + (c / "LOG/NODIR").string() + ")";
       },
       // The default log was opened first, as always.
       [](const fs::path& c) { EXPECT_EQ(ReadBytes(c / "LOG/MAIN.LOG"), kHeader); }},
      {"a host path to a missing folder", {"an", "entry"}, {{"LOGDIR", "/nonexistent/my notes/"}},
       [](const fs::path&) {
         return std::string("cannot open /nonexistent/my notes/MAIN.LOG: No such file or directory "
                            "(the log folder is missing: mkdir -p '/nonexistent/my notes')");
       },
       [](const fs::path&) {}},
      {"a drive that no folder stands for", {"an", "entry"}, {{"LOGDIR", "D:\\NOTES\\"}},
       [](const fs::path&) {
         return std::string("cannot open D:\\NOTES\\MAIN.LOG: drive D: is not mapped to a folder "
                            "(set JOTTA_DRIVE_D to its folder)");
       },
       [](const fs::path&) {}},
      {"no HOME: drive C is the home of the password database", {"an", "entry"},
       {{"HOME", ""}, {"JOTTA_DRIVE_C", ""}, {"LOGDIR", "C:\\JTNOSUCH\\"}},
       [&home](const fs::path&) {
         const std::string folder = (fs::path(home) / "JTNOSUCH").string();
         return "cannot open " + folder + "/MAIN.LOG: No such file or directory (the log folder is missing: mkdir -p " +
                folder + ")";
       },
       [&home](const fs::path&) { EXPECT_FALSE(fs::exists(fs::path(home) / "JTNOSUCH")); }},
      {"a full disk (writev fails with ENOSPC)", {"an", "entry"}, {},
       [](const fs::path& c) {
         return "cannot open " + (c / "LOG/MAIN.LOG").string() + ": No space left on device";
       },
       [](const fs::path& c) { EXPECT_TRUE(fs::is_empty(c / "LOG")); }, true},
      {"a full disk (a full tmpfs)", {"an", "entry"}, {},
       [](const fs::path& c) {
         return "cannot open " + (c / "LOG/MAIN.LOG").string() + ": No space left on device";
       },
       [](const fs::path& c) { EXPECT_TRUE(fs::is_empty(c / "LOG")); }, false, true},
  };
  for (const FailureCase& c : cases) {
    for (const std::string name : {"jl", "L.EXE"}) {
      SCOPED_TRACE(c.title + " under " + name);
      std::optional<FullDisk> disk;
      if (c.fullDisk) {
        disk.emplace(scratch_ / "small");
        if (!disk->Mounted()) {
          SayCaseLeftOut(c.title, "mounting a tmpfs is not permitted here");
          continue;
        }
        drive_ = scratch_ / "small";
      }
      fs::remove_all(C() / "LOG");
      fs::create_directories(C() / "LOG");
      const std::string message = c.setUp(C());
      std::map<std::string, std::string> environment = c.environment;
      Outcome run;
      if (c.traced) {
        std::vector<std::string> argv = {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=writev",
                                         "-e", "inject=writev:error=ENOSPC", Program(name).string()};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        run = Run(argv, environment, /*realClock=*/true);
      } else {
        run = RunNamed(name, c.words, environment);
      }
      if (IsHostName(name)) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, name + ": " + message + "\n");
      } else {
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kDosError);
        EXPECT_EQ(run.err, "");
      }
      c.check(C());
      std::error_code ignored;
      // The owner's write bit back, whatever stands there (a folder keeps its search bit).
      fs::permissions(C() / "LOG/MAIN.LOG", fs::perms::owner_write, fs::perm_options::add, ignored);
      fs::remove_all(C() / "LOG");
      drive_.clear();
    }
  }
}

// An entry that cannot be written into a log that opened: the DOS names say so on the screen
// and end as ever; the host names say it on standard error with the log's path and the
// host's reason, exit code 1. The log keeps every byte it had.
TEST_F(LogbookFaces, AnEntryThatCannotBeWrittenUnderBothFaces) {
  const std::string kept = kHeader + "14:29 kept as it was\r\n";
  for (const std::string name : {"jl", "L.EXE"}) {
    SCOPED_TRACE(name);
    WriteBytes(Log(), kept);
    const Outcome run = Run({"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=writev", "-e",
                             "inject=writev:error=ENOSPC", Program(name).string(), "an", "entry"},
                            {}, /*realClock=*/true);
    if (IsHostName(name)) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, name + ": cannot write to " + Log().string() + ": No space left on device\n");
    } else {
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.out, "ERROR Not able to write to the log file\n");
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(ReadBytes(Log()), kept);
  }
}

// ---------------------------------------------------------------------------------------
// At a shell prompt in a terminal: the usage and the version, and the message of a log that
// cannot be opened, after a command-line entry and after a switch typed at the LOG: prompt,
// each followed by the exit code the shell saw.

class LogbookFacesInTmux : public LogbookFaces {
 protected:
  tmux::Options Shell() const {
    tmux::Options options;
    // tmux gives its own PATH to a new session; the shell gets the bin folder through env.
    options.command = {"/usr/bin/env", "PATH=" + Bin().string() + ":/usr/bin:/bin", "/bin/bash", "--norc",
                       "--noprofile"};
    options.environment = {{"JOTTA_DRIVE_C", C().string()}, {"HOME", C().string()}, {"LANG", "C.UTF-8"},
                           {"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}, {"PS1", "$ "}, {"HISTFILE", ""},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
    options.workingDirectory = C().string();
    // Wide enough that no message wraps.
    options.columns = 200;
    return options;
  }
  // The rows from the one that reads `first` on, or an empty list.
  static std::vector<std::string> From(const std::vector<std::string>& rows, const std::string& first) {
    const auto at = std::find(rows.begin(), rows.end(), first);
    return at == rows.end() ? std::vector<std::string>{} : std::vector<std::string>(at, rows.end());
  }
  // Once a copy of `program` other than `before` runs under the pane's shell and sleeps, that
  // is, waits for its first key (it draws its screen and takes its signals before it reads):
  // its pid. The screen alone cannot tell: the last copy's prompt may still stand there.
  static testing::AssertionResult NewCopyWaitsForAKey(tmux::Session& session, const std::string& program,
                                                      pid_t before, pid_t& pid) {
    const pid_t shell = session.PanePid();
    return PollUntil(
        [&] {
          pid = ChildPid(shell, program, std::chrono::milliseconds(0));
          return pid > 0 && pid != before && ProcessState(pid) == 'S';
        },
        kWaitLimit, [&] { return "a copy of " + program + ": " + std::to_string(pid) + " " + ProcessState(pid); });
  }
  // Once the shell has said the exit code: the message for the log `name` in the missing
  // `folder` stands on the screen, the shell's "rc=1" right below it, and the DOS line nowhere.
  static void ExpectMessageThenExitCode1(tmux::Session& session, const fs::path& folder,
                                         const std::string& name = "MAIN.LOG") {
    ASSERT_TRUE(session.WaitForText("rc=1")) << session.Dump();
    const std::string message = "jl: cannot open " + (folder / name).string() +
                                ": No such file or directory (the log folder is missing: mkdir -p " +
                                folder.string() + ")";
    const std::vector<std::string> rows = From(session.LastRows(), message);
    ASSERT_GE(rows.size(), 2u) << session.Dump();
    EXPECT_EQ(rows[1], "rc=1") << session.Dump();
    EXPECT_EQ(std::count(session.LastRows().begin(), session.LastRows().end(), "ERROR Not able to open a log file"), 0);
  }
};

TEST_F(LogbookFacesInTmux, HelpAndVersionAtAShellPrompt) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type("jl --help; echo rc=$?; jotta --version; echo rc=$?");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("jotta 2.0")) << session.Dump();
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return std::count(rows.begin(), rows.end(), "rc=0") == 2;
  })) << session.Dump();
  const std::vector<std::string> rows = From(session.LastRows(), "Usage: jl [WORD]...");
  ASSERT_FALSE(rows.empty()) << session.Dump();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "jotta 2.0"), rows.end()) << session.Dump();
  EXPECT_FALSE(fs::exists(Log()));
}

TEST_F(LogbookFacesInTmux, TheReasonGoesToStandardErrorWithExitCode1) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type("LOGDIR='C:\\NOPE\\' jl an entry; echo rc=$?");
  session.SendKeys({"Enter"});
  ExpectMessageThenExitCode1(session, C() / "NOPE");
}

TEST_F(LogbookFacesInTmux, ASwitchAtThePromptThatCannotBeOpenedEndsWithTheReason) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type("jl; echo rc=$?");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("LOG:")) << session.Dump();
  session.Type("kept");
  ASSERT_TRUE(session.WaitForText("LOG: kept")) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return std::find(rows.begin(), rows.end(), "LOG:") != rows.end();
  })) << session.Dump();
  session.Type(":NODIR\\X.LOG");
  ASSERT_TRUE(session.WaitForText("LOG: :NODIR\\X.LOG")) << session.Dump();
  session.SendKeys({"Enter"});
  ExpectMessageThenExitCode1(session, C() / "LOG/NODIR", "X.LOG");
  EXPECT_TRUE(ReadBytes(Log()).ends_with(" kept\r\n")) << ReadBytes(Log());
}

// The shell's screen under the host names: a command-line entry leaves it as it was (no
// clear, no screen drawn); the prompt loop works on the terminal's alternate screen and gives
// the shell's screen back at its end. Under the DOS names the screen is cleared, as ever.
TEST_F(LogbookFacesInTmux, TheHostNamesKeepTheShellsScreen) {
  struct Case {
    std::string line;         // typed at the shell prompt
    std::vector<std::string> typed;  // lines typed at the LOG: prompt, if it comes
    bool kept;                // the shell's lines are still there afterwards
  };
  const Case cases[] = {
      {"jl meeting moved", {}, true},
      // One word is an entry under the host names; only no words open the prompt.
      {"jotta one", {}, true},
      {"jl", {"two", ""}, true},
      {"L.EXE meeting moved", {}, false},
      {"L.EXE three", {"four", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    tmux::Session session(Shell());
    ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
    session.Type("echo shell-line-1; echo shell-line-2");
    session.SendKeys({"Enter"});
    // The shell's output and its next prompt: the typed command holds "shell-line-2" as well,
    // and a line typed before the prompt would be echoed by the terminal among the output.
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      const std::vector<std::string> after = From(rows, "shell-line-2");
      return after.size() >= 2 && after[1] == "$";
    })) << session.Dump();
    session.Type(c.line + "; echo rc=$?");
    session.SendKeys({"Enter"});
    for (const std::string& line : c.typed) {
      ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
        return rows.size() >= 23 && rows[22] == "LOG:";
      })) << session.Dump();
      // The prompt's screen is the program's alone: nothing of the shell's shows on it.
      EXPECT_EQ(std::count(session.LastRows().begin(), session.LastRows().end(), "shell-line-1"), 0) << session.Dump();
      session.Type(line);
      session.SendKeys({"Enter"});
    }
    ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
    const std::vector<std::string> rows = session.LastRows();
    const auto has = [&rows](const std::string& text) { return std::find(rows.begin(), rows.end(), text) != rows.end(); };
    EXPECT_EQ(has("shell-line-1") && has("shell-line-2"), c.kept) << session.Dump();
    if (c.kept) {
      // The command stands right above the exit code: nothing was drawn between them.
      const std::vector<std::string> after = From(rows, "$ " + c.line + "; echo rc=$?");
      ASSERT_GE(after.size(), 2u) << session.Dump();
      EXPECT_EQ(after[1], "rc=0") << session.Dump();
    }
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return row.starts_with("LOG:"); }), 0)
        << session.Dump();
  }
  const std::string log = ReadBytes(Log());
  EXPECT_NE(log.find(" meeting moved\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" one\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" two\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" three\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" four\r\n"), std::string::npos) << log;
}

// Ctrl-C at the prompt gives the terminal back; under the host names the program then ends
// by SIGINT, so that the shell stops a loop around it at the first Ctrl-C (exit status 130);
// under the DOS names it ends with exit code 255 and the loop goes on.
TEST_F(LogbookFacesInTmux, CtrlCEndsByInterruptUnderTheHostNames) {
  const struct {
    std::string program;
    std::string after;  // what the shell says after the first Ctrl-C
    bool loopGoesOn;
  } cases[] = {
      {"jl", "rc=130", false},
      {"L.EXE", "rc=255", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    tmux::Session session(Shell());
    ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
    // The shell's next command: a shell stops the whole command line at an interrupted one.
    session.Type(c.program);
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.SendKeys({"C-c"});
    // The shell's prompt again, on a row of its own.
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      return std::find(rows.begin(), rows.end(), "$") != rows.end();
    })) << session.Dump();
    session.Type("echo rc=$?");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText(c.after)) << session.Dump();
    // Each round the loop goes on leaves a line in a file and clears the screen, so that the
    // next round's prompt is not the last one's, still on the screen.
    const fs::path rounds = C() / "rounds";
    session.Type("for f in a b; do " + c.program + "; echo round-$f >>rounds; clear; done; echo loop-end >>rounds");
    session.SendKeys({"Enter"});
    pid_t first = -1;
    ASSERT_TRUE(NewCopyWaitsForAKey(session, c.program, -1, first));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.SendKeys({"C-c"});
    if (c.loopGoesOn) {
      ASSERT_TRUE(PollUntil([&rounds] { return fs::exists(rounds) && ReadBytes(rounds) == "round-a\n"; }, kWaitLimit,
                            [&rounds] { return LogOrNone(rounds); }));
      pid_t second = -1;
      ASSERT_TRUE(NewCopyWaitsForAKey(session, c.program, first, second));
      ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
      session.SendKeys({"C-c"});
      ASSERT_TRUE(PollUntil([&rounds] { return ReadBytes(rounds) == "round-a\nround-b\nloop-end\n"; }, kWaitLimit,
                            [&rounds] { return LogOrNone(rounds); }));
    } else {
      ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
        return std::find(rows.begin(), rows.end(), "$") != rows.end();
      })) << session.Dump();
      session.Type("echo next-command");
      session.SendKeys({"Enter"});
      // The command's output, on a row of its own (the typed command holds the text too).
      ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
        return std::find(rows.begin(), rows.end(), "next-command") != rows.end();
      })) << session.Dump();
      EXPECT_FALSE(fs::exists(rounds));
    }
  }
}

// Ctrl-Z at the host names' prompt: the shell's own screen comes back with the job stopped;
// fg takes the alternate screen again with the prompt and what was typed on it.
TEST_F(LogbookFacesInTmux, CtrlZAtThePromptGivesTheShellsScreenBackAndFgTheProgramsAgain) {
  tmux::Session session(Shell());
  ASSERT_TRUE(session.WaitForText("$")) << session.Dump();
  session.Type("echo shell-line; jl");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.Type("typed");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: typed")) << session.Dump();
  session.SendKeys({"C-z"});
  ASSERT_TRUE(session.WaitForText("Stopped")) << session.Dump();
  EXPECT_NE(std::find(session.LastRows().begin(), session.LastRows().end(), "shell-line"), session.LastRows().end())
      << session.Dump();
  session.Type("fg; echo rc=$?");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return rows.size() >= 23 && rows[22] == "LOG: typed" &&
           std::find(rows.begin(), rows.end(), "shell-line") == rows.end();
  })) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("rc=0")) << session.Dump();
  EXPECT_NE(std::find(session.LastRows().begin(), session.LastRows().end(), "shell-line"), session.LastRows().end())
      << session.Dump();
  EXPECT_NE(ReadBytes(Log()).find(" typed\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// The prompt's editing keys: under the host names readline's, under the DOS name DOS's
// (Backspace and Esc edit, the other keys do nothing). Each case is typed under jl and under
// L.EXE: the prompt's row and cursor before Enter, then the entry in the log.

class PromptKeysInTmux : public LogbookFacesInTmux {
 protected:
  tmux::Options Prompt(const std::string& name, std::vector<std::pair<std::string, std::string>> more = {}) const {
    tmux::Options options = Shell();
    options.command = {Program(name).string()};
    options.environment.insert(options.environment.end(), more.begin(), more.end());
    options.columns = 80;
    return options;
  }
  // Items beginning with "'" are typed as they stand, those beginning with "=" wait until
  // the prompt's row reads "LOG: " and the rest, the others are tmux's key names.
  static void Send(tmux::Session& session, const std::vector<std::string>& input) {
    for (const std::string& item : input) {
      if (item.starts_with("'")) {
        session.Type(item.substr(1));
      } else if (item.starts_with("=")) {
        ASSERT_TRUE(session.WaitForRow(23, "LOG: " + item.substr(1))) << session.Dump();
      } else {
        session.SendKeys({item});
        // An Esc read together with the key behind it is Alt and that key, as from a
        // terminal: what comes after it waits until the Esc has emptied the line (a case
        // first waits for the line it empties, or the empty prompt would be there already).
        if (item == "Escape") {
          ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
        }
      }
    }
  }
  // Waits until the log ends with `ending`.
  testing::AssertionResult WaitForLogEnding(const std::string& ending) const {
    return PollUntil([&] { return fs::exists(Log()) && ReadBytes(Log()).ends_with(ending); }, kWaitLimit,
                     [&] { return "the log holds\n" + testing::PrintToString(LogOrNone(Log())); });
  }
};

struct PromptKeysCase {
  const char* name;
  std::vector<std::string> input;
  std::string hostLine;  // the line under jl
  int hostColumn;        // and the cursor's column on row 23 before Enter
  std::string dosLine;   // the line under L.EXE, the cursor at its end
};

TEST_F(PromptKeysInTmux, EditingKeysUnderEachName) {
  const PromptKeysCase cases[] = {
      {"Left inserts", {"'ac", "Left", "'b"}, "abc", 8, "acb"},
      {"Home and End", {"'bc", "Home", "'a", "End", "'d"}, "abcd", 10, "bcad"},
      {"Ctrl-A Ctrl-E Ctrl-B Ctrl-F", {"'bd", "C-a", "'a", "C-e", "C-b", "'c", "C-f", "'e"}, "abcde", 11, "bdace"},
      {"Right moves on", {"'ac", "Home", "Right", "'b"}, "abc", 8, "acb"},
      {"Backspace in the middle", {"'abxc", "Left", "BSpace"}, "abc", 8, "abx"},
      {"Delete and Ctrl-D", {"'axbyc", "Home", "Right", "DC", "Right", "C-d"}, "abc", 8, "axbyc"},
      {"Ctrl-U", {"'wrong right", "M-b", "C-u"}, "right", 6, "wrong right"},
      {"Ctrl-K", {"'keep gone", "M-b", "Left", "C-k"}, "keep", 10, "keep gone"},
      {"Ctrl-W", {"'one two/three", "C-w", "'x"}, "one x", 11, "one two/threex"},
      {"Alt-Backspace", {"'one two/three", "M-BSpace", "'x"}, "one two/x", 15, "one two/threex"},
      {"Alt-B and Alt-F", {"'one two", "M-b", "M-b", "'X", "M-f", "'Y"}, "XoneY two", 11, "one twoXY"},
      {"Ctrl-Left and Ctrl-Right", {"'one two", "C-Left", "'X", "C-Left", "C-Right", "'Y"}, "one XtwoY", 15, "one twoXY"},
      {"Esc deletes the line", {"'abc", "Left", "=abc", "Escape", "'xy"}, "xy", 8, "xy"},
  };
  for (const PromptKeysCase& c : cases) {
    for (const std::string name : {"jl", "L.EXE"}) {
      SCOPED_TRACE(name + ": " + c.name);
      fs::remove_all(C() / "LOG");
      fs::create_directories(C() / "LOG");
      tmux::Session session(Prompt(name));
      ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
      Send(session, c.input);
      const bool host = IsHostName(name);
      const std::string& line = host ? c.hostLine : c.dosLine;
      ASSERT_TRUE(session.WaitForRow(23, "LOG: " + line)) << session.Dump();
      EXPECT_EQ(session.Cursor(), std::make_pair(host ? c.hostColumn : 6 + static_cast<int>(line.size()), 23));
      session.SendKeys({"Enter"});
      ASSERT_TRUE(WaitForLogEnding(" " + line + "\r\n"));
      ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
      session.SendKeys({"Enter"});
      EXPECT_EQ(session.WaitForExit(), 0);
    }
  }
}

// Up and Down go through the lines typed in this session under the host names; under the
// DOS name they do nothing.
TEST_F(PromptKeysInTmux, UpAndDownThroughTheSessionsLines) {
  for (const std::string name : {"jl", "L.EXE"}) {
    SCOPED_TRACE(name);
    fs::remove_all(C() / "LOG");
    fs::create_directories(C() / "LOG");
    tmux::Session session(Prompt(name));
    for (const std::string line : {"first entry", "second entry"}) {
      ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
      session.Type(line);
      ASSERT_TRUE(session.WaitForRow(23, "LOG: " + line)) << session.Dump();
      session.SendKeys({"Enter"});
    }
    ASSERT_TRUE(WaitForLogEnding(" second entry\r\n"));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.Type("draft");
    session.SendKeys({"Up", "Up"});
    const bool host = IsHostName(name);
    ASSERT_TRUE(session.WaitForRow(23, host ? "LOG: first entry" : "LOG: draft")) << session.Dump();
    session.SendKeys({"Down"});
    ASSERT_TRUE(session.WaitForRow(23, host ? "LOG: second entry" : "LOG: draft")) << session.Dump();
    session.SendKeys({"Down"});
    ASSERT_TRUE(session.WaitForRow(23, "LOG: draft")) << session.Dump();
    session.SendKeys({"Up", "BSpace", "Enter"});
    ASSERT_TRUE(WaitForLogEnding(host ? " second entr\r\n" : " draf\r\n"));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.SendKeys({"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

// Ctrl-D on an empty line ends the host names' loop and records nothing; under the DOS name
// it does nothing, and only the empty line that ends the loop does.
TEST_F(PromptKeysInTmux, CtrlDOnAnEmptyLineEndsTheHostNamesLoop) {
  for (const std::string name : {"jl", "jotta", "L.EXE"}) {
    SCOPED_TRACE(name);
    fs::remove_all(C() / "LOG");
    fs::create_directories(C() / "LOG");
    tmux::Session session(Prompt(name));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.Type("kept");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForLogEnding(" kept\r\n"));
    const std::string before = ReadBytes(Log());
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.SendKeys({"C-d"});
    if (IsHostName(name)) {
      EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
      EXPECT_EQ(ReadBytes(Log()), before);
    } else {
      session.Type("x");
      ASSERT_TRUE(session.WaitForRow(23, "LOG: x")) << session.Dump();
      session.SendKeys({"Enter"});
      EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
      EXPECT_EQ(ReadBytes(Log()), before + "x\r\n");
    }
  }
}

// What is typed while a line is being written waits whole for the next read: here the
// line's sync is held up (strace), as on a slow disk, and a Ctrl-D typed right behind Enter
// still ends the loop (the terminal in its normal mode would take it for itself).
TEST_F(PromptKeysInTmux, ACtrlDTypedWhileTheLineIsWrittenEndsTheLoop) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  tmux::Options options = Prompt("jl");
  options.command = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fdatasync", "-e",
                     "inject=fdatasync:delay_enter=500000", Program("jl").string()};
  tmux::Session session(options);
  ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
  session.Type("first line");
  ASSERT_TRUE(session.WaitForRow(23, "LOG: first line")) << session.Dump();
  session.SendKeys({"Enter"});
  session.SendKeys({"C-d"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  const std::string log = LogOrNone(Log());
  EXPECT_TRUE(log.ends_with(" first line\r\n")) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;  // the opening line, the header, the entry
}

// The log folder renamed away mid-session and made again under its name: the next entry goes
// to the folder of that name, under both faces, and the folder renamed away gets no more.
TEST_F(PromptKeysInTmux, EachEntryGoesToTheFolderUnderTheLogFoldersName) {
  for (const std::string name : {"jl", "L.EXE"}) {
    SCOPED_TRACE(name);
    fs::remove_all(C() / "LOG");
    fs::remove_all(C() / "LOG.OLD");
    fs::create_directories(C() / "LOG");
    tmux::Session session(Prompt(name));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.Type("before the move");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForLogEnding(" before the move\r\n"));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    fs::rename(C() / "LOG", C() / "LOG.OLD");
    fs::create_directory(C() / "LOG");
    session.Type("after the move");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForLogEnding(" after the move\r\n"));
    EXPECT_EQ(ReadBytes(C() / "LOG.OLD" / "MAIN.LOG").find("after the move"), std::string::npos);
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    if (IsHostName(name)) {
      session.SendKeys({"C-d"});
    } else {
      session.Type("x");
      ASSERT_TRUE(session.WaitForRow(23, "LOG: x")) << session.Dump();
      session.SendKeys({"Enter"});
    }
    EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  }
}

// NO_COLOR set and not empty: the host names' prompt in the terminal's own colours; the DOS
// name keeps its light grey on black.
TEST_F(PromptKeysInTmux, NoColourUnderTheHostNamesOnly) {
  struct Case {
    std::string name;
    std::string noColour;  // empty: not set
    Colours prompt;
  };
  const Case cases[] = {
      {"jl", "1", {39, 49}},
      {"jotta", "yes", {39, 49}},
      {"jl", "", {37, 40}},
      {"L.EXE", "1", {37, 40}},
      {"JOTTA.EXE", "1", {37, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " NO_COLOR=" + c.noColour);
    std::vector<std::pair<std::string, std::string>> more;
    if (!c.noColour.empty()) more.emplace_back("NO_COLOR", c.noColour);
    tmux::Session session(Prompt(c.name, more));
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.Type("ab");
    ASSERT_TRUE(session.WaitForRow(23, "LOG: ab")) << session.Dump();
    const std::string coloured = session.RowsWithColours();
    const ColouredScreen colours(coloured);
    EXPECT_EQ(colours.At(1, 23), c.prompt) << coloured;
    EXPECT_EQ(colours.At(6, 23), c.prompt) << coloured;
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForRow(23, "LOG:")) << session.Dump();
    session.SendKeys({"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

}  // namespace
