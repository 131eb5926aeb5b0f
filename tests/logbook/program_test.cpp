// SPDX-License-Identifier: MIT
// JOTTA.EXE as a process: started on a scratch drive C with its clock frozen by libfaketime
// (preloaded directly: the faketime wrapper's semaphore sometimes fails when many start at
// once), its output not a terminal, typed lines taken from its standard input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

const std::string kJotta = std::string(JOTTA_DIST_DIR) + "/JOTTA.EXE";
const std::string kVersion = "    JOTTA                   Version 2.0                  7/30/90   ";
const std::string kError = "ERROR Not able to open a log file\n";

struct Outcome {
  int exitCode = -1;
  std::string output;
};

class JottaTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(c_ / "LOG"); }

  // Runs JOTTA.EXE at the moment `when` ("1990-07-30 09:05:00", local time; empty: the
  // real clock) with the words; `input` is its standard input.
  Outcome Run(const std::vector<std::string>& words, const std::string& when = "1990-07-30 09:05:00",
              const std::string& input = "") {
    const fs::path in = work_ / (tag_ + "stdin");
    const fs::path out = work_ / (tag_ + "stdout");
    WriteBytes(in, input);
    std::map<std::string, std::string> env = {{"JOTTA_DRIVE_C", c_.Path().string()},
                                              {"PATH", "/usr/bin:/bin"},
                                              {"TZ", "UTC"},
                                              {"LANG", "C.UTF-8"},
                                              {"TERM", "dumb"},
                                              // libfaketime is preloaded ahead of a sanitizer build's runtime
                                              {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    if (!when.empty()) {
      env["LD_PRELOAD"] = JOTTA_LIBFAKETIME;
      env["FAKETIME"] = when;
    }
    for (const auto& [name, value] : env_) env[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
    for (const std::string& name : unset_) std::erase_if(envStrings, [&](const std::string& s) { return s.starts_with(name + "="); });
    std::vector<std::string> args = {kJotta};
    args.insert(args.end(), words.begin(), words.end());

    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Outcome outcome;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.output = ReadBytes(out);
    return outcome;
  }

  std::string Log(const std::string& name = "MAIN.LOG") const { return ReadBytes(c_ / "LOG" / name); }
  static std::string NewLog(const std::string& name, const std::string& header = "=====  7/30/1990 09:05 AM=====") {
    return "Opening the new file " + name + " . \r\n" + header + "\r\n";
  }

  ScratchFolder c_, d_, work_;
  std::map<std::string, std::string> env_;
  std::vector<std::string> unset_;
  std::string tag_;  // names this process's input and output files in work_
};

TEST_F(JottaTest, TheWorkedExample) {
  EXPECT_EQ(Run({"called", "the", "bank"}).exitCode, 0);
  EXPECT_EQ(Run({"meeting", "moved", "to", "Friday"}, "1990-07-30 14:30:00").exitCode, 0);
  EXPECT_EQ(Run({"sent", "the", "contract"}, "1990-07-31 08:15:00").exitCode, 0);
  EXPECT_EQ(Log(),
            "Opening the new file MAIN.LOG . \r\n"
            "=====  7/30/1990 09:05 AM=====\r\n"
            " 9:05 called the bank\r\n"
            "14:30 meeting moved to Friday\r\n"
            "\r\n"
            "=====  7/31/1990 08:15 AM=====\r\n"
            " 8:15 sent the contract\r\n");
}

struct VersCase {
  const char* logDir;  // nullptr: LOGDIR unset
  std::string reported;
};

TEST_F(JottaTest, VersReportsTheDefaultLogAndTouchesNoFile) {
  const VersCase cases[] = {
      {nullptr, "C:\\LOG\\MAIN.LOG"},
      {"", "C:\\LOG\\MAIN.LOG"},
      {"D", "C:\\LOG\\MAIN.LOG"},
      {"D:\\NOTES\\", "D:\\NOTES\\MAIN.LOG"},
      {"/tmp/x/", "/tmp/x/MAIN.LOG"},
      // Cut to its first 40 characters.
      {"D:\\A_VERY_LONG\\DIRECTORY\\NAME\\THAT_GOES_ON\\AND_ON\\", "D:\\A_VERY_LONG\\DIRECTORY\\NAME\\THAT_GOES_MAIN.LOG"},
  };
  for (const VersCase& test : cases) {
    env_.clear();
    unset_.clear();
    if (test.logDir == nullptr) {
      unset_.push_back("LOGDIR");
    } else {
      env_["LOGDIR"] = test.logDir;
    }
    const Outcome outcome = Run({"VERS", "and", "more"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, kVersion + test.reported + "\n") << (test.logDir ? test.logDir : "unset");
  }
  EXPECT_EQ(kVersion.size() + std::string("C:\\LOG\\MAIN.LOG").size(), 82u);
  EXPECT_TRUE(fs::is_empty(c_ / "LOG"));
}

TEST_F(JottaTest, LogDirNamesTheFolderOfTheLogs) {
  env_["JOTTA_DRIVE_D"] = d_.Path().string();
  fs::create_directory(d_ / "NOTES");
  env_["LOGDIR"] = "D:\\NOTES\\";
  EXPECT_EQ(Run({"on", "drive", "D"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(d_ / "NOTES" / "MAIN.LOG"), NewLog("MAIN.LOG") + " 9:05 on drive D\r\n");
  // Without the closing "\" the log's name is written straight behind the folder's.
  env_["LOGDIR"] = "D:\\NOTES";
  EXPECT_EQ(Run({"no", "backslash"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(d_ / "NOTESMAI.LOG"), NewLog("MAIN.LOG") + " 9:05 no backslash\r\n");
  // A host folder is used as it stands.
  env_["LOGDIR"] = (d_ / "host folder").string() + "/";
  fs::create_directory(d_ / "host folder");
  EXPECT_EQ(Run({"host", "path"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(d_ / "host folder" / "MAIN.LOG"), NewLog("MAIN.LOG") + " 9:05 host path\r\n");
  EXPECT_TRUE(fs::is_empty(c_ / "LOG"));
}

TEST_F(JottaTest, SwitchWordsOnTheCommandLine) {
  EXPECT_EQ(Run({";work", "called", "Bob"}).exitCode, 0);
  EXPECT_EQ(Run({":work", "x"}).exitCode, 0);
  EXPECT_EQ(Run({":work"}).exitCode, 0);  // a lone switch: no entry, then the prompt loop
  EXPECT_EQ(Log(), NewLog("MAIN.LOG"));
  EXPECT_EQ(Log("WORK"), NewLog("work") + " 9:05 called Bob\r\nx\r\n");
}

// PRN is a device, never a log of another day: the printer gets the entry and no header,
// whenever the host file behind it was last printed to.
TEST_F(JottaTest, ASwitchToThePrinterPrintsTheEntryAlone) {
  const fs::path printed = d_ / "printed";
  WriteBytes(printed, "printed a year before\r\n");
  fs::last_write_time(printed, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
  env_["JOTTA_PRN"] = printed.string();
  EXPECT_EQ(Run({":PRN", "to", "paper"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(printed), "printed a year before\r\n 9:05 to paper\r\n");
  EXPECT_EQ(Log(), NewLog("MAIN.LOG"));
}

TEST_F(JottaTest, EntriesAreCutAtEightyCharacters) {
  const std::string word(100, 'w');
  EXPECT_EQ(Run({word, "two"}).exitCode, 0);
  EXPECT_EQ(Run({}, "1990-07-30 09:05:00", word + "\n\n").exitCode, 0);
  const std::string entry = " 9:05 " + std::string(80, 'w') + "\r\n";
  EXPECT_EQ(Log(), NewLog("MAIN.LOG") + entry + entry + "\r\n");
}

TEST_F(JottaTest, ThePromptLoopRecordsEveryTypedLine) {
  const std::string typed =
      "ok\n"
      ":work\n"
      ";work called Bob\n"
      ":work x\n"
      ":work  two\n"
      ":MAIN.LOG\n"
      " :work\n"
      "a:b\n"
      "a;b\n"
      "x\n"
      "never read\n";
  const Outcome outcome = Run({"hello"}, "1990-07-30 14:30:00", typed);
  EXPECT_EQ(outcome.exitCode, 0);
  const std::string header = "=====  7/30/1990 02:30 PM=====";
  EXPECT_EQ(Log(), NewLog("MAIN.LOG", header) +
                       "14:30 hello\r\n"
                       "14:30 ok\r\n"
                       "\r\n"
                       "14:30  :work\r\n"
                       "14:30 a:b\r\n"
                       "14:30 a;b\r\n"
                       "x\r\n");
  EXPECT_EQ(Log("WORK"), NewLog("work", header) +
                             "\r\n"
                             "14:30 called Bob\r\n"
                             "x\r\n"
                             "14:30  two\r\n");
}

TEST_F(JottaTest, AnEmptyLineEndsTheLoopAndIsRecorded) {
  EXPECT_EQ(Run({}, "1990-07-30 09:05:00", "first\n\nnot read\n").exitCode, 0);
  EXPECT_EQ(Log(), NewLog("MAIN.LOG") + " 9:05 first\r\n\r\n");
}

TEST_F(JottaTest, TheEndOfTheInputEndsTheLoopRecordingNothingMore) {
  const Outcome outcome = Run({"vers"}, "1990-07-30 09:05:00", "typed\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(Log(), NewLog("MAIN.LOG") + " 9:05 vers\r\n 9:05 typed\r\n");
}

TEST_F(JottaTest, ALogThatCannotBeOpenedIsReported) {
  // The default log's folder is missing.
  fs::remove(c_ / "LOG");
  Outcome outcome = Run({"an", "entry"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.output, kError);
  EXPECT_TRUE(fs::is_empty(c_.Path()));

  // A folder stands where the log should be; what it holds stays.
  fs::create_directories(c_ / "LOG" / "MAIN.LOG");
  WriteBytes(c_ / "LOG" / "MAIN.LOG" / "inside.txt", "kept\r\n");
  outcome = Run({"an", "entry"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.output, kError);
  EXPECT_EQ(ReadBytes(c_ / "LOG" / "MAIN.LOG" / "inside.txt"), "kept\r\n");
}

TEST_F(JottaTest, ASwitchToAnUnopenableLogKeepsTheLinesBeforeIt) {
  // ::x names the log ":x", which no DOS name can be.
  const Outcome outcome = Run({}, "1990-07-30 09:05:00", "before the switch\n::x\nafter\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.output.ends_with(kError)) << outcome.output;
  EXPECT_EQ(Log(), NewLog("MAIN.LOG") + " 9:05 before the switch\r\n");

  // An empty name, typed or on the command line, names the folder itself.
  const Outcome typed = Run({}, "1990-07-30 09:05:00", ": some text\n");
  EXPECT_EQ(typed.exitCode, 0);
  EXPECT_TRUE(typed.output.ends_with(kError)) << typed.output;
  const Outcome lone = Run({":", "entry"});
  EXPECT_EQ(lone.exitCode, 0);
  EXPECT_EQ(lone.output, kError);
  EXPECT_EQ(Log(), NewLog("MAIN.LOG") + " 9:05 before the switch\r\n");
  EXPECT_TRUE(fs::is_regular_file(c_ / "LOG" / "MAIN.LOG"));
  EXPECT_EQ(std::distance(fs::directory_iterator(c_ / "LOG"), fs::directory_iterator{}), 1);
}

// On the real clock: a faked one stamps a file only when it is closed, and a logbook that
// opens the log in between would see the host's stamp of another day.
TEST_F(JottaTest, TwoLogbooksAppendingAtOnceLoseNothing) {
  constexpr int kEntries = 40;
  auto writer = [this](const std::string& name) {
    for (int i = 0; i < kEntries; ++i) EXPECT_EQ(Run({name, "entry", std::to_string(i)}, "").exitCode, 0);
  };
  // Each writer in its own process, so that the two really run side by side.
  const pid_t other = fork();
  if (other == 0) {
    tag_ = "second-";
    writer("second");
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  writer("first");
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::map<std::string, int> seen;
  const std::string log = Log();
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t end = log.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without its end";
    const std::string line = log.substr(start, end - start);
    start = end + 2;
    const std::size_t entry = line.find(" entry ");
    if (entry == std::string::npos) {
      // Only the opening line, and a header (with its blank line) at midnight.
      EXPECT_TRUE(line.empty() || line.starts_with("Opening the new file ") || line.starts_with("===== ")) << line;
      continue;
    }
    ++seen[line.substr(6)];
  }
  for (const char* name : {"first", "second"}) {
    for (int i = 0; i < kEntries; ++i) {
      EXPECT_EQ(seen[std::string(name) + " entry " + std::to_string(i)], 1) << name << " " << i;
    }
  }
  EXPECT_EQ(seen.size(), 2u * kEntries);
}

}  // namespace
