// SPDX-License-Identifier: MIT
// A case of a table that cannot run here (no tmpfs may be mounted, no FUSE, no strace, root
// reads every file) says so on standard output, and the test goes on with its other cases.
// The line is not in GoogleTest's words for a skipped test: ctest marks a test whose output
// holds those as skipped whatever its result, so they would hide a failure of the cases that
// ran. Header only.
#pragma once

#include <iostream>
#include <string_view>

inline void SayCaseSkipped(std::string_view title, std::string_view why) {
  std::cout << "[ case not run here ] " << title << ": " << why << "\n";
}
