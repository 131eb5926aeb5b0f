// SPDX-License-Identifier: MIT
// A small terminal for tests: a grid of cells that takes the bytes a program sends and shows
// what a real terminal of that size would show. It knows the ECMA-48 subset that terminals
// of the xterm family share (cursor position, erase in display, line and characters,
// colours and attributes, cursor visibility, the DEC line-drawing set through ESC ( 0 or
// SO/SI with ESC ) 0) and nothing else: any other escape or control byte is recorded as an
// error, so a test also learns when a program sends what it should not.
//
// Its behaviour follows the terminfo flags it is given: am with or without xenl (writing the
// last column waits to wrap, or wraps at once and scrolls on the last row), and bce (erased
// cells take the current background, or the terminal's own).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TerminalEmulator {
 public:
  struct Cell {
    char32_t character = U' ';
    int foreground = -1;  // 0 to 15 (8 to 15 the bright ones), -1 the terminal's own
    int background = -1;  // 0 to 7, -1 the terminal's own
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Cell&) const = default;
  };

  TerminalEmulator(int columns, int rows, bool backColourErase = true, bool pendingWrap = true, bool utf8 = true);

  void Feed(std::string_view bytes);
  // A new size: what fits stays at the top left, the rest is blank; the cursor stays
  // within.
  void Resize(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  bool CursorVisible() const { return cursorVisible_; }
  // The current attributes are the terminal's own.
  bool DefaultAttributes() const { return pen_ == Cell{}; }
  // What it was sent that it does not know; empty when all was understood.
  const std::string& Errors() const { return errors_; }
  // The characters of a row as UTF-8, trailing blanks dropped.
  std::string RowText(int row) const;

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column - 1);
  }
  void Put(char32_t character);
  void LineFeed();
  void Erase(int column, int row, int count);
  void Control(char32_t byte);
  void Sequence(char final);
  void Error(std::string_view what);

  int columns_;
  int rows_;
  bool backColourErase_;
  bool pendingWrap_;
  bool utf8_;
  std::vector<Cell> cells_;
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  bool wrapNext_ = false;
  bool cursorVisible_ = true;
  Cell pen_;
  bool g0Graphics_ = false;
  bool g1Graphics_ = false;
  bool shiftedOut_ = false;
  // Parsing state.
  enum class State { Ground, Escape, Csi, Designate } state_ = State::Ground;
  char designating_ = 0;
  std::string parameters_;
  char32_t utf8Value_ = 0;
  int utf8Needed_ = 0;
  std::string errors_;
};
