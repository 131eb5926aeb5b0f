// SPDX-License-Identifier: MIT
// A word for a shell line, quoted so that the shell reads it back as it stands, blanks,
// quotes and every other character included. Header only.
#pragma once

#include <string>
#include <string_view>

inline std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}
