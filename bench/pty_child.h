// SPDX-License-Identifier: MIT
// A program of the package started on a pseudo-terminal of 80x25 with TERM=xterm-256color
// and a UTF-8 locale, and the reading of what it writes there. Shared by the benchmark
// helpers; header only, so that a helper builds as a single file.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

struct PtyChild {
  pid_t pid = -1;
  int master = -1;  // our side of the terminal
};

struct EnvSetting {
  const char* name;
  const char* value;
};

// Starts `program` with `args` and the settings added to this process's environment, in
// `directory` when one is given. The pid is -1 when the terminal could not be made; a
// program that cannot be started exits with 127.
inline PtyChild StartOnPty(const char* program, const std::vector<const char*>& args,
                           const std::vector<EnvSetting>& environment, const char* directory = nullptr) {
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 25;
  PtyChild child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const EnvSetting& setting : environment) setenv(setting.name, setting.value, 1);
    if (directory != nullptr && chdir(directory) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  return child;
}

// Reads what arrives until the output has been quiet for `quietMs` or the terminal closes.
inline std::string ReadUntilQuiet(int fd, int quietMs) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    struct pollfd wait {fd, POLLIN, 0};
    if (poll(&wait, 1, quietMs) <= 0) return bytes;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}
