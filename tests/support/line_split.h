// SPDX-License-Identifier: MIT
// The viewer's lines worked out the plain way, from the start of a whole text held in
// memory, for tests to hold the viewer's own (which finds them from anywhere) against: the
// text ends at the first end-of-file mark (26); a line ends at LF, CR LF or a lone CR,
// whatever its length. Header only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct SplitLine {
  std::int64_t start;
  std::string_view bytes;  // without the line end
};

inline std::string_view TextBeforeMark(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1a')); }

inline std::vector<SplitLine> SplitLines(std::string_view text) {
  std::vector<SplitLine> lines;
  const std::size_t n = text.size();
  std::size_t start = 0;
  while (start < n) {
    std::size_t i = start;
    while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
    lines.push_back({static_cast<std::int64_t>(start), text.substr(start, i - start)});
    if (i == n) break;
    start = i + (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1);
  }
  return lines;
}
