// SPDX-License-Identifier: MIT
// Keys as the programs see them: a code page 437 character (0 to 255) or one of the codes
// above 255 (Enter, Backspace, Esc, Ctrl-Break, the cursor and editing keys, F1 to F12,
// Alt and a letter, the other control characters, the wheel, a paste's start and end).
// KeyDecoder turns a terminal's bytes into keys, a pure state machine fed bytes and told
// when the input went quiet: an escape sequence or a terminal's report is swallowed whole
// and is its key or KeyIgnored, so that no half sequence and no control byte ever becomes
// text. A terminal's own sequences come in as a KeyTable. The rules of each sequence are
// told in keys.cpp.
#pragma once

#include <cstdint>
#include <string_view>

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
  KeyLeft,
  KeyRight,
  KeyInsert,
  KeyDelete,
  KeyF1,  // KeyF1 + n - 1 is Fn, n from 1 to 12
  KeyF12 = KeyF1 + 11,
  KeyControl,  // KeyControl + b is the control byte b (0 to 31) that has no meaning above
  KeyControlLast = KeyControl + 31,
  KeyIgnored,
  KeyEndOfInput,
  KeyWheelUp,    // the mouse wheel, from a mouse report, while the program asks for them
  KeyWheelDown,
  KeyRedraw,     // Ctrl-L: show the whole screen again from the model
  KeySuspend,    // Ctrl-Z: stop the program, as the terminal's suspend character would
  KeyPasteStart, // a bracketed paste begins: the keys up to KeyPasteEnd were pasted
  KeyPasteEnd,
  KeyAltBackspace,  // Esc and DEL or Ctrl-H, sent together
  KeyControlLeft,   // Ctrl and the cursor keys Left and Right
  KeyControlRight,
  KeyAlt,           // KeyAlt + n is Esc and the n-th letter (0: a), sent together (Alt and a letter)
  KeyAltLast = KeyAlt + 25,
};

// The key of Ctrl and a letter (either case), as the byte the terminal sends for it.
constexpr int ControlKey(char letter) { return KeyControl + (letter & 0x1F); }

// The key of Alt and a letter (either case; Alt-O and Alt-P send what begins a sequence).
constexpr int AltKey(char letter) { return KeyAlt + ((letter | 0x20) - 'a'); }

// True for a key that is a character to put into a text (32 to 126 and 128 to 255).
constexpr bool IsCharacterKey(int key) { return key >= 32 && key <= 255 && key != 127; }

// The escape sequences a terminal says its keys send, each with its key. Only sequences
// that begin with Esc are kept (the others are control characters, which have their own
// meaning); a sequence longer than MaxLength is left out, and of two entries for one
// sequence the first is kept.
class KeyTable {
 public:
  static constexpr int Capacity = 256;
  static constexpr std::size_t MaxLength = 15;
  void Add(std::string_view sequence, int key);
  void Clear() { count_ = 0; }
  int Count() const { return count_; }
  // The key of exactly this sequence, or KeyNone.
  int Find(std::string_view sequence) const;
  // True when a sequence of the table is longer than `prefix` and begins with it.
  bool HasLonger(std::string_view prefix) const;

 private:
  struct Entry {
    char bytes[MaxLength];
    std::uint8_t length;
    int key;
  };
  Entry entries_[Capacity];
  int count_ = 0;
};

class KeyDecoder {
 public:
  // Characters in `set` (the locale's, HostSet), or in UTF-8 (`utf8`) or the C set.
  explicit KeyDecoder(const HostCharset& set, const KeyTable* table = nullptr)
      : table_(table), nextTable_(table), characters_(set) {}
  explicit KeyDecoder(bool utf8, const KeyTable* table = nullptr)
      : KeyDecoder(CharsetNamed(utf8 ? "UTF-8" : "ANSI_X3.4-1968"), table) {}
  // The terminal's own sequences (nullptr: the standard forms alone), from the next sequence on.
  void SetTable(const KeyTable* table) { nextTable_ = table; }
  // Feeds one byte; the keys it finishes (none, one or two; more only where a sequence that
  // began as one of the table's turns out not to be) are taken with Next.
  void Feed(std::uint8_t byte);
  // The input went quiet: a lone Esc becomes KeyEscape; a cut sequence or character is
  // dropped (a cut UTF-8 character gives '?'); a sequence the table could have continued
  // is the key it is so far.
  void Timeout();
  // The next finished key, or KeyNone.
  int Next();
  // The bytes fed from now on came after a pause (a later read of the terminal), not with
  // those before.
  void Pause();
  // True while bytes are held (after an Esc, inside a sequence, a string or a UTF-8
  // character) or a paste is open: a quiet moment would finish something.
  bool Pending() const;
  // True inside a bracketed paste.
  bool InPaste() const { return state_ == State::Paste; }

 private:
  enum class State { Ground, Escape, Csi, CsiBracket, Ss3, Table, MouseX10, ControlString, Paste };
  enum class Step { Continue, Complete, Broken };
  void Push(int key);
  void Ground(std::uint8_t byte);
  Step SequenceStep(std::uint8_t byte);
  void Append(std::uint8_t byte);
  std::string_view Sequence() const;
  // The key a whole sequence stands for: the table's, else the standard forms', else KeyIgnored.
  int Resolve() const;
  void Finish(int key);
  void EndTableSequence();
  // The key of a whole SGR mouse report (KeyIgnored but for the wheel).
  int MouseKey() const;
  void BeginEscape();
  // True when the table knows a sequence of the one held and `byte`, or one that begins so.
  bool TableGoesOn(std::uint8_t byte) const;
  void Character(std::uint8_t byte, bool pasted);
  void PastedByte(std::uint8_t byte);
  void PastedAscii(std::uint8_t byte);

  const KeyTable* table_;      // the table of the sequence being read
  const KeyTable* nextTable_;  // the table for the next one
  State state_ = State::Ground;
  HostTextDecoder characters_;  // the characters of the locale's set
  bool swallowUtf8_ = false;  // the character being decoded followed an Esc (Alt and a key)
  char sequence_[KeyTable::MaxLength + 1] = {};
  std::size_t sequenceLength_ = 0;  // may pass the buffer: then only the table cannot match
  int tableKey_ = KeyIgnored;       // State::Table: the key of the sequence where it was last complete
  std::size_t tableEnd_ = 0;        // and its length there
  std::uint8_t final_ = 0;          // the last byte of the sequence
  bool paused_ = false;             // State::Escape: the input paused since the Esc
  int mouseBytes_ = 0;              // State::MouseX10: how many of the report's three bytes came
  int mouseButton_ = 0;             // and the first of them
  bool stringEscape_ = false;       // State::ControlString: an Esc came (ESC \ ends the string)
  std::size_t pasteHeld_ = 0;       // State::Paste: how many bytes of the paste's end came
  bool pastedCr_ = false;           // and the last pasted byte was a CR (a CR LF is one line end)
  static constexpr int QueueCapacity = 2 * KeyTable::MaxLength + 8;
  int queue_[QueueCapacity] = {};
  int queueHead_ = 0;
  int queueLength_ = 0;
};
