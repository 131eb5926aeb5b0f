// SPDX-License-Identifier: MIT
// Who runs the tests. The host lets root read and write any file whatever its permission
// bits, and change a file's owner; the cases that show what the programs do for root run
// only then, and are skipped with a message otherwise. Header only.
#pragma once

#include <unistd.h>

inline bool RunByRoot() { return ::geteuid() == 0; }

// The skip message's text for a case that needs root.
inline constexpr const char* kNeedsRoot = "needs root, and the tests run as an ordinary user: ";
