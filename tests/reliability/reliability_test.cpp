// SPDX-License-Identifier: MIT
// The logbook loses nothing: many writers on one log, a full disk, an unopenable log, a kill
// in the middle of the prompt loop.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/poll.h"
#include "tests/support/scratch.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kJotta = std::string(JOTTA_DIST_DIR) + "/JOTTA.EXE";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A scratch drive C with its log directory, and the logbook started on it.
class Drive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.Path().empty());
    fs::create_directory(root_ / "LOG");
  }

  fs::path Log() const { return root_ / "LOG" / "MAIN.LOG"; }
  // What the last program started wrote on its standard output (not a terminal).
  fs::path Output() const { return root_ / "stdout.txt"; }

  struct Child {
    pid_t pid = -1;
    int stdinFd = -1;
  };

  // Starts JOTTA.EXE with the words; with `pipeInput` its standard input is a pipe we keep.
  Child Start(const std::vector<std::string>& words, bool pipeInput = false, rlim_t fileLimit = RLIM_INFINITY) {
    std::vector<std::string> envStrings = {"JOTTA_DRIVE_C=" + root_.Path().string(), "TERM=dumb", "LANG=C.UTF-8",
                                           "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (auto& s : envStrings) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> argStrings = {kJotta};
    argStrings.insert(argStrings.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int inPipe[2] = {-1, -1};
    if (pipeInput) {
      EXPECT_EQ(pipe(inPipe), 0);
    }
    // Only async-signal-safe calls between fork and exec: the writers run in threads.
    const std::string outPath = Output().string();
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
      if (pipeInput) {
        dup2(inPipe[0], 0);
        close(inPipe[0]);
        close(inPipe[1]);
      } else {
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
      }
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      if (fileLimit != RLIM_INFINITY) {
        // A disk that is full past the log's present size: writes fail as ENOSPC would.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileLimit, fileLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execve(argv[0], argv.data(), env.data());
      _exit(127);
    }
    if (pipeInput) {
      close(inPipe[0]);
      child.stdinFd = inPipe[1];
    }
    return child;
  }

  static int Wait(const Child& child) {
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (child.stdinFd >= 0) close(child.stdinFd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  int Run(const std::vector<std::string>& words, rlim_t fileLimit = RLIM_INFINITY) {
    return Wait(Start(words, false, fileLimit));
  }

  ScratchFolder root_;
};

TEST_F(Drive, EightWritersAtOnceLoseAndMixNothing) {
  constexpr int kWriters = 8;
  constexpr int kEntries = 500;
  std::vector<std::thread> writers;
  std::vector<int> failures(kWriters, 0);
  std::vector<int> lastStatus(kWriters, 0);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int e = 0; e < kEntries; ++e) {
        const int status =
            Run({"writer", std::to_string(w), "entry", std::to_string(e), "padding-to-make-the-line-longer"});
        if (status != 0) {
          ++failures[static_cast<std::size_t>(w)];
          lastStatus[static_cast<std::size_t>(w)] = status;
        }
      }
    });
  }
  for (auto& t : writers) t.join();
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(failures[static_cast<std::size_t>(w)], 0)
        << "writer " << w << ", last exit status " << lastStatus[static_cast<std::size_t>(w)];
  }

  std::set<std::string> seen;
  int entries = 0;
  for (const std::string& line : SplitLines(ReadBytes(Log()))) {
    if (line.find("writer ") == std::string::npos) continue;
    ++entries;
    // " H:MM writer W entry E padding..." and nothing else on the line.
    std::size_t at = line.find(" writer ");
    ASSERT_NE(at, std::string::npos) << line;
    std::string body = line.substr(at + 1);
    EXPECT_TRUE(body.ends_with(" padding-to-make-the-line-longer")) << "mixed line: " << line;
    EXPECT_TRUE(seen.insert(body).second) << "twice: " << line;
  }
  EXPECT_EQ(entries, kWriters * kEntries);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kEntries));
}

TEST_F(Drive, FullDiskKeepsEveryByteTheLogHeld) {
  ASSERT_EQ(Run({"first", "entry"}), 0);
  const std::string before = ReadBytes(Log());
  ASSERT_FALSE(before.empty());
  // Not one byte more fits.
  EXPECT_EQ(Run({"second", "entry"}, static_cast<rlim_t>(before.size())), 0);
  EXPECT_EQ(ReadBytes(Log()), before);
  // Room for a few bytes only: whatever reaches the disk, what was there stays.
  EXPECT_EQ(Run({"third", "entry"}, static_cast<rlim_t>(before.size() + 5)), 0);
  EXPECT_EQ(ReadBytes(Log()).substr(0, before.size()), before);
}

TEST_F(Drive, UnopenableLogIsReportedAndNothingIsEmptied) {
  // A folder where the log should be: it can be neither appended to nor created.
  fs::create_directory(Log());
  WriteBytes(Log() / "inside.txt", "kept\r\n");
  EXPECT_EQ(Run({"an", "entry"}), 0);
  EXPECT_EQ(ReadBytes(Log() / "inside.txt"), "kept\r\n");
  EXPECT_EQ(ReadBytes(Output()), "ERROR Not able to open a log file\n");
}

TEST_F(Drive, KillInThePromptLoopKeepsEveryRecordedLine) {
  Child child = Start({}, /*pipeInput=*/true);
  const std::string lines[] = {"first typed line", "second typed line", "third typed line"};
  for (const std::string& line : lines) {
    std::string typed = line + "\n";
    ASSERT_EQ(write(child.stdinFd, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  // Wait (bounded) until the third line is in the log, then kill without warning.
  ASSERT_TRUE(PollUntil([&] { return ReadBytes(Log()).find("third typed line") != std::string::npos; }, kWaitLimit,
                        [&] { return testing::PrintToString(ReadBytes(Log())); }));
  kill(child.pid, SIGKILL);
  EXPECT_EQ(Wait(child), 1000 + SIGKILL);
  const std::string log = ReadBytes(Log());
  for (const std::string& line : lines) EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line;
}

}  // namespace
