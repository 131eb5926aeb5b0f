// SPDX-License-Identifier: MIT
// DOS's file attributes as the host shows them. A file with no write permission bit for
// anyone is read-only: DOS refuses to open it for writing, whoever asks (root included).
#pragma once

#include <sys/stat.h>

inline bool IsReadOnlyOnHost(const struct stat& info) { return S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0; }

// The process's umask, left as it was: the permission bits a file made by name does not get.
inline mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}
