// SPDX-License-Identifier: MIT
// Starting a host program the one way this layer starts any: directly, never through a shell,
// with every signal at its default disposition and none blocked, whatever this process has
// set up for itself.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>

// posix_spawn of `path` with `argv` and this process's environment; `actions` may be null.
// Gives 0 and sets `pid`, or the errno of the failure.
int SpawnWithDefaultSignals(pid_t& pid, const char* path, const posix_spawn_file_actions_t* actions,
                            char* const argv[]);

// True when `path` is a regular file this process may run.
bool IsExecutableFile(const std::string& path);
