// SPDX-License-Identifier: MIT
// Test helpers for the command interpreter and the installer's steps: the scratch folder and
// whole-file reads and writes of tests/support/scratch.h, a folder's listing, and a host
// program run directly (no shell) in a chosen folder with extra environment values, its
// standard output captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

extern char** environ;

namespace steps {

namespace fs = std::filesystem;

// Every entry below `root`, as paths relative to it, sorted.
inline std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    names.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct ChildResult {
  bool started = false;
  int exitCode = -1;
  std::string output;  // standard output
};

// Runs `program` with `arguments` in folder `cwd`; `environment` values are set (an empty
// value unsets the name). Standard input is /dev/null; standard error is left alone.
inline ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                            const fs::path& cwd, const std::map<std::string, std::string>& environment) {
  ChildResult result;
  std::map<std::string, std::string> values;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::size_t equals = text.find('=');
    if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      values.erase(name);
    } else {
      values[name] = value;
    }
  }
  std::vector<std::string> envTexts;
  for (const auto& [name, value] : values) envTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : envTexts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argTexts = {program};
  argTexts.insert(argTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  int ends[2];
  if (pipe(ends) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (err == 0) {
    result.started = true;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
      if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(ends[0]);
  return result;
}

}  // namespace steps
