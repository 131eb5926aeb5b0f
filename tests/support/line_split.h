// SPDX-License-Identifier: MIT
// The viewer's lines worked out the plain way, from the start of a whole text held in
// memory, for tests to hold the viewer's own (which finds them from anywhere) against: the
// text ends at the first end-of-file mark (26); a line ends at LF, CR LF or a lone CR; a
// line longer than the piece length goes on as a new line at each multiple of it that lies
// at least one piece length past the line's start. Header only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct SplitLine {
  std::int64_t start;
  std::string_view bytes;  // without the line end
};

inline std::string_view TextBeforeMark(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1a')); }

inline std::vector<SplitLine> SplitLines(std::string_view text, std::int64_t piece) {
  std::vector<SplitLine> lines;
  const auto n = static_cast<std::int64_t>(text.size());
  std::int64_t start = 0;
  while (start < n) {
    // The first multiple of `piece` at or after start + piece.
    const std::int64_t pieceBreak = start + piece + (piece - (start + piece) % piece) % piece;
    std::int64_t i = start;
    while (i < n && i < pieceBreak && text[static_cast<std::size_t>(i)] != '\n' && text[static_cast<std::size_t>(i)] != '\r') ++i;
    lines.push_back({start, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))});
    if (i < n && i < pieceBreak) {
      const bool crLf = text[static_cast<std::size_t>(i)] == '\r' && i + 1 < n && text[static_cast<std::size_t>(i + 1)] == '\n';
      start = i + (crLf ? 2 : 1);
    } else {
      start = i;  // at the piece's break, or at the end
    }
  }
  return lines;
}
