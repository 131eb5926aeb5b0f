// Keys as the programs see them: a code page 437 character (0 to 255) or one of the codes
// above 255. The decoder turns the bytes of a terminal into keys: printable characters
// (UTF-8 decoded when the locale is UTF-8), Backspace (DEL and Ctrl-H), Esc alone, Enter
// (CR or LF), Ctrl-C as Ctrl-Break. Escape sequences are swallowed whole: the few that a
// viewer needs come out as their own codes, every other one as KeyIgnored, and other control
// characters are KeyIgnored too, so no half sequence ever becomes text.
#pragma once

#include <cstdint>

enum Key : int {
  KeyNone = -1,  // nothing finished yet
  KeyEnter = 256,
  KeyBackspace,
  KeyEscape,
  KeyBreak,
  KeyUp,
  KeyDown,
  KeyPageUp,
  KeyPageDown,
  KeyHome,
  KeyEnd,
  KeyIgnored,
  KeyEndOfInput,
};

class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}
  // Feeds one byte; gives a key when one is finished, else KeyNone.
  int Feed(std::uint8_t byte);
  // The input went quiet: a lone Esc becomes KeyEscape; a cut sequence is dropped.
  int Timeout();
  // True while bytes are held (after an Esc, inside a sequence or a UTF-8 character).
  bool Pending() const;

 private:
  enum class State { Ground, Escape, Csi, Ss3, Utf8 };
  bool utf8_;
  State state_ = State::Ground;
  char32_t codePoint_ = 0;
  int utf8Needed_ = 0;
  int csiParameter_ = 0;
  int csiLength_ = 0;
};
