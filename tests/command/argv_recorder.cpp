// SPDX-License-Identifier: MIT
// A child for the tests of RunProgram and of the installer's runs of the command
// interpreter: appends what it was started with to the file named by RECORD_FILE (the
// argument count and each argument; the signals, 1 to 31, whose disposition is not the
// default and those blocked; whether standard input is a terminal and its canonical, echo
// and signal-key modes), then "end", and exits with code 3, which RunProgram must not read.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* record = std::getenv("RECORD_FILE");
  if (record == nullptr) return 1;
  std::FILE* out = std::fopen(record, "ab");
  if (out == nullptr) return 1;
  std::fprintf(out, "argc=%d\n", argc);
  for (int i = 1; i < argc; ++i) std::fprintf(out, "arg=%s\n", argv[i]);
  std::fprintf(out, "nondefault=");
  for (int signal = 1; signal < 32; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL) std::fprintf(out, " %d", signal);
  }
  std::fprintf(out, "\nblocked=");
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  for (int signal = 1; signal < 32; ++signal) {
    if (sigismember(&blocked, signal) == 1) std::fprintf(out, " %d", signal);
  }
  termios modes {};
  const bool tty = tcgetattr(STDIN_FILENO, &modes) == 0;
  std::fprintf(out, "\ntty=%d icanon=%d echo=%d isig=%d\nend\n", tty ? 1 : 0, (modes.c_lflag & ICANON) != 0 ? 1 : 0,
               (modes.c_lflag & ECHO) != 0 ? 1 : 0, (modes.c_lflag & ISIG) != 0 ? 1 : 0);
  std::fclose(out);
  return 3;
}
