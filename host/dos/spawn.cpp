// SPDX-License-Identifier: MIT
#include "host/dos/spawn.h"

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// Starts host programs with a signal state that does not depend on the caller's, and tells
// beforehand whether a path can be run.
extern char** environ;

int SpawnWithDefaultSignals(pid_t& pid, const char* path, const posix_spawn_file_actions_t* actions,
                            char* const argv[]) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return ENOMEM;
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  // An ignored signal stays ignored across exec, so without this the child would inherit
  // StartDosProgram's ignored SIGXFSZ.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int err = posix_spawn(&pid, path, actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return err;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // Folders can pass the X_OK test too, hence the regular-file check.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}
