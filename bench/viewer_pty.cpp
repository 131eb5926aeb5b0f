// SPDX-License-Identifier: MIT
// The viewer against less on a real pseudo-terminal of 80x25, on the same logs: the time
// from the start to the first screen, the time for End and for a search whose only match
// lies near the end, the time the viewer takes to count all the lines against `wc -l`'s,
// and the peak resident memory of a whole run. Prints a Markdown table.
//   viewer_pty make-log FILE BYTES     writes a log of real-looking entries of about BYTES
//   viewer_pty VIEW.EXE LESS SMALL_LOG BIG_LOG
//   viewer_pty VIEW.EXE - SMALL_LOG BIG_LOG    the viewer's figures and wc's alone
//
// A log made here has a date header for every day, entries through each day, one line
// "... the needle in the HAYSTACK" at 99% of its length and "... LASTQXZ" as its last line.
// A step ends when the marker it waits for has arrived: text in capitals that no other line
// holds in the same columns, so that it reaches the terminal whole even from a renderer that
// sends only the cells that changed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::string_view Needle = "needle in the";
constexpr std::string_view NeedleMarker = "HAYSTACK";
constexpr const char* RegexNeedle = "needle.in th[aeiou]";  // a regular expression for the same line
constexpr std::string_view LastMarker = "LASTQXZ";
constexpr std::string_view FirstMarker = "Opening the new file";
constexpr std::string_view LessPrompt = "LESSREADY";
constexpr std::string_view ViewStatusEnd = "q quit";
constexpr int StepLimitMs = 30000;

int MakeLog(const char* path, long long bytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  static const char* const what[] = {"called the bank about the loan", "meeting moved to Friday",
                                     "sent the contract to Ann",       "lunch with the team",
                                     "reviewed the budget for March", "printer out of paper again",
                                     "backup of drive C done",        "phoned Bob, no answer",
                                     "wrote the weekly report",       "ordered new diskettes"};
  std::string buffer;
  buffer.reserve(1 << 21);
  long long written = 0;
  long long lines = 0;
  bool needle = false;
  const auto flush = [&] {
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    written += static_cast<long long>(buffer.size());
    buffer.clear();
  };
  const auto line = [&](const std::string& text) {
    buffer += text;
    buffer += "\r\n";
    ++lines;
    if (buffer.size() >= (1 << 20)) flush();
  };
  line("Opening the new file BIG.LOG . ");
  unsigned seed = 1;
  for (long long day = 0;; ++day) {
    const int month = static_cast<int>(day / 28 % 12) + 1;
    const int dayOfMonth = static_cast<int>(day % 28) + 1;
    const int year = 1990 + static_cast<int>(day / 336);
    char text[96];
    if (day > 0) line("");
    std::snprintf(text, sizeof text, "===== %2d/%2d/%4d 08:%02d AM=====", month, dayOfMonth, year, static_cast<int>(day % 60));
    line(text);
    for (int minute = 8 * 60; minute < 18 * 60; minute += 7 + static_cast<int>(seed % 13)) {
      seed = seed * 1103515245u + 12345u;
      const long long total = written + static_cast<long long>(buffer.size());
      if (!needle && total >= bytes / 100 * 99) {
        std::snprintf(text, sizeof text, "%2d:%02d the needle in the HAYSTACK", minute / 60, minute % 60);
        line(text);
        needle = true;
        continue;
      }
      if (total >= bytes) {
        std::snprintf(text, sizeof text, "%2d:%02d %.*s", minute / 60, minute % 60, static_cast<int>(LastMarker.size()),
                      LastMarker.data());
        line(text);
        flush();
        std::fclose(out);
        std::printf("%lld\n", lines);
        return 0;
      }
      std::snprintf(text, sizeof text, "%2d:%02d %s", minute / 60, minute % 60, what[(seed >> 16) % 10]);
      line(text);
    }
  }
}

// Reads until `marker` has arrived, at most `limitMs`; gives the milliseconds from `start`,
// or -1. What was read stays in `bytes`.
double WaitFor(int fd, std::string_view marker, Clock::time_point start, std::string& bytes, int limitMs) {
  char buffer[65536];
  for (;;) {
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (bytes.find(marker) != std::string::npos) return elapsed;
    if (elapsed > limitMs) return -1;
    struct pollfd ready {fd, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return -1;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// Sends `keys` and waits for `marker` in what follows them.
double Step(const PtyChild& child, std::string_view keys, std::string_view marker, int limitMs) {
  std::string bytes = ReadUntilQuiet(child.master, 0);  // what came before does not count
  bytes.clear();
  const auto start = Clock::now();
  if (write(child.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return -1;
  return WaitFor(child.master, marker, start, bytes, limitMs);
}

// Ends the program with `quit` and gives its peak resident memory in KiB.
long Quit(const PtyChild& child, std::string_view quit) {
  (void)!write(child.master, quit.data(), quit.size());
  ReadUntilQuiet(child.master, 200);
  int status = 0;
  struct rusage usage {};
  if (wait4(child.pid, &status, 0, &usage) < 0) return -1;
  close(child.master);
  return usage.ru_maxrss;
}

struct Program {
  const char* path;
  std::vector<const char*> arguments;  // before the file's name
  std::string_view ready;              // the marker of its first screen
  std::string_view end;                // the key for End
  std::string_view home;
  std::string_view quit;
  bool opensAtEnd = false;
};

std::vector<EnvSetting> Environment() {
  // less as it comes: no input preprocessor, no history file, no options from LESS.
  return {{"LESSOPEN", ""}, {"LESSCLOSE", ""}, {"LESS", ""}, {"LESSHISTFILE", "-"}, {"LANG", "C.UTF-8"}};
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median milliseconds from the start until `marker` has come.
double TimeToMarker(const Program& program, const char* file, std::string_view marker, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::vector<const char*> args = program.arguments;
    args.push_back(file);
    std::string bytes;
    const auto start = Clock::now();
    const PtyChild child = StartOnPty(program.path, args, Environment());
    const double ms = WaitFor(child.master, marker, start, bytes, StepLimitMs);
    Quit(child, program.quit);
    if (ms < 0) return -1;
    times.push_back(ms);
  }
  return Median(times);
}

// Median milliseconds from the start to the first screen.
double FirstScreen(const Program& program, const char* file, int runs) { return TimeToMarker(program, file, program.ready, runs); }

struct Moves {
  double end = -1;
  double search = -1;
  double regex = -1;
  long peakKiB = -1;
};

// From the top of the log: End, back to the top, then a search for the needle (given
// `searchLimitMs`); the medians of `runs` runs and the largest peak memory among them.
Moves EndAndSearch(const Program& program, const char* file, int runs, int searchLimitMs) {
  std::vector<double> ends;
  std::vector<double> searches;
  std::vector<double> regexes;
  Moves moves;
  for (int i = 0; i < runs; ++i) {
    std::vector<const char*> args = program.arguments;
    args.push_back(file);
    std::string bytes;
    const PtyChild child = StartOnPty(program.path, args, Environment());
    if (WaitFor(child.master, program.ready, Clock::now(), bytes, 30000) < 0) return moves;
    if (program.opensAtEnd && Step(child, program.home, FirstMarker, StepLimitMs) < 0) return moves;
    ends.push_back(Step(child, program.end, LastMarker, StepLimitMs));
    if (Step(child, program.home, FirstMarker, StepLimitMs) < 0) return moves;
    const std::string search = "/" + std::string(Needle) + "\r";
    searches.push_back(Step(child, search, NeedleMarker, searchLimitMs));
    if (program.opensAtEnd) {
      // The regular expression's search, from the top again (the viewer alone: less's own
      // engine is not the one measured here).
      if (Step(child, program.home, FirstMarker, StepLimitMs) < 0) return moves;
      regexes.push_back(Step(child, "/" + std::string(RegexNeedle) + "\r", NeedleMarker, searchLimitMs));
    }
    moves.peakKiB = std::max(moves.peakKiB, Quit(child, program.quit));
  }
  moves.end = Median(ends);
  moves.search = Median(searches);
  if (!regexes.empty()) moves.regex = Median(regexes);
  return moves;
}

// Median milliseconds from the start until the status row gives the whole count.
double CountTime(const Program& program, const char* file, long long lines, int runs) {
  return TimeToMarker(program, file, "of " + std::to_string(lines), runs);
}

// Median milliseconds of a command's run to its end (`wc -l FILE`, `grep -E ...`), and the
// number its output begins with.
double CommandTime(const std::vector<const char*>& command, int runs, long long& number) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<const char*> argv = command;
      argv.push_back(nullptr);
      execvp(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    number = std::atoll(text.c_str());
  }
  return Median(times);
}

double WcTime(const char* file, int runs, long long& lines) { return CommandTime({"wc", "-l", file}, runs, lines); }

// The same search as the viewer's regular expression, by grep -E up to its first match.
double GrepTime(const char* file, int runs) {
  long long number = 0;
  return CommandTime({"grep", "-E", "-c", "-m1", RegexNeedle, file}, runs, number);
}

std::string Cell(double ms) {
  if (ms < 0) return "failed";
  char text[32];
  std::snprintf(text, sizeof text, ms < 10 ? "%.2f" : "%.0f", ms);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make-log") == 0) return MakeLog(argv[2], std::atoll(argv[3]));
  if (argc != 5) {
    std::fprintf(stderr, "usage: viewer_pty make-log FILE BYTES | viewer_pty VIEW.EXE LESS SMALL_LOG BIG_LOG\n");
    return 2;
  }
  // The viewer opens at the end; less at the top, or with +G at the end as the viewer does.
  const Program view{argv[1], {}, ViewStatusEnd, "G", "g", "q", true};
  const Program less{argv[2], {"-Ps" "LESSREADY"}, LessPrompt, "G", "g", "q"};
  const Program lessAtEnd{argv[2], {"+G", "-Ps" "LESSREADY"}, LessPrompt, "G", "g", "q"};
  const char* files[] = {argv[3], argv[4]};
  const bool withLess = std::strcmp(argv[2], "-") != 0;
  constexpr int StartRuns = 21;
  constexpr int MoveRuns = 3;
  constexpr int CountRuns = 5;
  // less takes seconds for each of these on the large log: fewer runs, a longer wait.
  constexpr int SlowRuns = 3;
  constexpr int SlowSearchLimitMs = 300000;

  double start[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  Moves moves[2][2];
  double count[2] = {-1, -1};
  double wc[2] = {-1, -1};
  double grep[2] = {-1, -1};
  for (int f = 0; f < 2; ++f) {
    start[f][0] = FirstScreen(view, files[f], StartRuns);
    moves[f][0] = EndAndSearch(view, files[f], MoveRuns, StepLimitMs);
    long long lines = 0;
    wc[f] = WcTime(files[f], CountRuns, lines);
    grep[f] = GrepTime(files[f], CountRuns);
    count[f] = CountTime(view, files[f], lines, CountRuns);
    if (!withLess) continue;
    start[f][1] = FirstScreen(less, files[f], StartRuns);
    start[f][2] = FirstScreen(lessAtEnd, files[f], f == 0 ? StartRuns : SlowRuns);
    moves[f][1] = EndAndSearch(less, files[f], f == 0 ? MoveRuns : 1, SlowSearchLimitMs);
  }

  std::printf("| Measure | VIEW.EXE, small log | less, small log | VIEW.EXE, 1 GiB log | less, 1 GiB log |\n");
  std::printf("|:---|---:|---:|---:|---:|\n");
  const auto row = [](const char* label, const std::string (&cells)[4]) {
    std::printf("| %s | %s | %s | %s | %s |\n", label, cells[0].c_str(), cells[1].c_str(), cells[2].c_str(), cells[3].c_str());
  };
  row("start to first screen (ms)", {Cell(start[0][0]), Cell(start[0][1]), Cell(start[1][0]), Cell(start[1][1])});
  row("start to first screen at the end: less +G (ms)",
      {Cell(start[0][0]), Cell(start[0][2]), Cell(start[1][0]), Cell(start[1][2])});
  row("End from the top (ms)", {Cell(moves[0][0].end), Cell(moves[0][1].end), Cell(moves[1][0].end), Cell(moves[1][1].end)});
  row("search from the top for a text at 99% (ms)",
      {Cell(moves[0][0].search), Cell(moves[0][1].search), Cell(moves[1][0].search), Cell(moves[1][1].search)});
  row("search from the top, a regular expression: VIEW.EXE against grep -E (ms)",
      {Cell(moves[0][0].regex), Cell(grep[0]), Cell(moves[1][0].regex), Cell(grep[1])});
  row("count all the lines: VIEW.EXE against wc -l (ms)", {Cell(count[0]), Cell(wc[0]), Cell(count[1]), Cell(wc[1])});
  const auto kib = [](long value) { return value < 0 ? std::string("failed") : std::to_string(value); };
  row("peak resident memory of a run (KiB)",
      {kib(moves[0][0].peakKiB), kib(moves[0][1].peakKiB), kib(moves[1][0].peakKiB), kib(moves[1][1].peakKiB)});
  std::printf("\nMedians: of %d runs for the first screen, of %d for End and the search, of %d for the count\n"
              "(from the start to the status row's \"of\" and the total; in the less columns, wc -l's time)\n"
              "and grep -E (in the less columns, grep -E -m1's time for the same expression, %s);\n"
              "less on the 1 GiB log had %d runs of +G and one of End and the search, as each takes it seconds.\n",
              StartRuns, MoveRuns, CountRuns, RegexNeedle, SlowRuns);
  const bool failed = start[0][0] < 0 || start[1][0] < 0 || moves[1][0].search < 0 || moves[1][0].regex < 0 || count[1] < 0 ||
                      (withLess && moves[1][1].search < 0);
  return failed ? 1 : 0;
}
