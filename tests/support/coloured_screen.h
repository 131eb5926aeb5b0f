// SPDX-License-Identifier: MIT
// A tmux screen read back with its colour codes (capture-pane -e), as each cell's colours
// and attributes: SGR foreground and background codes (39 and 49 for the terminal's own),
// bold and reverse, following the codes in the order tmux writes them (a code stays in force
// across rows until changed). Characters of the alternate set come between SO and SI, which
// take no cell. Header only.
#pragma once

#include <string>
#include <vector>

struct Colours {
  int foreground = 39;
  int background = 49;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Colours&) const = default;
};

class ColouredScreen {
 public:
  explicit ColouredScreen(const std::string& captured, int columns = 80, int rows = 25)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {
    Colours now;
    int column = 1;
    int row = 1;
    for (std::size_t i = 0; i < captured.size(); ++i) {
      const auto c = static_cast<unsigned char>(captured[i]);
      if (c == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < captured.size() && (captured[end] < 0x40 || captured[end] > 0x7E)) ++end;
        if (end < captured.size() && captured[end] == 'm') Apply(captured.substr(i + 2, end - i - 2), now);
        i = end;
      } else if (c == '\n') {
        ++row;
        column = 1;
      } else if (c == 0x0E || c == 0x0F) {
        continue;
      } else if ((c & 0xC0) != 0x80) {  // the first byte of a character takes a cell
        if (row >= 1 && row <= rows_ && column >= 1 && column <= columns_) cells_[Index(column, row)] = now;
        ++column;
      }
    }
  }
  // The colours of (column, row); a cell after the last character of its row keeps those of
  // the terminal's own.
  Colours At(int column, int row) const { return cells_[Index(column, row)]; }

 private:
  std::size_t Index(int column, int row) const { return static_cast<std::size_t>((row - 1) * columns_ + (column - 1)); }
  static void Apply(const std::string& parameters, Colours& now) {
    std::vector<int> codes;
    int value = 0;
    bool any = false;
    for (char ch : parameters + ";") {
      if (ch >= '0' && ch <= '9') {
        value = value * 10 + (ch - '0');
        any = true;
      } else {
        codes.push_back(any ? value : 0);
        value = 0;
        any = false;
      }
    }
    for (int code : codes) {
      if (code == 0) {
        now = Colours{};
      } else if (code == 1) {
        now.bold = true;
      } else if (code == 22) {
        now.bold = false;
      } else if (code == 7) {
        now.reverse = true;
      } else if (code == 27) {
        now.reverse = false;
      } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
        now.foreground = code;
      } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49) {
        now.background = code;
      }
    }
  }
  int columns_;
  int rows_;
  std::vector<Colours> cells_;
};
