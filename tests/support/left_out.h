// SPDX-License-Identifier: MIT
// A case of a table that cannot run here (root reads every file, no tmpfs may be mounted,
// a tool is missing) is said on the test's output and the other cases go on. Not in
// GoogleTest's words for a skipped test: ctest takes those anywhere in the output for the
// whole test skipped, whatever its other cases did, a failure among them too. Header only.
#pragma once

#include <iostream>
#include <string_view>

inline void SayCaseLeftOut(std::string_view title, std::string_view why) {
  std::cout << "[ LEFT OUT ] " << title << ": " << why << "\n";
}
