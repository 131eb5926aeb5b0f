// SPDX-License-Identifier: MIT
// What the fuzz targets share: FuzzCheck, which stops the run with the failed property and
// its place in the source, so that libFuzzer keeps the input that broke it; and a scratch
// drive C for a target that reads or writes a file.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string>

#include "tests/support/scratch.h"

inline void FuzzCheck(bool holds, const char* property,
                      std::source_location where = std::source_location::current()) {
  if (holds) return;
  std::fprintf(stderr, "%s:%u: property failed: %s\n", where.file_name(),
               static_cast<unsigned>(where.line()), property);
  std::abort();
}

// Maps drive C to a scratch folder that stands for the whole run and goes when the run ends;
// gives the host path of the file `name` in it. Stops the run where no folder can be made.
inline std::string ScratchDriveFile(const char* name) {
  static const ScratchFolder drive;
  if (drive.Path().empty()) std::abort();
  setenv("JOTTA_DRIVE_C", drive.Path().c_str(), 1);
  return (drive / name).string();
}
