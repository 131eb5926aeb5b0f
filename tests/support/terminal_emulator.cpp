// SPDX-License-Identifier: MIT
#include "tests/support/terminal_emulator.h"

#include <algorithm>
#include <cstdio>

namespace {

// The DEC special graphics that programs draw frames with, as Unicode.
char32_t DecGraphic(char32_t c) {
  // Characters outside the table pass through unchanged, so other text printed while the graphics
  // set is active keeps its form: 'q' becomes a horizontal line, 'A' stays 'A'.
  switch (c) {
    case 'j': return U'\u2518';
    case 'k': return U'\u2510';
    case 'l': return U'\u250C';
    case 'm': return U'\u2514';
    case 'n': return U'\u253C';
    case 'q': return U'\u2500';
    case 't': return U'\u251C';
    case 'u': return U'\u2524';
    case 'v': return U'\u2534';
    case 'w': return U'\u252C';
    case 'x': return U'\u2502';
    case 'a': return U'\u2592';
    case '0': return U'\u2588';
    default: return c;
  }
}

// The lead byte takes the top bits and each following byte six more: U+2500 gives E2 94 80.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

TerminalEmulator::TerminalEmulator(int columns, int rows, bool backColourErase, bool pendingWrap, bool utf8)
    : columns_(columns),
      rows_(rows),
      backColourErase_(backColourErase),
      pendingWrap_(pendingWrap),
      utf8_(utf8),
      cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {}

// The limit is checked before adding, so the last message is kept whole and may run past 2000
// characters; later ones are dropped.
void TerminalEmulator::Error(std::string_view what) {
  if (errors_.size() < 2000) {
    errors_ += what;
    errors_ += "; ";
  }
}

// The old cells are copied while columns_ still has the old width, because At finds a cell by it;
// setting the new width first would read the wrong cells. A pending wrap is dropped, since the
// cursor may no longer stand in the last column.
void TerminalEmulator::Resize(int columns, int rows) {
  std::vector<Cell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (int row = 1; row <= std::min(rows, rows_); ++row) {
    for (int column = 1; column <= std::min(columns, columns_); ++column) {
      cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column - 1)] =
          At(column, row);
    }
  }
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
  cursorColumn_ = std::min(cursorColumn_, columns_);
  cursorRow_ = std::min(cursorRow_, rows_);
  wrapNext_ = false;
}

std::string TerminalEmulator::RowText(int row) const {
  std::string text;
  int last = columns_;
  while (last > 0 && At(last, row).character == U' ') --last;
  for (int column = 1; column <= last; ++column) AppendUtf8(text, At(column, row).character);
  return text;
}

// Moves down one row and keeps the column. On the last row the cursor stays and the whole grid
// moves up instead, losing its top row; the new bottom row goes through Erase, so it takes the
// pen's background where backColourErase_ is set.
void TerminalEmulator::LineFeed() {
  if (cursorRow_ < rows_) {
    ++cursorRow_;
    return;
  }
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  Erase(1, rows_, columns_);
}

// Stops at the right edge, so a count that is too large does not reach into the next row. The
// cursor stays where it is, and of the pen only the background can show in the blanks.
void TerminalEmulator::Erase(int column, int row, int count) {
  Cell blank;
  if (backColourErase_) blank.background = pen_.background;
  for (int c = column; c < column + count && c <= columns_; ++c) cells_[Index(c, row)] = blank;
}

// With pendingWrap_ on 80 columns, the 80th character leaves the cursor in column 80 and sets
// wrapNext_; only the 81st moves to the next row, scrolling if need be. Without it the move
// follows the 80th character at once, so filling the bottom right cell scrolls the screen.
void TerminalEmulator::Put(char32_t character) {
  if (wrapNext_) {
    wrapNext_ = false;
    cursorColumn_ = 1;
    LineFeed();
  }
  const bool graphics = shiftedOut_ ? g1Graphics_ : g0Graphics_;
  // The character goes into a copy: the pen's own stays a blank, so DefaultAttributes can compare
  // the whole pen with a fresh Cell.
  Cell cell = pen_;
  cell.character = graphics ? DecGraphic(character) : character;
  cells_[Index(cursorColumn_, cursorRow_)] = cell;
  if (cursorColumn_ < columns_) {
    ++cursorColumn_;
  } else if (pendingWrap_) {
    wrapNext_ = true;
  } else {
    cursorColumn_ = 1;
    LineFeed();
  }
}

void TerminalEmulator::Control(char32_t byte) {
  switch (byte) {
    case '\r':
      cursorColumn_ = 1;
      wrapNext_ = false;
      return;
    case '\n':
      LineFeed();
      wrapNext_ = false;
      return;
    case '\b':
      // While a wrap is pending the cursor still stands in the last column, so a backspace only
      // cancels the wrap and the column stays.
      if (wrapNext_) {
        wrapNext_ = false;
      } else if (cursorColumn_ > 1) {
        --cursorColumn_;
      }
      return;
    case 0x0E:
      shiftedOut_ = true;
      return;
    case 0x0F:
      shiftedOut_ = false;
      return;
    default: {
      char what[32];
      std::snprintf(what, sizeof what, "control byte %u", static_cast<unsigned>(byte));
      Error(what);
    }
  }
}

// Carries out a finished CSI sequence from the parameters Feed has gathered. They are split at
// semicolons, with -1 for one left out, so "1;;7" gives 1, -1, 7 and each command puts in its own
// default through number(). What it does not know goes to Error.
void TerminalEmulator::Sequence(char final) {
  std::vector<int> numbers;
  bool privateMode = false;
  std::string p = parameters_;
  if (!p.empty() && p[0] == '?') {
    privateMode = true;
    p.erase(0, 1);
  }
  int value = -1;
  // The added semicolon closes the last number. Empty parameters therefore give a single -1, which
  // 'H' takes as row 1 and column 1, and 'm' as a reset.
  for (char c : p + ";") {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else if (c == ';') {
      numbers.push_back(value);
      value = -1;
    } else {
      Error("parameter " + parameters_);
      return;
    }
  }
  const auto number = [&numbers](std::size_t i, int otherwise) {
    return i < numbers.size() && numbers[i] >= 0 ? numbers[i] : otherwise;
  };
  if (privateMode) {
    if (final == 'h' && number(0, 0) == 25) {
      cursorVisible_ = true;
    } else if (final == 'l' && number(0, 0) == 25) {
      cursorVisible_ = false;
    } else {
      Error(std::string("private ") + parameters_ + final);
    }
    return;
  }
  switch (final) {
    case 'H':
      cursorRow_ = std::clamp(number(0, 1), 1, rows_);
      cursorColumn_ = std::clamp(number(1, 1), 1, columns_);
      wrapNext_ = false;
      return;
    case 'J':
      if (number(0, 0) != 2) {
        Error("ED " + parameters_);
        return;
      }
      for (int row = 1; row <= rows_; ++row) Erase(1, row, columns_);
      return;
    case 'K':
      if (number(0, 0) != 0) {
        Error("EL " + parameters_);
        return;
      }
      Erase(cursorColumn_, cursorRow_, columns_ - cursorColumn_ + 1);
      return;
    case 'X':
      // A count of 0 erases one cell, the same as a count left out.
      Erase(cursorColumn_, cursorRow_, std::max(number(0, 1), 1));
      return;
    case 'm':
      if (numbers.empty()) numbers.push_back(0);
      for (int code : numbers) {
        // A code left out is -1 and resets the pen just as 0 does.
        if (code <= 0) {
          pen_ = Cell{};
        } else if (code == 1) {
          pen_.bold = true;
        } else if (code == 5) {
          pen_.blink = true;
        } else if (code == 7) {
          pen_.reverse = true;
        } else if (code >= 30 && code <= 37) {
          pen_.foreground = code - 30;
        } else if (code >= 90 && code <= 97) {
          // The bright colours follow the eight plain ones: 94 gives 94 - 90 + 8 = 12.
          pen_.foreground = code - 90 + 8;
        } else if (code >= 40 && code <= 47) {
          pen_.background = code - 40;
        } else {
          Error("SGR " + std::to_string(code));
        }
      }
      return;
    default:
      Error(std::string("CSI ") + parameters_ + final);
  }
}

// The parser's state lives in members, so an escape sequence or a UTF-8 character may be split
// between two calls at any byte. Bytes inside a sequence are dealt with in the switch and do not
// reach the text handling below it.
void TerminalEmulator::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Escape:
        if (byte == '[') {
          state_ = State::Csi;
          parameters_.clear();
        } else if (byte == '(' || byte == ')') {
          state_ = State::Designate;
          designating_ = static_cast<char>(byte);
        } else {
          Error(std::string("ESC ") + static_cast<char>(byte));
          state_ = State::Ground;
        }
        continue;
      case State::Designate: {
        const bool graphics = byte == '0';
        if (byte != '0' && byte != 'B') Error(std::string("charset ") + static_cast<char>(byte));
        (designating_ == '(' ? g0Graphics_ : g1Graphics_) = graphics;
        state_ = State::Ground;
        continue;
      }
      case State::Csi:
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::Ground;
          Sequence(static_cast<char>(byte));
        } else if (byte >= 0x20 && byte <= 0x3F) {
          parameters_.push_back(static_cast<char>(byte));
        } else {
          Error("broken CSI");
          state_ = State::Ground;
        }
        continue;
      case State::Ground:
        break;
    }
    // Each following byte adds six bits, and the character is put once none are missing: E2 94 80
    // starts at 2, grows to 0x94, then to 0x2500.
    if (utf8_ && utf8Needed_ > 0) {
      if ((byte & 0xC0) == 0x80) {
        utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
        if (--utf8Needed_ == 0) Put(utf8Value_);
        continue;
      }
      // The byte that broke the character is not lost: it goes on below and is read afresh, so an
      // ESC there still starts a sequence.
      utf8Needed_ = 0;
      Error("broken UTF-8");
    }
    if (byte == 0x1B) {
      state_ = State::Escape;
    } else if (byte < 0x20 || byte == 0x7F) {
      Control(byte);
    } else if (byte < 0x80 || !utf8_) {
      Put(byte);
    } else if ((byte & 0xE0) == 0xC0) {
      utf8Value_ = byte & 0x1F;
      utf8Needed_ = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      utf8Value_ = byte & 0x0F;
      utf8Needed_ = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      utf8Value_ = byte & 0x07;
      utf8Needed_ = 3;
    } else {
      Error("byte not UTF-8");
    }
  }
}
