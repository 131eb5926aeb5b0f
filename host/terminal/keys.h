// Keys as the programs see them: a code page 437 character (0 to 255) or one of the codes
// above 255. The decoder turns the bytes of a terminal into keys: printable characters
// (UTF-8 decoded when the locale is UTF-8), Backspace (DEL and Ctrl-H), Esc alone, Enter
// (CR or LF), Ctrl-C as Ctrl-Break. Escape sequences are swallowed whole: the few that a
// viewer needs come out as their own codes, every other one as KeyIgnored, and other control
// characters are KeyIgnored too, so no half sequence and no control byte ever becomes text.
// It is a pure state machine: fed bytes and told when the input went quiet, it queues keys.
#pragma once

#include <cstdint>

#include "host/dos/codepage.h"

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

// True for a key that is a character to put into a text (32 to 126 and 128 to 255).
constexpr bool IsCharacterKey(int key) { return key >= 32 && key <= 255 && key != 127; }

class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}
  // Feeds one byte; the keys it finishes (none, one or two) are taken with Next.
  void Feed(std::uint8_t byte);
  // The input went quiet: a lone Esc becomes KeyEscape; a cut sequence or character is
  // dropped (a cut UTF-8 character gives '?').
  void Timeout();
  // The next finished key, or KeyNone.
  int Next();
  // True while bytes are held (after an Esc, inside a sequence or a UTF-8 character).
  bool Pending() const;

 private:
  enum class State { Ground, Escape, Csi, Ss3 };
  void Push(int key);
  void Ground(std::uint8_t byte);
  int CsiKey(std::uint8_t final) const;

  bool utf8_;
  State state_ = State::Ground;
  Utf8Decoder utf8Decoder_;
  int csiParameter_ = 0;
  bool csiPlain_ = true;  // only digits so far: the parameter means something
  int queue_[4] = {};
  int queueHead_ = 0;
  int queueLength_ = 0;
};
