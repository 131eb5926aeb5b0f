// SPDX-License-Identifier: MIT
// The host is not DOS: the real programs at its edges. Closed standard handles, a full disk
// and a file-size limit, logbooks started together on a new log and on yesterday's, lines
// on stable storage, FIFOs and devices that must not hold a program, a copy interrupted by
// a signal, read-only files for root, the code page's case table, the DOS devices, and
// names too long to be cut. Each promise is one table, run against build/dist.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/left_out.h"
#include "tests/support/moment.h"
#include "tests/support/poll.h"
#include "tests/support/scratch.h"
#include "tests/support/user.h"
#include "tests/support/sync_trace.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDist = JOTTA_DIST_DIR;
const std::string kJotta = (kDist / "JOTTA.EXE").string();
const std::string kInstall = (kDist / "INSTALL.EXE").string();
const std::string kView = (kDist / "VIEW.EXE").string();
const std::string kCommand = (kDist / "DOS/COMMAND.COM").string();
const std::string kStrace = "/usr/bin/strace";
// A sanitizer build's leak check cannot run under ptrace.
const std::string kTracedSanitizer = "verify_asan_link_order=0:detect_leaks=0";

// The moment the programs' clock is frozen at, and the lines a log made then starts with.
constexpr const char* kNow = "1990-07-30 09:05:00";
const std::string kHeader = "=====  7/30/1990 09:05 AM=====";
std::string NewLog(const std::string& name = "MAIN.LOG") {
  return "Opening the new file " + name + " . \r\n" + kHeader + "\r\n";
}

// One run of a program: its arguments, and what differs from a plain start.
struct Program {
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> environment;  // over the drive's own
  std::string input;             // standard input's bytes
  std::vector<int> closed;       // descriptors the program starts with closed
  fs::path cwd;                  // empty: drive C's folder
  rlim_t fileLimit = RLIM_INFINITY;
  bool fakeClock = true;         // the clock frozen at kNow (libfaketime preloaded)
  int standardOutput = -1;       // a descriptor of the test's for standard output, else a file

  Program With(const std::string& name, const std::string& value) const {
    Program changed = *this;
    changed.environment.emplace_back(name, value);
    return changed;
  }
  Program Input(const std::string& bytes) const {
    Program changed = *this;
    changed.input = bytes;
    return changed;
  }
  Program Closed(const std::vector<int>& descriptors) const {
    Program changed = *this;
    changed.closed = descriptors;
    return changed;
  }
  Program In(const fs::path& folder) const {
    Program changed = *this;
    changed.cwd = folder;
    return changed;
  }
  Program FileLimit(rlim_t bytes) const {
    Program changed = *this;
    changed.fileLimit = bytes;
    return changed;
  }
  // The host's own clock. libfaketime keeps a descriptor of its own open from before main
  // (it would take a closed descriptor 0), and it stops strace's timers.
  Program RealClock() const {
    Program changed = *this;
    changed.fakeClock = false;
    return changed;
  }
  Program Output(int fd) const {
    Program changed = *this;
    changed.standardOutput = fd;
    return changed;
  }
};

Program Started(std::vector<std::string> argv) {
  Program program;
  program.argv = std::move(argv);
  return program;
}

struct Outcome {
  int exitCode = -1;  // -1: ended by a signal or killed for taking too long
  int signal = 0;
  bool timedOut = false;
  std::string output;  // standard output
};

// A drive C in a scratch folder with a LOG folder, COMMAND.COM at C:\DOS, a printer file,
// and a distribution disk with small stand-ins for the package's files.
class HostEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stamps are made in the programs' time zone.
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_FALSE(scratch_.Path().empty());
    fs::create_directories(C() / "LOG");
    fs::create_directories(C() / "DOS");
    fs::copy_file(kCommand, C() / "DOS/COMMAND.COM");
    WriteBytes(Dist() / "JOTTA.EXE", "#!/bin/sh\n");
    fs::permissions(Dist() / "JOTTA.EXE", fs::perms(0755));
    WriteBytes(Dist() / "VIEW.EXE", "viewer");
    WriteBytes(Dist() / "JOTTA.DOC", "the manual\r\n");
  }

  fs::path C() const { return drive_.empty() ? scratch_ / "c" : drive_; }
  fs::path Dist() const { return scratch_ / "dist"; }
  fs::path Log(const std::string& name = "MAIN.LOG") const { return C() / "LOG" / name; }
  fs::path Printer() const { return scratch_ / "printer.txt"; }

  // The environment of every run: drive C, the printer, a UTF-8 locale, no terminal.
  std::vector<std::string> Environment(const Program& program) const {
    std::map<std::string, std::string> values = {{"JOTTA_DRIVE_C", C().string()},
                                                 {"JOTTA_PRN", Printer().string()},
                                                 {"HOME", scratch_.Path().string()},
                                                 {"PATH", "/usr/bin:/bin"},
                                                 {"TZ", "UTC"},
                                                 {"LANG", "C.UTF-8"},
                                                 {"TERM", "dumb"},
                                                 // libfaketime is preloaded ahead of a sanitizer build's runtime
                                                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    if (program.fakeClock) {
      values["LD_PRELOAD"] = JOTTA_LIBFAKETIME;
      values["FAKETIME"] = kNow;
    }
    for (const auto& [name, value] : program.environment) values[name] = value;
    std::vector<std::string> environment;
    for (const auto& [name, value] : values) environment.push_back(name + "=" + value);
    return environment;
  }

  // Starts the program; with a gate (a pipe's two ends), it waits until every write end of
  // the pipe is closed, so that programs started behind one gate are released together.
  pid_t Start(const Program& program, const fs::path& output, const int* gate = nullptr) {
    std::vector<std::string> environment = Environment(program);
    std::vector<std::string> arguments = program.argv;
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& text : arguments) argv.push_back(text.data());
    argv.push_back(nullptr);
    const fs::path input = output.string() + ".in";
    WriteBytes(input, program.input);
    const std::string cwd = (program.cwd.empty() ? C() : program.cwd).string();
    const auto closed = [&program](int fd) {
      return std::find(program.closed.begin(), program.closed.end(), fd) != program.closed.end();
    };

    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (gate != nullptr) {
      close(gate[1]);
      char byte = 0;
      while (read(gate[0], &byte, 1) > 0) {
      }
      close(gate[0]);
    }
    const int in = open(input.c_str(), O_RDONLY);
    const int out = program.standardOutput >= 0 ? program.standardOutput
                                                : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    close(in);
    close(out);
    for (int fd = 0; fd <= 2; ++fd) {
      if (closed(fd)) close(fd);
    }
    if (program.fileLimit != RLIM_INFINITY) {
      const rlimit limit{program.fileLimit, program.fileLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  // Waits for a program at most the usual time limit (a program that hangs is caught by it,
  // and a shorter one was met by a start or a sync stalled on a loaded machine), then kills it.
  static Outcome Wait(pid_t pid, const fs::path& output) {
    Outcome outcome;
    int status = 0;
    if (!PollUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, kWaitLimit, [] { return std::string(); })) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.timedOut = true;
    }
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.output = ReadBytes(output);
    return outcome;
  }

  Outcome Run(const Program& program) {
    const fs::path output = scratch_ / "stdout";
    return Wait(Start(program, output), output);
  }

  // Starts `logbooks` logbooks together, each recording "logbook i", and waits for them:
  // each ends with 0, and the log then holds `start` and each entry once and whole.
  testing::AssertionResult RoundOfLogbooks(int logbooks, const std::string& start,
                                           const std::function<Program(std::vector<std::string>)>& program) {
    int gate[2];
    if (pipe(gate) != 0) return testing::AssertionFailure() << "no pipe";
    std::vector<pid_t> pids;
    std::vector<fs::path> outputs;
    for (int i = 0; i < logbooks; ++i) {
      outputs.push_back(scratch_ / ("stdout" + std::to_string(i)));
      pids.push_back(Start(program({kJotta, "logbook", std::to_string(i)}), outputs.back(), gate));
    }
    close(gate[0]);
    close(gate[1]);
    std::string failures;
    for (std::size_t i = 0; i < pids.size(); ++i) {
      const Outcome run = Wait(pids[i], outputs[i]);
      if (run.exitCode != 0) {
        failures += "logbook " + std::to_string(i) + " ended with " + std::to_string(run.exitCode) +
                    (run.signal != 0 ? " by signal " + std::to_string(run.signal) : "") +
                    (run.timedOut ? " (killed: it took too long)" : "") + ": " + run.output + "\n";
      }
    }
    const std::string log = ReadBytes(Log());
    if (!failures.empty() || !log.starts_with(start)) return testing::AssertionFailure() << failures << log;
    std::multiset<std::string> entries;
    for (std::size_t at = start.size(); at < log.size();) {
      const std::size_t end = log.find("\r\n", at);
      if (end == std::string::npos) return testing::AssertionFailure() << "a line without its end:\n" << log;
      entries.insert(log.substr(at, end - at));
      at = end + 2;
    }
    std::multiset<std::string> expected;
    for (int i = 0; i < logbooks; ++i) expected.insert(" 9:05 logbook " + std::to_string(i));
    if (entries != expected) return testing::AssertionFailure() << log;
    return testing::AssertionSuccess();
  }

  // Every entry below `folder`, relative to it, sorted.
  static std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder scratch_;
  fs::path drive_;  // drive C's folder, when it is not scratch_/c
};

// Gives a file the stamp `moment`.
void Stamp(const fs::path& path, std::time_t moment) {
  const timespec times[2] = {{moment, 0}, {moment, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// ---------------------------------------------------------------------------------------
// Standard handles: a program started with 0, 1 or 2 closed opens its files elsewhere, so
// that neither the prompt nor a message lands in a file and no file is read as typed keys.

struct ClosedCase {
  std::string title;
  std::vector<int> closed;
};

// A log made on the host's clock, with its date header and the entries' times as "HH:MM".
std::string WithoutTimes(const std::string& log) {
  std::string out;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find("\r\n", at);
    end = end == std::string::npos ? log.size() : end + 2;
    std::string line = log.substr(at, end - at);
    if (line.starts_with("===== ")) line = "===== date =====\r\n";
    if (line.size() > 6 && line[2] == ':' && line[5] == ' ') line = "HH:MM" + line.substr(5);
    out += line;
    at = end;
  }
  return out;
}

TEST_F(HostEdges, ClosedStandardHandlesAreNeverAFileOfTheProgram) {
  const ClosedCase cases[] = {
      {"0", {0}}, {"1", {1}}, {"2", {2}}, {"0 and 1", {0, 1}}, {"1 and 2", {1, 2}}, {"0, 1 and 2", {0, 1, 2}},
  };
  const std::string installerAnswers = "y\ny\n\n\n\n\n\nn\nn\n";
  for (const ClosedCase& c : cases) {
    SCOPED_TRACE("closed: " + c.title);
    const bool inputClosed = c.closed.front() == 0;
    fs::remove_all(C() / "LOG");
    fs::create_directories(C() / "LOG");

    // The logbook: one word, then the prompt.
    Outcome run = Run(Started({kJotta, "word"}).Input("typed line\n\n").Closed(c.closed).RealClock());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(WithoutTimes(ReadBytes(Log())), "Opening the new file MAIN.LOG . \r\n===== date =====\r\nHH:MM word\r\n" +
                                                  std::string(inputClosed ? "" : "HH:MM typed line\r\n\r\n"));

    // The viewer on that log, which it leaves as it was.
    const std::string log = ReadBytes(Log());
    run = Run(Started({kView, "C:\\LOG\\MAIN.LOG"}).Closed(c.closed).RealClock());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(Log()), log);

    // COMMAND.COM: its message never goes into the copy.
    WriteBytes(C() / "A.TXT", "copied bytes\r\n");
    fs::remove(C() / "B.TXT");
    run = Run(Started({kCommand, "/C COPY A.TXT C:\\B.TXT"}).Closed(c.closed).RealClock());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(C() / "B.TXT"), "copied bytes\r\n");

    // The installer, all defaults: its screens never go into a batch file.
    fs::remove(C() / "V.BAT");
    run = Run(Started({kInstall}).Input(installerAnswers).Closed(c.closed).In(Dist()).RealClock());
    EXPECT_EQ(run.exitCode, 0);
    if (!inputClosed) {
      EXPECT_EQ(ReadBytes(C() / "V.BAT"),
                "if x%1 == x? goto d\r\nif x%1 == x goto a\r\ngoto b\r\n:d\r\ndir C:\\LOG\\*.*\r\ngoto fin\r\n:a\r\n"
                "LIST C:\\LOG\\main.log\r\ngoto fin\r\n:b\r\nLIST C:\\LOG\\%1\r\n:fin\r\n");
    }
  }
}

// ---------------------------------------------------------------------------------------
// No fragments: a line that does not fit leaves no part of itself, and the next entry
// starts on a line of its own.

// A small tmpfs mounted for the test, unmounted again at its end.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : where_(where) {
    fs::create_directories(where_);
    mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

  // Fills what is free with one file, to the last byte.
  void Fill() const {
    const int fd = open((where_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "f", 1) > 0) {
    }
    close(fd);
  }
  void Free() const { fs::remove(where_ / "FILLER"); }

 private:
  fs::path where_;
  bool mounted_ = false;
};

struct FullCase {
  std::string title;
  bool smallDisk;  // else a file-size limit just past the log
};

TEST_F(HostEdges, ALineThatDoesNotFitLeavesNoPartOfItself) {
  const FullCase cases[] = {{"a full tmpfs", true}, {"a file-size limit", false}};
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.title);
    SmallDisk disk(scratch_ / "small");
    if (c.smallDisk) {
      if (!disk.Mounted()) {
        SayCaseLeftOut("a full tmpfs", "mounting one is not permitted here");
        continue;
      }
      drive_ = scratch_ / "small";
      fs::create_directories(C() / "LOG");
    }
    // A log whose last page has room for 10 bytes: the line below fits only in part.
    std::string before = NewLog() + " 9:05 first entry\r\n";
    before += std::string(4096 - 10 - before.size() - 2, 'x') + "\r\n";
    WriteBytes(Log(), before);
    Stamp(Log(), Moment(1990, 7, 30, 9, 0));
    WriteBytes(C() / "OLD.TXT", "the old copy\r\n");
    WriteBytes(C() / "BIG.TXT", std::string(20000, 'b'));
    if (c.smallDisk) disk.Fill();
    const rlim_t limit = c.smallDisk ? RLIM_INFINITY : before.size() + 10;

    Outcome run = Run(Started({kJotta, "second entry, written on a full disk"}).FileLimit(limit));
    EXPECT_EQ(run.exitCode, 0) << "signal " << run.signal;
    EXPECT_EQ(run.output, "ERROR Not able to write to the log file\n");
    EXPECT_EQ(ReadBytes(Log()), before);
    // The command interpreter's copy: the old file stays whole, no temporary file is left.
    run = Run(Started({kCommand, "/C COPY BIG.TXT C:\\OLD.TXT"}).FileLimit(limit));
    EXPECT_EQ(run.exitCode, 0) << "signal " << run.signal;
    EXPECT_EQ(run.output, "Insufficient disk space\n        0 File(s) copied\n");
    EXPECT_EQ(ReadBytes(C() / "OLD.TXT"), "the old copy\r\n");

    if (c.smallDisk) disk.Free();
    run = Run(Started({kJotta, "third entry"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(Log()), before + " 9:05 third entry\r\n");
    EXPECT_EQ(Listing(C() / "LOG"), std::vector<std::string>{"MAIN.LOG"});
    for (const std::string& name : Listing(C())) EXPECT_FALSE(name.starts_with(".JOTTA-")) << name;
    drive_.clear();
  }
}

// ---------------------------------------------------------------------------------------
// A new log appears whole, and a day gets one date header, however many logbooks start at
// the same moment: N logbooks released together, round after round.

struct TogetherCase {
  std::string title;
  std::string before;  // the log before the round; empty: there is none
  std::string start;   // what the log then starts with, before the entries
};

TEST_F(HostEdges, LogbooksStartedTogetherGiveOneOpeningLineAndOneHeaderADay) {
  constexpr int kLogbooks = 8;
  constexpr int kRounds = 40;
  const std::string yesterday = "Opening the new file MAIN.LOG . \r\n=====  7/29/1990 05:00 PM=====\r\n17:00 old\r\n";
  const TogetherCase cases[] = {
      {"a missing log", "", NewLog()},
      {"a log from yesterday", yesterday, yesterday + "\r\n" + kHeader + "\r\n"},
  };
  for (const TogetherCase& c : cases) {
    SCOPED_TRACE(c.title);
    for (int round = 0; round < kRounds; ++round) {
      fs::remove(Log());
      if (!c.before.empty()) {
        WriteBytes(Log(), c.before);
        Stamp(Log(), Moment(1990, 7, 29, 17, 0));
      }
      ASSERT_TRUE(RoundOfLogbooks(kLogbooks, c.start, Started)) << "round " << round;
    }
  }
  EXPECT_EQ(Listing(C() / "LOG"), std::vector<std::string>{"MAIN.LOG"});
}

// A logbook whose prompt cannot be written (its output a pipe that nobody reads) waits in
// that write without the log's lock: another logbook still records its entry at once.
TEST_F(HostEdges, APromptThatCannotBeWrittenHoldsNoLock) {
  const struct {
    const char* title;
    std::vector<std::string> argv;
    std::string logBefore;  // what the waiting logbook has written by then
  } cases[] = {
      {"no words: the prompt at once", {kJotta}, NewLog()},
      {"one word: the prompt after its entry", {kJotta, "word"}, NewLog() + " 9:05 word\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove(Log());
    int full[2];
    ASSERT_EQ(pipe2(full, O_NONBLOCK | O_CLOEXEC), 0);
    const std::string block(4096, 'x');
    while (write(full[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);
    const int blocking = fcntl(full[1], F_GETFL) & ~O_NONBLOCK;
    ASSERT_EQ(fcntl(full[1], F_SETFL, blocking), 0);
    const pid_t waiting = Start(Started(c.argv).Output(full[1]), scratch_ / "unused");
    close(full[1]);
    // The waiting logbook has written what it had to before its prompt.
    ASSERT_TRUE(PollUntil([&] { return ReadBytes(Log()) == c.logBefore; }, kWaitLimit,
                          [&] { return testing::PrintToString(ReadBytes(Log())); }));

    const Outcome second = Run(Started({kJotta, "second", "entry"}));
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(ReadBytes(Log()), c.logBefore + " 9:05 second entry\r\n");

    // Its reader gone, the waiting logbook's prompt fails and it goes on to its end (killed,
    // it would leave libfaketime's shared memory behind).
    close(full[0]);
    EXPECT_FALSE(Wait(waiting, scratch_ / "unused").timedOut);
  }
}

// ---------------------------------------------------------------------------------------
// Durable: every line of a log is on stable storage before the logbook waits for the next
// one or ends, and every file the command interpreter writes is synced before it is closed
// (a copy before it is renamed into place).

TEST_F(HostEdges, EveryLineIsOnStableStorageBeforeTheNextWait) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  const fs::path trace = scratch_ / "trace";
  // The logbook alone gets the frozen clock.
  const Outcome run = Run(Started({kStrace, "-f", "-o", trace.string(), "-s", "256", "-E",
                                   std::string("LD_PRELOAD=") + JOTTA_LIBFAKETIME, "-E", std::string("FAKETIME=") + kNow,
                                   "-e", "trace=read,write,writev,fsync,fdatasync", kJotta, "word"})
                              .Input("one line\nanother\n\n")
                              .With("ASAN_OPTIONS", kTracedSanitizer)
                              .RealClock());
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(ReadBytes(Log()), NewLog() + " 9:05 word\r\n 9:05 one line\r\n 9:05 another\r\n\r\n");

  // A log's lines end with CR LF; what goes to standard output (not a terminal) with LF.
  std::set<long> unsynced;
  int lines = 0;
  int syncs = 0;
  for (const sync_trace::Call& call : sync_trace::Calls(ReadBytes(trace))) {
    if (sync_trace::IsWrite(call) && call.text.find("\\r\\n") != std::string::npos) {
      unsynced.insert(call.fd);
      ++lines;
    }
    if (sync_trace::IsSync(call)) syncs += static_cast<int>(unsynced.erase(call.fd));
    if (call.name == "read" && call.fd == 0) {
      EXPECT_TRUE(unsynced.empty()) << "waits with a line unsynced: " << call.text;
    }
  }
  EXPECT_TRUE(unsynced.empty()) << "ends with a line unsynced";
  EXPECT_EQ(lines, 5);   // the new log's two lines in one write, then four entries
  EXPECT_EQ(syncs, 5);   // the new log once, then each entry
}

TEST_F(HostEdges, TheCommandInterpretersFilesAreSyncedBeforeTheyAreClosed) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  const fs::path trace = scratch_ / "trace";
  WriteBytes(C() / "A.TXT", "copied\r\n");
  const Outcome run = Run(Started({kStrace, "-f", "-o", trace.string(), "-e",
                                   "trace=openat,write,writev,fsync,fdatasync,close,rename", kCommand,
                                   "/C COPY A.TXT C:\\B.TXT >C:\\OUT.TXT"})
                              .With("ASAN_OPTIONS", kTracedSanitizer)
                              .RealClock());
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(ReadBytes(C() / "B.TXT"), "copied\r\n");
  ASSERT_EQ(ReadBytes(C() / "OUT.TXT"), "        1 File(s) copied\r\n");
  const std::vector<sync_trace::Call> calls = sync_trace::Calls(ReadBytes(trace));
  const auto device = [](const std::string& path) { return path.starts_with("/dev/") || path.starts_with("/proc/"); };
  EXPECT_EQ(sync_trace::ClosedUnsynced(calls, device), std::vector<std::string>{});
  int written = 0;
  for (const sync_trace::Call& call : calls) {
    const bool forWriting = call.text.find("O_WRONLY") != std::string::npos || call.text.find("O_RDWR") != std::string::npos;
    written += call.name == "openat" && forWriting && !call.path.starts_with("/dev/");
  }
  EXPECT_GE(written, 2);  // the copy and the redirected output
}

// ---------------------------------------------------------------------------------------
// Not a regular file: a FIFO, a socket or a character device other than the DOS devices is
// never waited on.

struct NotAFileCase {
  std::string title;
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> environment;
  std::string output;
};

TEST_F(HostEdges, FifosSocketsAndEndlessDevicesNeverHoldAProgram) {
  ASSERT_EQ(mkfifo((C() / "LOG/FIFO.LOG").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((scratch_ / "printer.fifo").c_str(), 0644), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (C() / "LOG/SOCKET.LOG").string();
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  WriteBytes(C() / "A.TXT", "a\r\n");
  const std::string error = "ERROR Not able to open a log file\n";
  const std::string denied = "Access denied\n        0 File(s) copied\n";
  const std::vector<std::pair<std::string, std::string>> fifoPrinter = {{"JOTTA_PRN", (scratch_ / "printer.fifo").string()}};
  const NotAFileCase cases[] = {
      {"the viewer on a FIFO", {kView, "C:\\LOG\\FIFO.LOG"}, {}, "ERROR Not able to open C:\\LOG\\FIFO.LOG (not a regular file)\n"},
      {"the viewer on a socket", {kView, "C:\\LOG\\SOCKET.LOG"}, {}, "ERROR Not able to open C:\\LOG\\SOCKET.LOG (not a regular file)\n"},
      {"the viewer on /dev/zero", {kView, "/dev/zero"}, {}, "ERROR Not able to open /dev/zero (not a regular file)\n"},
      {"a log that is a FIFO nobody reads", {kJotta, ":FIFO.LOG", "an", "entry"}, {}, error},
      {"a log that is a socket", {kJotta, ":SOCKET.LOG", "an", "entry"}, {}, error},
      {"copying from a FIFO", {kCommand, "/C COPY C:\\LOG\\FIFO.LOG C:\\X.TXT"}, {}, denied},
      {"copying from /dev/zero", {kCommand, "/C COPY /dev/zero C:\\X.TXT"}, {}, denied},
      {"copying onto a FIFO", {kCommand, "/C COPY A.TXT C:\\LOG\\FIFO.LOG"}, {}, denied},
      {"redirecting into a FIFO", {kCommand, "/C COPY A.TXT C:\\X.TXT >C:\\LOG\\FIFO.LOG"}, {}, "File creation error\n"},
      {"appending into a FIFO", {kCommand, "/C COPY A.TXT C:\\X.TXT >>C:\\LOG\\FIFO.LOG"}, {}, "File creation error\n"},
      {"a printer that is a FIFO nobody reads", {kCommand, "/C COPY A.TXT PRN"}, fifoPrinter,
       "Write fault error writing device PRN\n        0 File(s) copied\n"},
      {"logging to that printer", {kJotta, ":PRN", "an", "entry"}, fifoPrinter, "ERROR Not able to write to the log file\n"},
  };
  for (const NotAFileCase& c : cases) {
    SCOPED_TRACE(c.title);
    const Outcome run = Run(Program{c.argv, c.environment, "", {}, {}, RLIM_INFINITY, true});
    EXPECT_FALSE(run.timedOut) << "held";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.output);
  }
  close(listener);
  EXPECT_FALSE(fs::exists(C() / "X.TXT"));
  EXPECT_TRUE(fs::is_fifo(C() / "LOG/FIFO.LOG"));
}

// ---------------------------------------------------------------------------------------
// The child of `parent` (a strace) that runs `name`, once a temporary file has appeared in
// `folder`; -1 when none appears in time.
pid_t ChildOnceATemporaryFileIsIn(pid_t parent, const std::string& name, const fs::path& folder) {
  const auto temporary = [&] {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with(".JOTTA-")) return true;
    }
    return false;
  };
  if (!PollUntil(temporary, kWaitLimit, [] { return std::string(); })) return -1;
  return ChildPid(parent, name);
}

// A copy interrupted by a signal leaves no temporary file: each write of the copy is held
// back by strace long enough for the signal to come in the middle of it.

TEST_F(HostEdges, ACopyEndedBySignalLeavesNoTemporaryFile) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  WriteBytes(C() / "BIG.BIN", std::string(1 << 20, 'b'));
  // SIGKILL cannot be caught: its copy's temporary file is removed by the next copy made
  // in that folder, once its maker is gone.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    WriteBytes(C() / "DEST.BIN", "the old destination");
    const fs::path output = scratch_ / "stdout";
    const pid_t strace = Start(Started({kStrace, "-f", "-o", "/dev/null", "-e", "trace=write", "-e",
                                        "inject=write:delay_enter=200000", kCommand, "/C COPY BIG.BIN C:\\DEST.BIN"})
                                   .With("ASAN_OPTIONS", kTracedSanitizer)
                                   .RealClock(),
                               output);
    // The temporary file is there once the copy has begun; then the signal goes to the
    // interpreter (strace's child).
    const pid_t interpreter = ChildOnceATemporaryFileIsIn(strace, "COMMAND.COM", C());
    ASSERT_GT(interpreter, 0) << "the copy never began";
    kill(interpreter, signal);
    const Outcome run = Wait(strace, output);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.signal == signal || run.exitCode == 128 + signal) << run.signal << " " << run.exitCode;
    EXPECT_EQ(ReadBytes(C() / "DEST.BIN"), "the old destination");
    if (signal == SIGKILL) {
      EXPECT_EQ(Listing(C()).size(), 6u);
      WriteBytes(C() / "SMALL.TXT", "small");
      EXPECT_EQ(Run(Started({kCommand, "/C COPY SMALL.TXT C:\\SMALL.BAK"})).output, "        1 File(s) copied\n");
      fs::remove(C() / "SMALL.TXT");
      fs::remove(C() / "SMALL.BAK");
    }
    EXPECT_EQ(Listing(C()), (std::vector<std::string>{"BIG.BIN", "DEST.BIN", "DOS", "DOS/COMMAND.COM", "LOG"}));
  }
}

// ---------------------------------------------------------------------------------------
// Read-only: a file with no write permission bit for anyone is read-only for root too.

struct ReadOnlyCase {
  std::string title;
  std::vector<std::string> argv;
  fs::path file;
  std::string output;
};

TEST_F(HostEdges, AReadOnlyFileIsNeverWrittenEvenByRoot) {
  const std::string kept = "kept as it was\r\n";
  const ReadOnlyCase cases[] = {
      {"a log", {kJotta, "an", "entry"}, Log(), "ERROR Not able to open a log file\n"},
      {"a log switched to", {kJotta, ":NOTES.TXT", "an", "entry"}, Log("NOTES.TXT"), "ERROR Not able to open a log file\n"},
      {"a copy's destination", {kCommand, "/C COPY A.TXT C:\\RO.TXT"}, C() / "RO.TXT", "Access denied\n        0 File(s) copied\n"},
      {"a redirection", {kCommand, "/C COPY A.TXT C:\\B.TXT >C:\\RO.TXT"}, C() / "RO.TXT", "File creation error\n"},
      {"an appending redirection", {kCommand, "/C COPY A.TXT C:\\B.TXT >>C:\\RO.TXT"}, C() / "RO.TXT", "File creation error\n"},
  };
  WriteBytes(C() / "A.TXT", "new\r\n");
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.title);
    WriteBytes(c.file, kept);
    fs::permissions(c.file, fs::perms(0444));
    const Outcome run = Run(Started(c.argv));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(ReadBytes(c.file), kept);
    fs::permissions(c.file, fs::perms(0644));
    fs::remove(c.file);
  }
  // A write bit for anyone at all is enough, for root; anyone else's own bits decide.
  if (!RunByRoot()) GTEST_SKIP() << kNeedsRoot << "a log root may write by its group's write bit alone";
  WriteBytes(Log(), NewLog());
  fs::permissions(Log(), fs::perms(0404 | 0020));
  EXPECT_EQ(Run(Started({kJotta, "an", "entry"})).exitCode, 0);
  EXPECT_EQ(ReadBytes(Log()), NewLog() + " 9:05 an entry\r\n");
}

// ---------------------------------------------------------------------------------------
// The case table: names are compared and made upper-cased through code page 437's file-name
// table, so "café" and "CAFE" are one file.

struct CaseTableCase {
  std::string first;   // the name, typed in a UTF-8 locale
  std::string cp437;   // the same in code page 437, as the log's opening line holds it
  std::string second;  // another spelling of it
  std::string host;    // the one file both name
};

TEST_F(HostEdges, AccentedLettersAreOneFileInEitherCase) {
  const CaseTableCase cases[] = {
      {"café", "caf\x82", "CAFE", "CAFE"},
      {"äöü.log", "\x84\x94\x81.log", "ÄÖÜ.LOG", "ÄÖÜ.LOG"},
      {"çæåñ", "\x87\x91\x86\xA4", "ÇÆÅÑ", "ÇÆÅÑ"},
      {"ÿèêëïîìô.òóû", "\x98\x8A\x88\x89\x8B\x8C\x8D\x93.\x95\xA2\x96", "yeeeiiio.oou", "YEEEIIIO.OOU"},
      {"úáíéâàù", "\xA3\xA0\xA1\x82\x83\x85\x97", "UAIEAAU", "UAIEAAU"},
  };
  for (const CaseTableCase& c : cases) {
    SCOPED_TRACE(c.first);
    fs::remove_all(C() / "LOG");
    fs::create_directories(C() / "LOG");
    EXPECT_EQ(Run(Started({kJotta, ":" + c.first, "first"})).exitCode, 0);
    EXPECT_EQ(Run(Started({kJotta, ":" + c.second, "second"})).exitCode, 0);
    std::vector<std::string> logs = {c.host, "MAIN.LOG"};
    std::sort(logs.begin(), logs.end());
    EXPECT_EQ(Listing(C() / "LOG"), logs);
    EXPECT_EQ(ReadBytes(Log(c.host)), NewLog(c.cp437) + " 9:05 first\r\n 9:05 second\r\n");

    // COPY onto one spelling, then onto the other: one file, holding the second copy.
    fs::create_directories(C() / "COPIES");
    WriteBytes(C() / "ONE.TXT", "one");
    WriteBytes(C() / "TWO.TXT", "two");
    EXPECT_EQ(Run(Started({kCommand, "/C COPY ONE.TXT C:\\COPIES\\" + c.first})).output, "        1 File(s) copied\n");
    EXPECT_EQ(Run(Started({kCommand, "/C COPY TWO.TXT C:\\COPIES\\" + c.second})).output, "        1 File(s) copied\n");
    EXPECT_EQ(Listing(C() / "COPIES"), std::vector<std::string>{c.host});
    EXPECT_EQ(ReadBytes(C() / "COPIES" / c.host), "two");
    fs::remove_all(C() / "COPIES");
  }
}

// ---------------------------------------------------------------------------------------
// The DOS devices, in any folder, with or without an extension or a trailing ":".

struct DeviceCase {
  std::string name;     // as a log switch names it (behind C:\LOG\), and as COPY's destination
  std::string logged;   // what the entry " 9:05 x y" gives on standard output
  bool printed;         // whether it reaches the printer
  std::string copied;   // what COPY says
};

TEST_F(HostEdges, DeviceNamesAreDevicesInAnyFolder) {
  // A serial port is never ready: the entry is not recorded, and the logbook says so.
  const std::string kNotWritten = "ERROR Not able to write to the log file\n";
  const std::string copied = "        1 File(s) copied\n";
  const DeviceCase cases[] = {
      {"NUL", "", false, copied},
      {"nul.txt", "", false, copied},
      {"CON", " 9:05 x y\n", false, "a\r\n" + copied},
      {"con.log", " 9:05 x y\n", false, "a\r\n" + copied},
      {"Con:", " 9:05 x y\n", false, "a\r\n" + copied},
      {"AUX", kNotWritten, false, "Not ready error writing device AUX\n        0 File(s) copied\n"},
      {"com1", kNotWritten, false, "Not ready error writing device COM1\n        0 File(s) copied\n"},
      {"COM4.DAT", kNotWritten, false, "Not ready error writing device COM4\n        0 File(s) copied\n"},
      {"COM3:", kNotWritten, false, "Not ready error writing device COM3\n        0 File(s) copied\n"},
      {"PRN", "", true, copied},
      {"LPT1", "", true, copied},
      {"lpt3.log", "", true, copied},
  };
  WriteBytes(C() / "A.TXT", "a\r\n");
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Printer());
    Outcome run = Run(Started({kJotta, ":" + c.name, "x", "y"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.logged);
    EXPECT_EQ(ReadBytes(Printer()), c.printed ? " 9:05 x y\r\n" : "");

    fs::remove(Printer());
    run = Run(Started({kCommand, "/C COPY A.TXT C:\\LOG\\" + c.name}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.copied);
    EXPECT_EQ(ReadBytes(Printer()), c.printed ? "a\r\n" : "");
    EXPECT_EQ(Listing(C() / "LOG"), std::vector<std::string>{"MAIN.LOG"});
  }
}

// ---------------------------------------------------------------------------------------
// Whole names: a name that a program would have to cut to 79 characters names no file.

TEST_F(HostEdges, ANameTooLongToBeCutIsNotFound) {
  // 80 characters: cut to 79, the name would lose the extension's last letter and name the
  // file NNNNNNNN.T, which is another one.
  const std::string folder = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDDD\\";
  const std::string name = std::string(37, 'N') + ".TX";
  ASSERT_EQ(folder.size() + name.size(), 80u);
  const fs::path other = C() / "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/NNNNNNNN.T";
  WriteBytes(other, "another file\r\n");

  // The viewer's command line.
  Outcome run = Run(Started({kView, folder + name}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "ERROR Not able to open " + folder + name + " (path not found)\n");

  // The log directory (40 characters) and a switch's log name (40).
  run = Run(Started({kJotta, ":" + name, "an", "entry"}).With("LOGDIR", folder));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "ERROR Not able to open a log file\n");
  EXPECT_EQ(ReadBytes(other), "another file\r\n");
  EXPECT_EQ(Listing(other.parent_path()), (std::vector<std::string>{"MAIN.LOG", "NNNNNNNN.T"}));
}

// ---------------------------------------------------------------------------------------
// A log on every file system: made where it cannot be made aside and linked (FAT and exFAT
// through FUSE, hard links refused, no /proc), whole under logbooks started together, and
// whole after a kill at any point of a new day's first entry.

// Runs `argv` under strace with each of `injections` (strace's inject= expressions), the
// clock frozen inside the traced program alone (libfaketime would stop strace's timers).
// A program that a signal ends runs on the host's clock: libfaketime leaves its shared
// memory behind then, named by the process id, and a later process of that id would fail.
Program Injected(const std::vector<std::string>& injections, std::vector<std::string> argv, bool fakeClock = true) {
  std::vector<std::string> traced = {kStrace, "-f", "-qq", "-o", "/dev/null"};
  if (fakeClock) {
    for (const std::string& variable : {std::string("LD_PRELOAD=") + JOTTA_LIBFAKETIME, std::string("FAKETIME=") + kNow}) {
      traced.push_back("-E");
      traced.push_back(variable);
    }
  }
  for (const std::string& injection : injections) {
    traced.push_back("-e");
    traced.push_back("inject=" + injection);
  }
  traced.insert(traced.end(), argv.begin(), argv.end());
  return Started(traced).With("ASAN_OPTIONS", kTracedSanitizer).RealClock();
}

// A shell command's standard output, its last line end cut; empty when it failed.
std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pclose(pipe) != 0) return {};
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

enum class Volume { None, Fat, ExFat };

// A small FAT or exFAT image mounted through FUSE at `where`, unmounted at the end; where
// FUSE, the tools or a loop device are missing it is not mounted and Why() says why.
class FuseVolume {
 public:
  FuseVolume(Volume kind, const fs::path& image, const fs::path& where) : where_(where) {
    if (kind == Volume::None) return;
    fs::create_directories(where_);
    if (!fs::exists("/dev/fuse")) {
      why_ = "/dev/fuse is missing";
      return;
    }
    const std::string img = image.string();
    if (kind == Volume::Fat) {
      if (std::system(("truncate -s 16M " + img + " && mkfs.vfat " + img + " >/dev/null 2>&1").c_str()) != 0 ||
          std::system(("fusefat -o rw+ " + img + " " + where_.string() + " >/dev/null 2>&1").c_str()) != 0) {
        why_ = "fusefat or mkfs.vfat is missing or cannot mount (tools/deps.sh installs them)";
        return;
      }
    } else {
      if (std::system(("truncate -s 16M " + img + " && mkfs.exfat " + img + " >/dev/null 2>&1").c_str()) != 0) {
        why_ = "mkfs.exfat is missing (tools/deps.sh installs it)";
        return;
      }
      // exfat-fuse run by root takes a block device only.
      loop_ = CommandOutput("losetup -f --show " + img + " 2>/dev/null");
      if (loop_.empty() ||
          std::system(("mount.exfat-fuse " + loop_ + " " + where_.string() + " >/dev/null 2>&1").c_str()) != 0) {
        why_ = "exfat-fuse or a loop device is missing";
        return;
      }
    }
    struct stat inside {};
    struct stat outside {};
    mounted_ = stat(where_.c_str(), &inside) == 0 && stat(where_.parent_path().c_str(), &outside) == 0 &&
               inside.st_dev != outside.st_dev;
    if (!mounted_) why_ = "the volume did not mount";
  }
  ~FuseVolume() {
    // An ordinary user's FUSE volume is unmounted through fusermount.
    if (mounted_ && umount2(where_.c_str(), MNT_DETACH) != 0) {
      (void)std::system(("fusermount -u -z " + where_.string() + " >/dev/null 2>&1").c_str());
    }
    if (!loop_.empty()) (void)std::system(("losetup -d " + loop_ + " 2>/dev/null").c_str());
  }
  FuseVolume(const FuseVolume&) = delete;
  FuseVolume& operator=(const FuseVolume&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  fs::path where_;
  std::string loop_;
  std::string why_;
  bool mounted_ = false;
};

struct FileSystemCase {
  std::string title;
  Volume volume;
  std::vector<std::string> injections;
};

const FileSystemCase kFileSystems[] = {
    {"FAT through fusefat", Volume::Fat, {}},
    {"exFAT through exfat-fuse", Volume::ExFat, {}},
    {"hard links refused", Volume::None, {"link,linkat:error=EPERM"}},
    {"hard links not supported", Volume::None, {"link,linkat:error=EOPNOTSUPP"}},
    {"no /proc", Volume::None, {"access:error=ENOENT"}},
    {"no /proc and no hard links", Volume::None, {"access:error=ENOENT", "link,linkat:error=EPERM"}},
    {"no /proc, no hard links, no rename that never replaces", Volume::None,
     {"access:error=ENOENT", "link,linkat:error=EPERM", "renameat2:error=EINVAL"}},
    // sshfs gives EPERM, not EEXIST, where the name is taken.
    {"the name taken given as EPERM", Volume::None, {"access:error=ENOENT", "link,linkat,renameat2:error=EPERM"}},
};

// Whether the case can run here; says why not when it cannot.
bool Ready(const FileSystemCase& c, const FuseVolume& volume) {
  if (c.volume != Volume::None && !volume.Mounted()) {
    SayCaseLeftOut(c.title, volume.Why());
    return false;
  }
  if (!c.injections.empty() && !fs::exists(kStrace)) {
    SayCaseLeftOut(c.title, "strace is not installed (tools/deps.sh installs it)");
    return false;
  }
  return true;
}

TEST_F(HostEdges, ANewLogIsMadeOnEveryFileSystem) {
  for (const FileSystemCase& c : kFileSystems) {
    SCOPED_TRACE(c.title);
    FuseVolume volume(c.volume, scratch_ / "volume.img", scratch_ / "volume");
    if (!Ready(c, volume)) continue;
    if (volume.Mounted()) drive_ = scratch_ / "volume";
    fs::create_directories(C() / "LOG");
    fs::remove(Log());
    const std::vector<std::string> first = {kJotta, "hello", "there"};
    Outcome run = Run(c.injections.empty() ? Started(first) : Injected(c.injections, first));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    run = Run(Started({kJotta, "again"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(Log()), NewLog() + " 9:05 hello there\r\n 9:05 again\r\n");
    EXPECT_EQ(Listing(C() / "LOG"), std::vector<std::string>{"MAIN.LOG"});
    drive_.clear();
  }
}

// Logbooks started together on a missing log where it is made by name: one opening line
// and one header. (fusefat itself loses lines of concurrent appenders: exFAT stands for FAT.)
TEST_F(HostEdges, LogbooksStartedTogetherWhereNoLogCanBeMadeAside) {
  constexpr int kLogbooks = 8;
  constexpr int kRounds = 10;
  for (const FileSystemCase& c : kFileSystems) {
    if (c.volume == Volume::Fat) continue;
    SCOPED_TRACE(c.title);
    FuseVolume volume(c.volume, scratch_ / "volume.img", scratch_ / "volume");
    if (!Ready(c, volume)) continue;
    if (volume.Mounted()) drive_ = scratch_ / "volume";
    fs::create_directories(C() / "LOG");
    for (int round = 0; round < kRounds; ++round) {
      fs::remove(Log());
      const auto program = [&c](std::vector<std::string> argv) {
        return c.injections.empty() ? Started(std::move(argv)) : Injected(c.injections, std::move(argv));
      };
      ASSERT_TRUE(RoundOfLogbooks(kLogbooks, NewLog(), program)) << "round " << round;
      ASSERT_EQ(Listing(C() / "LOG"), std::vector<std::string>{"MAIN.LOG"});
    }
    drive_.clear();
  }
}

// A write that fails in a piped session: said at once, and every later line is recorded.
TEST_F(HostEdges, AFailedWriteIsSaidAndThePipedSessionGoesOn) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  // The new log's lines are the first write and sync, "word" the second, "one" the third.
  const struct {
    std::string title;
    std::string injection;
    std::string said;
  } cases[] = {{"a full disk", "writev:error=ENOSPC:when=3", "ERROR Not able to write to the log file\n"},
               {"a quota", "writev:error=EDQUOT:when=3", "ERROR Not able to write to the log file\n"},
               {"an I/O error", "writev:error=EIO:when=3", "ERROR Not able to write to the log file\n"},
               {"a failed sync", "fdatasync:error=EIO:when=3", "ERROR The line is in the log file but may not be on the disk\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove(Log());
    const Outcome run = Run(Injected({c.injection}, {kJotta, "word"}).Input("one\ntwo\n\n"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    const std::string log = ReadBytes(Log());
    EXPECT_TRUE(log.starts_with(NewLog() + " 9:05 word\r\n")) << log;
    EXPECT_TRUE(log.ends_with(" 9:05 two\r\n\r\n")) << log;
  }
}

// A kill at any point of a new day's first entry leaves the log as it was or with the empty
// line, the header and the entry whole: they go out in one write. The program is killed at
// each of its calls from the log's open on, in turn (strace counts each call by its name).
TEST_F(HostEdges, AKillAnywhereInANewDaysFirstEntryLeavesNoHalfOfIt) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  const std::string yesterday = NewLog().substr(0, 34) + "=====  7/29/1990 05:00 PM=====\r\n17:00 old\r\n";
  const auto restore = [&] {
    WriteBytes(Log(), yesterday);
    Stamp(Log(), Moment(1990, 7, 29, 17, 0));
  };
  // On the host's clock: the day's header and the entry, whatever their times.
  const std::string whole = WithoutTimes(yesterday) + "\r\n===== date =====\r\nHH:MM new day\r\n";
  restore();
  const fs::path trace = scratch_ / "trace";
  std::vector<std::string> traced = Injected({}, {kJotta, "new", "day"}, false).argv;
  traced[4] = trace.string();  // strace's -o
  ASSERT_EQ(Run(Started(traced).With("ASAN_OPTIONS", kTracedSanitizer).RealClock()).exitCode, 0);
  ASSERT_EQ(WithoutTimes(ReadBytes(Log())), whole);

  std::map<std::string, int> seen;
  bool logOpened = false;
  int kills = 0;
  for (const sync_trace::Call& call : sync_trace::Calls(ReadBytes(trace))) {
    const int occurrence = ++seen[call.name];
    logOpened = logOpened || call.path.ends_with("MAIN.LOG");
    if (!logOpened || call.name == "exit_group") continue;
    SCOPED_TRACE("killed at " + call.text);
    restore();
    Run(Injected({call.name + ":signal=SIGKILL:when=" + std::to_string(occurrence)}, {kJotta, "new", "day"}, false));
    const std::string log = ReadBytes(Log());
    ASSERT_TRUE(log == yesterday || WithoutTimes(log) == whole) << log;
    ASSERT_EQ(Listing(C() / "LOG"), std::vector<std::string>{"MAIN.LOG"});
    ++kills;
  }
  EXPECT_GT(kills, 5);
}

// ---------------------------------------------------------------------------------------
// The lock file, where the log's own lock cannot be had (flock refused): one left by a
// holder that is gone is removed; one held, or one that cannot be judged or removed, is
// said at once with its path, maker and age, and after a bounded wait the entry goes on.

// This machine's name and boot, as a lock file's maker names them.
std::string ThisHost() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}
std::string ThisBoot() {
  std::string boot = ReadBytes("/proc/sys/kernel/random/boot_id");
  while (!boot.empty() && boot.back() == '\n') boot.pop_back();
  return boot;
}

TEST_F(HostEdges, ALockFileInTheWayIsJudgedOrSaidNeverWaitedOnInSilence) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  const std::string host = ThisHost();
  const std::string boot = ThisBoot();
  // A replica whose name is this machine's up to its sixteenth character.
  const std::string replica = (host + std::string(16, 'x')).substr(0, 16) + "-replica-2";
  const struct {
    std::string title;
    std::string says;  // the lock file's text
    long age;          // seconds
    std::vector<std::string> injections;
    std::string said;  // on the screen; empty: nothing
    bool left;         // the lock file is still there at the end
    fs::perms mode = fs::perms(0644);
  } cases[] = {
      {"left by a process of this boot that is gone", host + " " + boot + " 999999 0123456789abcdef\n", 5, {}, "", false},
      {"left in an earlier boot", host + " another-boot " + std::to_string(getpid()) + " 0123456789abcdef\n", 5, {}, "", false},
      {"another machine's, a minute old", "far-away " + boot + " 42 0123456789abcdef\n", 120, {}, "", false},
      {"another machine's, held",
       "far-away " + boot + " 42 0123456789abcdef\n", 1, {},
       "is held (made by far-away, process 42, ", true},
      {"a replica's named alike", replica + " " + boot + " 42 0123456789abcdef\n", 1, {},
       "is held (made by " + replica + ", process 42, ", true},
      {"empty, its maker killed before it wrote", "", 1, {}, "is empty (maker unknown, ", true},
      {"another machine's, a minute old, not ours to remove", "far-away " + boot + " 42 0123456789abcdef\n", 120,
       {"unlink,unlinkat:error=EACCES"}, "cannot be removed (made by far-away, process 42, 12", true},
      {"made under umask 077 by another user", "far-away " + boot + " 42 0123456789abcdef\n", 1, {},
       "cannot be read (maker unknown, ", true, fs::perms::none},
  };
  const fs::path lock = C() / "LOG" / ".MAIN.LOG.LCK";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.mode == fs::perms::none && geteuid() == 0) {
      SayCaseLeftOut(c.title, "root reads every file");
      continue;
    }
    WriteBytes(Log(), "old\r\n");
    WriteBytes(lock, c.says);
    fs::permissions(lock, c.mode);
    Stamp(lock, std::time(nullptr) - c.age);
    std::vector<std::string> injections = {"flock:error=ENOLCK"};
    injections.insert(injections.end(), c.injections.begin(), c.injections.end());
    const Outcome run = Run(Injected(injections, {kJotta, "the", "entry"}, false));
    EXPECT_EQ(run.exitCode, 0);
    if (c.said.empty()) {
      EXPECT_EQ(run.output, "");
    } else {
      const std::string first = "ERROR The log's lock file " + lock.string() + " " + c.said;
      EXPECT_TRUE(run.output.starts_with(first)) << run.output;
      EXPECT_NE(run.output.find("\nERROR The entry goes on without the log's lock file " + lock.string() + "\n"), std::string::npos)
          << run.output;
    }
    EXPECT_TRUE(ReadBytes(Log()).ends_with(" the entry\r\n")) << ReadBytes(Log());
    EXPECT_EQ(fs::exists(lock), c.left);
    fs::remove(lock);
  }
}

// Standard output a pipe whose reader has gone: the logbook reads and records every line,
// whether the command line or the prompt loop writes first.
TEST_F(HostEdges, AClosedStandardOutputCostsNoEntry) {
  const struct {
    std::string title;
    std::vector<std::string> argv;
    std::string log;
  } cases[] = {{"the prompt loop", {kJotta}, NewLog() + " 9:05 a b\r\n 9:05 c d\r\n\r\n"},
               {"a word, then the prompt loop", {kJotta, "word"}, NewLog() + " 9:05 word\r\n 9:05 a b\r\n 9:05 c d\r\n\r\n"},
               {"a command-line entry", {kJotta, "two", "words"}, NewLog() + " 9:05 two words\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove(Log());
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const Outcome run = Run(Started(c.argv).Input("a b\nc d\n\n").Output(ends[1]));
    close(ends[1]);
    EXPECT_EQ(run.signal, 0) << strsignal(run.signal);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(Log()), c.log);
  }
}

// COPY gives its copy the source's permission bits less the umask, as cp does without -p:
// never set-user-ID or set-group-ID (root copying a user's program must not make it run as
// root), and a file open to all is not open to all under umask 077.
TEST_F(HostEdges, ACopyTakesTheSourcesModeLessTheUmaskAndNoSetIdBits) {
  const struct {
    mode_t source;
    mode_t mask;
    mode_t copy;
  } cases[] = {{04755, 022, 0755}, {02755, 022, 0755}, {06777, 077, 0700}, {01777, 022, 0755},
               {0666, 077, 0600},  {0644, 022, 0644},  {0755, 0, 0755}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " under umask " + std::to_string(c.mask));
    WriteBytes(C() / "PROG.EXE", "program");
    ASSERT_EQ(chmod((C() / "PROG.EXE").c_str(), c.source), 0);
    fs::remove(C() / "COPY.EXE");
    const mode_t saved = umask(c.mask);
    const Outcome run = Run(Started({kCommand, "/C COPY PROG.EXE C:\\COPY.EXE"}));
    umask(saved);
    EXPECT_EQ(run.output, "        1 File(s) copied\n");
    struct stat info {};
    ASSERT_EQ(stat((C() / "COPY.EXE").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.copy);
  }
}

// A new log made under a hidden name (no /proc) and ended by a signal before its link: no
// hidden file stays, the program still ends by that signal, and a later logbook makes the
// log.
TEST_F(HostEdges, ASignalBeforeANewLogIsLinkedLeavesNoHiddenFile) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove(Log());
    const fs::path output = scratch_ / "stdout";
    const pid_t strace =
        Start(Injected({"access:error=ENOENT", "link:delay_enter=1000000"}, {kJotta, "an", "entry"}, false), output);
    const pid_t logbook = ChildOnceATemporaryFileIsIn(strace, "JOTTA.EXE", C() / "LOG");
    ASSERT_GT(logbook, 0) << "no new log was begun";
    kill(logbook, signal);
    const Outcome run = Wait(strace, output);
    EXPECT_FALSE(run.timedOut);
    EXPECT_NE(run.exitCode, 0);
    // A signal that comes while the link is made is taken once it is made: the log is there
    // then, whole.
    const std::vector<std::string> left = Listing(C() / "LOG");
    if (left.empty()) continue;
    EXPECT_EQ(left, std::vector<std::string>{"MAIN.LOG"});
    EXPECT_EQ(WithoutTimes(ReadBytes(Log())), "Opening the new file MAIN.LOG . \r\n===== date =====\r\n");
  }
  fs::remove(Log());
  EXPECT_EQ(Run(Started({kJotta, "later"})).exitCode, 0);
  EXPECT_EQ(ReadBytes(Log()), NewLog() + " 9:05 later\r\n");
}

// The installer killed, or finding the disk full, while it writes V.BAT or P.BAT: the old
// batch files stay whole. A full disk ends it with the report and no hidden file behind; a
// kill's hidden file goes with the next installation.
TEST_F(HostEdges, ABatchFileKilledOrOnAFullDiskLeavesTheOldOneWhole) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  const std::string answers = "y\ny\n\n\n\n\n\nn\nn\n";
  // V.BAT's twelve lines are the installer's writes 1 to 12, P.BAT's eight 13 to 20; each
  // file has one sync before its rename and its folder one after it.
  const struct {
    std::string title;
    std::string injection;
    bool killed;
    bool viewDone;  // V.BAT was put in place before the failure
  } cases[] = {{"killed at V.BAT's first line", "writev:signal=SIGKILL:when=1", true, false},
               {"killed at V.BAT's last line", "writev:signal=SIGKILL:when=12", true, false},
               {"killed at V.BAT's sync", "fsync:signal=SIGKILL:when=1", true, false},
               {"killed at P.BAT's first line", "writev:signal=SIGKILL:when=13", true, true},
               {"killed at P.BAT's sync", "fsync:signal=SIGKILL:when=3", true, true},
               {"a full disk at V.BAT's first line", "writev:error=ENOSPC:when=1", false, false},
               {"a full disk at V.BAT's last line", "writev:error=ENOSPC:when=12", false, false},
               {"a full disk at P.BAT's last line", "writev:error=ENOSPC:when=20", false, true},
               {"a failed sync of V.BAT", "fsync:error=EIO:when=1", false, false}};
  const std::string oldView = "the earlier V.BAT\r\n";
  const std::string oldPrint = "the earlier P.BAT\r\n";
  const auto hidden = [this] {
    std::vector<std::string> names;
    for (const std::string& name : Listing(C())) {
      if (name.starts_with(".JOTTA-")) names.push_back(name);
    }
    return names;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    WriteBytes(C() / "V.BAT", oldView);
    WriteBytes(C() / "P.BAT", oldPrint);
    const Outcome run = Run(Injected({c.injection}, {kInstall}, false).Input(answers).In(Dist()));
    EXPECT_FALSE(run.timedOut);
    if (!c.viewDone) {
      EXPECT_EQ(ReadBytes(C() / "V.BAT"), oldView);
    }
    EXPECT_EQ(ReadBytes(C() / "P.BAT"), oldPrint);
    if (c.killed) {
      EXPECT_EQ(hidden().size(), 1u) << "the kill came before or after the batch file";
    } else {
      EXPECT_NE(run.exitCode, 0);
      EXPECT_NE(run.output.find("Runtime error "), std::string::npos) << run.output;
      EXPECT_EQ(hidden(), std::vector<std::string>{});
    }
  }
  // The batch file that replaces a user's stays the user's, though root installs.
  if (!RunByRoot()) GTEST_SKIP() << kNeedsRoot << "a batch file of another user's (chown)";
  ASSERT_EQ(chown((C() / "V.BAT").c_str(), 1234, 1234), 0);
  ASSERT_EQ(Run(Started({kInstall}).Input(answers).In(Dist())).exitCode, 0);
  struct stat view {};
  ASSERT_EQ(stat((C() / "V.BAT").c_str(), &view), 0);
  EXPECT_EQ(view.st_uid, 1234u);
  EXPECT_EQ(view.st_gid, 1234u);
  EXPECT_TRUE(ReadBytes(C() / "V.BAT").starts_with("if x%1 == x? goto d\r\n"));
  EXPECT_TRUE(ReadBytes(C() / "P.BAT").starts_with("if x%1 == x goto a\r\n"));
  EXPECT_EQ(hidden(), std::vector<std::string>{});
}

}  // namespace
