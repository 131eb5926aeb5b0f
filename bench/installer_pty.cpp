// SPDX-License-Identifier: MIT
// Measures the installer on a real pseudo-terminal of 80x25: the bytes written for each
// screen, from the key that asks for it to the installer's next wait for a key, and for
// each typed character of an answer and a Backspace. The answers are the defaults (Enter),
// except NOTES for the log directory, so that the AUTOEXEC.BAT step is offered. Prints a
// Markdown table, then a line saying how the run ended.
//   installer_pty INSTALL.EXE DRIVE_FOLDER PRINTER_FILE [CAPTURE_FILE]
// The installer runs in the folder of INSTALL.EXE with the drive folder as C:, the printer
// file as PRN; CAPTURE_FILE, when given, receives everything the terminal was sent.
//
// A step ends when the installer sleeps in poll again (it polls only to wait for a key)
// having slept at least once since the key was sent, read from /proc/PID/syscall and
// /proc/PID/status; then what is still on its way is read until 30 ms of quiet. Without
// those files a step ends after 300 ms of quiet.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int StepLimitMs = 10000;
constexpr int DrainQuietMs = 30;
constexpr int FallbackQuietMs = 300;

// The first number of a /proc file's line that starts with `key` (the whole file when the
// key is empty); -1 when the file cannot be read or holds no number there.
long ProcNumber(pid_t pid, const char* file, const char* key) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), file);
  std::FILE* in = std::fopen(path, "r");
  if (in == nullptr) return -1;
  long value = -1;
  char line[512];
  const std::size_t keyLength = std::strlen(key);
  while (std::fgets(line, sizeof line, in) != nullptr) {
    if (std::strncmp(line, key, keyLength) != 0) continue;
    char* end = nullptr;
    const long number = std::strtol(line + keyLength, &end, 10);
    if (end != line + keyLength) value = number;
    break;
  }
  std::fclose(in);
  return value;
}

bool CanWatch(pid_t pid) { return ProcNumber(pid, "syscall", "") != -1 || ProcNumber(pid, "status", "Pid:") != -1; }

// Whether the process sleeps in poll: /proc/PID/syscall starts with the call's number
// while the process is blocked in it ("running" otherwise).
bool SleepsInPoll(pid_t pid) {
  const long call = ProcNumber(pid, "syscall", "");
#ifdef SYS_poll
  if (call == SYS_poll) return true;
#endif
  return call == SYS_ppoll;
}

long Sleeps(pid_t pid) { return ProcNumber(pid, "status", "voluntary_ctxt_switches:"); }

enum class Ending { KeyWait, Quiet, Closed, TimedOut };

struct Capture {
  std::string bytes;
  double ms = 0;  // from the key to the wait for the next one (or to the end)
  Ending ending = Ending::TimedOut;
};

// Appends what is readable now; false once the terminal has closed.
bool ReadAvailable(int fd, std::string& bytes, int waitMs) {
  char buffer[65536];
  struct pollfd ready {fd, POLLIN, 0};
  if (poll(&ready, 1, waitMs) <= 0) return true;
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  bytes.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Sends `keys` (none for the first screen) and reads until the installer waits for the
// next key, or until the terminal closes when `toTheEnd`.
Capture Step(const PtyChild& child, bool watch, std::string_view keys, bool toTheEnd) {
  Capture capture;
  const long sleepsBefore = watch ? Sleeps(child.pid) : -1;
  const auto start = Clock::now();
  const auto elapsedMs = [&start] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  if (!keys.empty() && write(child.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    return capture;
  }
  auto lastByte = Clock::now();
  for (;;) {
    const std::size_t before = capture.bytes.size();
    if (!ReadAvailable(child.master, capture.bytes, 1)) {
      capture.ms = elapsedMs();
      capture.ending = Ending::Closed;
      return capture;
    }
    if (capture.bytes.size() != before) lastByte = Clock::now();
    if (elapsedMs() > StepLimitMs) {
      capture.ms = elapsedMs();
      return capture;
    }
    if (toTheEnd) continue;
    if (watch) {
      if (Sleeps(child.pid) > sleepsBefore && SleepsInPoll(child.pid)) {
        capture.ms = elapsedMs();
        capture.bytes += ReadUntilQuiet(child.master, DrainQuietMs);
        capture.ending = Ending::KeyWait;
        return capture;
      }
    } else if (!capture.bytes.empty() &&
               std::chrono::duration<double, std::milli>(Clock::now() - lastByte).count() > FallbackQuietMs) {
      capture.ms = elapsedMs() - FallbackQuietMs;
      capture.ending = Ending::Quiet;
      return capture;
    }
  }
}

// What the console sends before every program it starts, once the screen is up to date:
// default colours and the cursor shown.
constexpr std::string_view BeforeChild = "\x1b[0m\x1b[?25h";

struct Row {
  std::string label;
  std::size_t bytes;
  double ms;
};

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::KeyWait: return "key wait";
    case Ending::Quiet: return "quiet";
    case Ending::Closed: return "terminal closed";
    case Ending::TimedOut: return "timed out";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: installer_pty INSTALL.EXE DRIVE_FOLDER PRINTER_FILE [CAPTURE_FILE]\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string directory = program.substr(0, program.find_last_of('/') + 1);
  const PtyChild child = StartOnPty(program.c_str(), {}, {{"JOTTA_DRIVE_C", argv[2]}, {"JOTTA_PRN", argv[3]}},
                                    directory.empty() ? nullptr : directory.c_str());
  if (child.pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  const bool watch = CanWatch(child.pid);

  struct Key {
    const char* label;  // what the bytes after this key show
    std::string_view keys;
  };
  // The log directory's answer is typed as NOTEX, Backspace, S.
  const Key keys[] = {
      {"introduction (help page 5)", ""},
      {"preview of the questions", "\r"},
      {"question 1, boot drive", "\r"},
      {"question 2, install drive", "\r"},
      {"question 3, program directory", "\r"},
      {"question 4, log directory", "\r"},
      {"typed N", "N"},
      {"typed O", "O"},
      {"typed T", "T"},
      {"typed E", "E"},
      {"typed X", "X"},
      {"Backspace", "\x7f"},
      {"typed S", "S"},
      {"question 5, file lister (after NOTES and Enter)", "\r"},
      {"", "\r"},  // the copying and the AUTOEXEC.BAT question, split below
      {"manual question", "\r"},
      {"closing page, to the end of the program", "\r"},
  };
  const std::size_t count = sizeof keys / sizeof keys[0];

  std::vector<Row> rows;
  std::string everything;
  std::string failedAt;
  std::string copying;
  for (std::size_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    const Capture capture = Step(child, watch, keys[i].keys, last);
    everything += capture.bytes;
    const Ending expected = last ? Ending::Closed : (watch ? Ending::KeyWait : Ending::Quiet);
    if (capture.ending != expected) {
      failedAt = std::string(keys[i].label[0] != '\0' ? keys[i].label : "copying") + ": " + EndingName(capture.ending);
      break;
    }
    if (keys[i].label[0] != '\0') {
      rows.push_back({keys[i].label, capture.bytes.size(), capture.ms});
      continue;
    }
    // Before each COPY the screen is brought up to date and handed over; after each it is
    // sent whole again, as what the program wrote is unknown. The screen sent after the
    // last COPY holds the AUTOEXEC.BAT question.
    std::vector<std::size_t> ends;
    for (std::size_t at = capture.bytes.find(BeforeChild); at != std::string::npos;
         at = capture.bytes.find(BeforeChild, at + 1)) {
      ends.push_back(at + BeforeChild.size());
    }
    std::size_t from = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
      rows.push_back({k == 0 ? "copying screen, as the first COPY starts" :
                               "copying screen again, whole, after COPY " + std::to_string(k) + " of " +
                                   std::to_string(ends.size()),
                      ends[k] - from, -1});
      from = ends[k];
    }
    copying = capture.bytes.substr(0, from);
    rows.push_back({"AUTOEXEC.BAT question, whole, after the last COPY", capture.bytes.size() - from, -1});
    rows.push_back({"all of the above, from the Enter to the wait for a key", capture.bytes.size(), capture.ms});
  }
  // A run that went wrong is ended here rather than answered blindly.
  if (!failedAt.empty()) kill(child.pid, SIGTERM);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.master);

  if (argc == 5) {
    if (std::FILE* out = std::fopen(argv[4], "wb")) {
      std::fwrite(everything.data(), 1, everything.size(), out);
      std::fclose(out);
    }
  }

  std::printf("| Screen or key | Bytes | Key to next key wait (ms) |\n|---|---:|---:|\n");
  for (const Row& row : rows) {
    if (row.ms < 0) {
      std::printf("| %s | %zu | |\n", row.label.c_str(), row.bytes);
    } else {
      std::printf("| %s | %zu | %.1f |\n", row.label.c_str(), row.bytes, row.ms);
    }
  }
  std::printf("| whole run | %zu | |\n", everything.size());
  std::printf("\n");
  if (copying.find("Making Directories") == std::string::npos) {
    std::printf("The directories screen (\"Making Directories\") was never sent: the copying screen replaced it\n"
                "in the screen model before the terminal was next brought up to date.\n");
  } else {
    std::printf("The directories screen (\"Making Directories\") was sent: its bytes are in the first copying row.\n");
  }
  std::printf("Steps ended by: %s; exit status %d%s%s.\n", watch ? "the installer sleeping in poll" : "300 ms of quiet",
              WIFEXITED(status) ? WEXITSTATUS(status) : -1, failedAt.empty() ? "" : "; FAILED at ",
              failedAt.c_str());
  return failedAt.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
