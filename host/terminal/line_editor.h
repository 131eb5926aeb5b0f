// SPDX-License-Identifier: MIT
// The line editor of ReadTypedLine as a state machine: it takes keys and says what changed;
// the console does the echo. At most 126 characters; Backspace deletes the last one, Esc
// the whole line, Enter ends it, Ctrl-Break breaks, the end of the input ends it as well;
// every other special key is ignored.
#pragma once

#include "host/dos/text.h"

struct LineEdit {
  enum class Kind { None, Insert, Erase, Done, Break, EndOfInput };
  Kind kind = Kind::None;
  char character = 0;  // Insert: the character to echo
  int count = 0;       // Erase: how many characters to take back from the screen
};

class LineEditor {
 public:
  static constexpr std::size_t MaxLength = 126;
  LineEdit HandleKey(int key);
  const Text126& Line() const { return line_; }
  void Reset() { line_.Clear(); }

 private:
  Text126 line_;
};
