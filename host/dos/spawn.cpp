#include "host/dos/spawn.h"

#include <cerrno>
#include <csignal>

extern char** environ;

int SpawnWithDefaultSignals(pid_t& pid, const char* path, const posix_spawn_file_actions_t* actions,
                            char* const argv[]) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return ENOMEM;
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int err = posix_spawn(&pid, path, actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return err;
}
