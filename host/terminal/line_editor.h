// SPDX-License-Identifier: MIT
// The line editor of ReadTypedLine as a state machine: it takes keys and says what changed;
// the console does the echo. At most 126 characters; a Tab is a character of the line.
//
// With DOS's keys (LineKeys::Dos) the cursor stays at the end: Backspace deletes the last
// character, Esc the whole line, Enter ends it, Ctrl-Break breaks, the end of the input ends
// it as well; every other special key is ignored.
//
// With readline's keys (LineKeys::Readline, the prompt under a host name) the cursor moves
// within the line and typing inserts at it: Left and Right (Ctrl-B, Ctrl-F), Home and End
// (Ctrl-A, Ctrl-E), Alt-B and Alt-F (Ctrl-Left, Ctrl-Right) by words; Backspace and Delete
// (Ctrl-D) delete a character; Ctrl-U deletes to the start, Ctrl-K to the end, Ctrl-W the
// blank-separated word before the cursor, Alt-Backspace and Alt-D the word before and after
// it (words of letters and digits), and Ctrl-Y puts back what the last of these deleted; Esc
// deletes the whole line as under DOS; Up and Down (Ctrl-P, Ctrl-N) go through the session's
// lines (host/terminal/line_history.h); Ctrl-D on an empty line ends the input.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/dos/text.h"
#include "host/terminal/line_history.h"

enum class LineKeys { Dos, Readline };

struct LineEdit {
  // Insert: `character` was added at the end (the cursor was there and stays there).
  // Erase: `count` characters were taken from the end (the cursor was there and stays there).
  // Change: the line from `from` (0-based) on is new or the cursor moved, or both.
  enum class Kind { None, Insert, Erase, Change, Done, Break, EndOfInput };
  Kind kind = Kind::None;
  char character = 0;
  int count = 0;
  std::size_t from = 0;
};

class LineEditor {
 public:
  static constexpr std::size_t MaxLength = 126;
  // `history`: the session's lines for Up and Down (readline's keys only; nullptr: none).
  LineEditor() = default;
  explicit LineEditor(LineKeys keys, const LineHistory* history = nullptr) : keys_(keys), history_(history) {}
  LineEdit HandleKey(int key);
  const Text126& Line() const { return line_; }
  // Where typing goes in: 0 to the line's length.
  std::size_t Cursor() const { return cursor_; }
  void Reset();

 private:
  LineEdit HandleDosKey(int key);
  LineEdit HandleReadlineKey(int key);
  LineEdit Insert(char c);
  // Puts `text` (which fits) in at the cursor and the cursor behind it.
  LineEdit InsertAtCursor(std::string_view text);
  LineEdit MoveTo(std::size_t position);
  // Deletes the characters from `begin` to `end`, keeping them for Ctrl-Y when `kill`.
  LineEdit Delete(std::size_t begin, std::size_t end, bool kill);
  LineEdit Yank();
  LineEdit Recall(int back);
  std::size_t WordStartBefore(std::size_t position, bool blanksOnly) const;
  std::size_t WordEndAfter(std::size_t position) const;

  LineKeys keys_ = LineKeys::Dos;
  const LineHistory* history_ = nullptr;
  Text126 line_;
  std::size_t cursor_ = 0;
  Text126 killed_;    // what Ctrl-U, Ctrl-K, Ctrl-W and the word deletes took last
  int back_ = -1;     // the history line shown (-1: the line being typed)
  Text126 typed_;     // the line being typed, while a history line is shown
};

// How many screen cells the first `count` characters of `line` take when the line begins
// at column `startColumn` (1-based) of rows `columns` wide: one each, but a Tab goes on to
// the next tab stop (every 8 columns), as DOS echoes it.
int LineCells(std::string_view line, std::size_t count, int startColumn, int columns);
