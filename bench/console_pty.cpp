// SPDX-License-Identifier: MIT
// Measures the console on a real pseudo-terminal of 80x25: the bytes of one prompt screen,
// of one typed character and of one Backspace, the time from a key to its echo, and the
// cost of a command-line entry (whose end clears the screen) against /bin/true on the
// same terminal. Prints a Markdown table.
//   console_pty JOTTA.EXE DRIVE_FOLDER
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sends one key and waits for the first byte of its echo; gives the microseconds and adds
// the bytes of the whole echo to `bytes`.
double KeyToEcho(int fd, char key, std::size_t& bytes) {
  char buffer[4096];
  const auto start = Clock::now();
  if (write(fd, &key, 1) != 1) return -1;
  struct pollfd wait {fd, POLLIN, 0};
  if (poll(&wait, 1, 2000) <= 0) return -1;
  const auto end = Clock::now();
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) bytes += static_cast<std::size_t>(n);
  bytes += ReadUntilQuiet(fd, 20).size();
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Microseconds from start to exit of a program on a fresh terminal, median of `runs`.
double RunMedian(const char* program, std::vector<const char*> args, const char* drive, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    PtyChild child = StartOnPty(program, args, {{"JOTTA_DRIVE_C", drive}});
    ReadUntilQuiet(child.master, 1000);  // until the terminal closes
    int status = 0;
    waitpid(child.pid, &status, 0);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    close(child.master);
  }
  return Percentile(times, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_pty JOTTA.EXE DRIVE_FOLDER\n");
    return 2;
  }
  const char* jotta = argv[1];
  const char* drive = argv[2];

  PtyChild child = StartOnPty(jotta, {}, {{"JOTTA_DRIVE_C", drive}});
  const std::string prompt = ReadUntilQuiet(child.master, 300);
  std::size_t typedBytes = 0;
  std::size_t backspaceBytes = 0;
  std::vector<double> latencies;
  const int rounds = 200;
  for (int i = 0; i < rounds; ++i) {
    latencies.push_back(KeyToEcho(child.master, 'a', typedBytes));
    latencies.push_back(KeyToEcho(child.master, 0x7f, backspaceBytes));
  }
  // A typed line and Enter: the line is recorded and the prompt comes back on a cleared
  // screen. Then an empty line, which ends the loop.
  (void)!write(child.master, "meeting moved", 13);
  ReadUntilQuiet(child.master, 100);
  (void)!write(child.master, "\r", 1);
  const std::string again = ReadUntilQuiet(child.master, 300);
  (void)!write(child.master, "\r", 1);
  ReadUntilQuiet(child.master, 500);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.master);

  const int runs = 200;
  const double trueMedian = RunMedian("/bin/true", {}, drive, runs);
  const double entryMedian = RunMedian(jotta, {"meeting", "moved", "to", "Friday"}, drive, runs);

  std::printf("| Measure | Value |\n|---|---|\n");
  std::printf("| bytes of the first prompt screen (clear, cursor, \"LOG: \") | %zu |\n", prompt.size());
  std::printf("| bytes of the prompt after a typed line (line end, typed text blanked) | %zu |\n", again.size());
  std::printf("| bytes per typed character (echo) | %.1f |\n", static_cast<double>(typedBytes) / rounds);
  std::printf("| bytes per Backspace (echo) | %.1f |\n", static_cast<double>(backspaceBytes) / rounds);
  std::printf("| key to echo, median (us) | %.0f |\n", Percentile(latencies, 0.5));
  std::printf("| key to echo, 95th percentile (us) | %.0f |\n", Percentile(latencies, 0.95));
  std::printf("| /bin/true on a pty, start to end, median of %d (us) | %.0f |\n", runs, trueMedian);
  std::printf("| command-line entry on a pty (clears the screen at its end), median of %d (us) | %.0f |\n", runs,
              entryMedian);
  std::printf("| exit status of the interactive run | %d |\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
