// SPDX-License-Identifier: MIT
// The decoder's rules.
//
// Bytes: printable characters (decoded from the locale's character set), Backspace (DEL and
// Ctrl-H), Esc alone, Enter (CR or LF), Ctrl-C as Ctrl-Break, Ctrl-L as KeyRedraw, Ctrl-Z as
// KeySuspend; every other control character comes out as its own code above 255 (Ctrl-F as
// ControlKey('F')), which typed text ignores but for the Tab.
//
// Escape sequences are swallowed whole: those of the cursor and editing keys (Ctrl-Left and
// Ctrl-Right too) and F1 to F12 come out as their own codes, Esc and a letter sent together
// as Alt and that letter, Esc and DEL or Ctrl-H as KeyAltBackspace, every other one as
// KeyIgnored.
//
// The terminal's reports are swallowed whole as well: mouse reports (SGR's ESC [ < b;x;y M
// or m, X10's ESC [ M and three bytes of any value) are KeyIgnored, but for the wheel
// (button 64 or 65, whatever the Shift, Alt and Ctrl bits, pressed), which is KeyWheelUp or
// KeyWheelDown; OSC strings (ESC ] up to BEL or ESC \) and DCS strings (ESC P up to ESC \)
// are KeyIgnored, whatever their length; focus events and cursor-position replies are
// sequences like any other. A string is cut short by a control character (a key typed after
// an Alt-] or Alt-P, which send the same ESC ] and ESC P): the string is dropped and the
// control counts as its key.
//
// A bracketed paste (ESC [ 200 ~ up to ESC [ 201 ~) comes out as KeyPasteStart, the pasted
// text and KeyPasteEnd. Inside it, nothing is a key but text and line ends: printable
// characters are themselves, CR, LF and CR LF are one KeyEnter each, a Tab is the Tab key
// (ControlKey('I')), and every other byte (Esc, Ctrl-C, Backspace...) is KeyIgnored, the
// bytes behind a pasted Esc text again. A paste whose end never comes ends at the next quiet
// moment.
//
// An Esc is held until the input goes quiet (Timeout), so that a sequence split over a slow
// link is still one key. Bytes that come after a pause (a later read, Pause) go on from a
// held Esc only when they could go on a split sequence ('[', 'O', ']', 'P'): anything else
// typed after an Esc by hand is the Esc key and that key, not Alt and the key.
//
// A sequence ends where ECMA-48 ends it (ESC [ parameters final, ESC O final, ESC and one
// character), and where the common terminals end their own keys outside those rules (the
// Linux console's ESC [ [ A to ESC [ [ E, rxvt's ESC [ 2 3 $). A terminal's own sequences,
// from its terminfo entry, are handed in as a KeyTable: they name the key a sequence stands
// for and may run on past where the rules would end it.

#include "host/terminal/keys.h"

#include <algorithm>
#include <cstring>

#include "host/dos/decimal.h"

namespace {
constexpr std::uint8_t Esc = 0x1B;

bool IsControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }

// The key of ESC [ n ~ in the forms of xterm, rxvt, the Linux console and the VT220.
int TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return KeyHome;
    case 2: return KeyInsert;
    case 3: return KeyDelete;
    case 4:
    case 8: return KeyEnd;
    case 5: return KeyPageUp;
    case 6: return KeyPageDown;
    case 11: case 12: case 13: case 14: case 15: return KeyF1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return KeyF1 + 5 + number - 17;
    case 23: return KeyF1 + 10;
    case 24: return KeyF1 + 11;
    default: return KeyIgnored;
  }
}

// The cursor keys' final letters, shared by ESC [ x and ESC O x.
int CursorKey(char final) {
  switch (final) {
    case 'A': return KeyUp;
    case 'B': return KeyDown;
    case 'C': return KeyRight;
    case 'D': return KeyLeft;
    case 'H': return KeyHome;
    case 'F': return KeyEnd;
    default: return KeyIgnored;
  }
}

// The wheel in a mouse report's button number: 64 up, 65 down, whatever the Shift (4), Alt
// (8) and Ctrl (16) bits.
int WheelKey(int button) {
  switch (button & ~0x1C) {
    case 64: return KeyWheelUp;
    case 65: return KeyWheelDown;
    default: return KeyIgnored;
  }
}

// What ends a bracketed paste.
constexpr std::string_view PasteEnd = "\x1b[201~";
constexpr std::string_view PasteStart = "\x1b[200~";

}  // namespace

// ---------------------------------------------------------------------------------------
// The table

void KeyTable::Add(std::string_view sequence, int key) {
  if (sequence.size() < 2 || sequence.size() > MaxLength || sequence[0] != '\x1b') return;
  if (count_ == Capacity || Find(sequence) != KeyNone) return;
  Entry& entry = entries_[count_++];
  std::memcpy(entry.bytes, sequence.data(), sequence.size());
  entry.length = static_cast<std::uint8_t>(sequence.size());
  entry.key = key;
}

int KeyTable::Find(std::string_view sequence) const {
  for (int i = 0; i < count_; ++i) {
    const Entry& entry = entries_[i];
    if (std::string_view(entry.bytes, entry.length) == sequence) return entry.key;
  }
  return KeyNone;
}

bool KeyTable::HasLonger(std::string_view prefix) const {
  for (int i = 0; i < count_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.length > prefix.size() && std::string_view(entry.bytes, entry.length).starts_with(prefix)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// The decoder

void KeyDecoder::Push(int key) {
  // Cannot be full: one byte finishes at most two keys, or, when a table's sequence turns
  // out not to be one, the key and those of the bytes it held.
  if (queueLength_ == QueueCapacity) return;
  queue_[(queueHead_ + queueLength_) % QueueCapacity] = key;
  ++queueLength_;
}

int KeyDecoder::Next() {
  if (queueLength_ == 0) return KeyNone;
  int key = queue_[queueHead_];
  queueHead_ = (queueHead_ + 1) % QueueCapacity;
  --queueLength_;
  return key;
}

bool KeyDecoder::Pending() const { return state_ != State::Ground || characters_.Pending(); }

void KeyDecoder::Character(std::uint8_t byte, bool pasted) {
  char32_t points[2];
  const int n = characters_.Feed(byte, points);
  // After an Esc the first character that comes out (or its '?' when broken) is swallowed.
  const int first = swallowUtf8_ && n > 0 ? 1 : 0;
  if (n > 0) swallowUtf8_ = false;
  for (int i = first; i < n; ++i) {
    if (points[i] < 0x80) {
      // The byte that broke a sequence is a key of its own.
      const auto ascii = static_cast<std::uint8_t>(points[i]);
      if (pasted) {
        PastedAscii(ascii);
      } else {
        Ground(ascii);
      }
    } else {
      pastedCr_ = false;
      Push(Cp437FromCodePoint(points[i]));
    }
  }
}

void KeyDecoder::BeginEscape() {
  state_ = State::Escape;
  table_ = nextTable_;
  sequenceLength_ = 0;
  paused_ = false;
  Append(Esc);
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte >= 0x80 || characters_.Pending()) {
    Character(byte, false);
    return;
  }
  switch (byte) {
    case '\r':
    case '\n':
      Push(KeyEnter);
      return;
    case 0x7F:
    case 0x08:
      Push(KeyBackspace);
      return;
    case 0x03:
      Push(KeyBreak);
      return;
    case 0x0C:
      Push(KeyRedraw);
      return;
    case 0x1A:
      Push(KeySuspend);
      return;
    case Esc:
      BeginEscape();
      return;
    default:
      break;
  }
  Push(byte < 0x20 ? KeyControl + byte : static_cast<int>(byte));
}

// Inside a paste: text and line ends alone. A CR, an LF and a CR LF are one line end each.
void KeyDecoder::PastedAscii(std::uint8_t byte) {
  if (byte == '\r') {
    pastedCr_ = true;
    Push(KeyEnter);
    return;
  }
  if (byte == '\n') {
    if (!pastedCr_) Push(KeyEnter);
    pastedCr_ = false;
    return;
  }
  pastedCr_ = false;
  // A pasted Tab is the Tab key: a character of a typed line.
  if (byte == '\t') {
    Push(KeyControl + byte);
    return;
  }
  Push(IsControl(byte) ? static_cast<int>(KeyIgnored) : static_cast<int>(byte));
}

void KeyDecoder::PastedByte(std::uint8_t byte) {
  if (pasteHeld_ > 0) {
    if (byte == static_cast<std::uint8_t>(PasteEnd[pasteHeld_])) {
      if (++pasteHeld_ == PasteEnd.size()) {
        pasteHeld_ = 0;
        pastedCr_ = false;
        Finish(KeyPasteEnd);
      }
      return;
    }
    // Not the end: a pasted Esc, which is no key, and text behind it.
    const std::size_t held = pasteHeld_;
    pasteHeld_ = 0;
    Push(KeyIgnored);
    for (std::size_t i = 1; i < held; ++i) PastedAscii(static_cast<std::uint8_t>(PasteEnd[i]));
  }
  if (byte == Esc) {
    if (characters_.Pending()) {
      characters_.Reset();
      Push('?');
    }
    pastedCr_ = false;
    pasteHeld_ = 1;
    return;
  }
  if (byte >= 0x80 || characters_.Pending()) {
    Character(byte, true);
    return;
  }
  PastedAscii(byte);
}

bool KeyDecoder::TableGoesOn(std::uint8_t byte) const {
  if (table_ == nullptr || sequenceLength_ >= sizeof sequence_) return false;
  char longer[sizeof sequence_ + 1];
  std::memcpy(longer, sequence_, sequenceLength_);
  longer[sequenceLength_] = static_cast<char>(byte);
  const std::string_view sequence(longer, sequenceLength_ + 1);
  return table_->Find(sequence) != KeyNone || table_->HasLonger(sequence);
}

void KeyDecoder::Append(std::uint8_t byte) {
  final_ = byte;
  if (sequenceLength_ < sizeof sequence_) sequence_[sequenceLength_] = static_cast<char>(byte);
  ++sequenceLength_;
}

std::string_view KeyDecoder::Sequence() const {
  return {sequence_, std::min(sequenceLength_, sizeof sequence_)};
}

int KeyDecoder::MouseKey() const {
  // The button comes first, so it is held even when the coordinates run past the buffer.
  const std::string_view sequence = Sequence();
  if (final_ != 'M') return KeyIgnored;  // a release ('m'): the wheel has none
  const Decimal button = ReadDecimal(sequence.substr(std::min<std::size_t>(3, sequence.size())), 255);
  const std::size_t at = 3 + button.digits;
  if (button.over || button.digits == 0 || at >= sequence.size() || sequence[at] != ';') return KeyIgnored;
  return WheelKey(static_cast<int>(button.value));
}

int KeyDecoder::Resolve() const {
  if (sequenceLength_ >= 3 && sequence_[1] == '[' && sequence_[2] == '<') return MouseKey();
  if (sequenceLength_ > sizeof sequence_) return KeyIgnored;  // longer than any key sends
  const std::string_view sequence = Sequence();
  if (table_ != nullptr) {
    const int key = table_->Find(sequence);
    if (key != KeyNone) return key;
  }
  if (sequence.size() == 2) {
    // Alt and a letter.
    const char letter = static_cast<char>(sequence[1] | 0x20);
    return letter >= 'a' && letter <= 'z' ? AltKey(letter) : static_cast<int>(KeyIgnored);
  }
  // Ctrl and Left or Right: xterm's and its kin's form, and rxvt's.
  if (sequence == "\x1b[1;5D" || sequence == "\x1bOd") return KeyControlLeft;
  if (sequence == "\x1b[1;5C" || sequence == "\x1bOc") return KeyControlRight;
  if (sequence.size() == 3 && (sequence[1] == '[' || sequence[1] == 'O')) {
    const int key = CursorKey(sequence[2]);
    if (key != KeyIgnored) return key;
    if (sequence[1] == 'O' && sequence[2] >= 'P' && sequence[2] <= 'S') return KeyF1 + (sequence[2] - 'P');
    return KeyIgnored;
  }
  if (sequence.size() == 4 && sequence[1] == '[' && sequence[2] == '[' && sequence[3] >= 'A' && sequence[3] <= 'E') {
    return KeyF1 + (sequence[3] - 'A');
  }
  if (sequence.size() >= 4 && sequence.size() <= 5 && sequence[1] == '[' && sequence.back() == '~') {
    std::int64_t number = 0;
    if (!ReadWholeDecimal(sequence.substr(2, sequence.size() - 3), 99, number)) return KeyIgnored;
    return TildeKey(static_cast<int>(number));
  }
  return KeyIgnored;
}

void KeyDecoder::Finish(int key) {
  state_ = State::Ground;
  Push(key);
}

KeyDecoder::Step KeyDecoder::SequenceStep(std::uint8_t byte) {
  switch (state_) {
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        Append(byte);
        return Step::Continue;
      }
      if (byte == 'O') {
        state_ = State::Ss3;
        Append(byte);
        return Step::Continue;
      }
      Append(byte);  // Alt and a key: Esc and one character
      return Step::Complete;
    case State::Csi:
      if (byte == '[' && sequenceLength_ == 2) {
        state_ = State::CsiBracket;  // the Linux console's function keys
        Append(byte);
        return Step::Continue;
      }
      if (IsFinal(byte)) {
        Append(byte);
        return Step::Complete;
      }
      if (IsParameter(byte)) {
        Append(byte);
        return Step::Continue;
      }
      if (IsIntermediate(byte)) {
        Append(byte);
        // rxvt ends its shifted keys with '$' after the number alone.
        const std::string_view sequence = Sequence();
        const std::string_view number = sequence.substr(2, sequence.size() - 3);
        const bool digitsOnly = sequenceLength_ <= sizeof sequence_ && ReadDecimal(number, 0).digits == number.size();
        return byte == '$' && digitsOnly && sequenceLength_ > 3 ? Step::Complete : Step::Continue;
      }
      return Step::Broken;
    case State::CsiBracket:
      if (IsFinal(byte)) {
        Append(byte);
        return Step::Complete;
      }
      return Step::Broken;
    case State::Ss3:
      if (IsFinal(byte)) {
        Append(byte);
        return Step::Complete;
      }
      if (IsParameter(byte) || IsIntermediate(byte)) {
        Append(byte);
        return Step::Continue;
      }
      return Step::Broken;
    case State::Ground:
    case State::Table:
    case State::MouseX10:
    case State::ControlString:
      break;  // a cut report: dropped
    case State::Paste:
      break;
  }
  return Step::Broken;
}

void KeyDecoder::Feed(std::uint8_t byte) {
  if (state_ == State::Ground) {
    Ground(byte);
    return;
  }
  if (state_ == State::Paste) {
    PastedByte(byte);
    return;
  }
  if (state_ == State::MouseX10) {
    // Three bytes of any value: the button + 32, the column + 32, the row + 32.
    if (mouseBytes_ == 0) mouseButton_ = byte - 32;
    if (++mouseBytes_ == 3) Finish(WheelKey(mouseButton_));
    return;
  }
  if (state_ == State::ControlString) {
    if (stringEscape_) {
      stringEscape_ = false;
      if (byte == '\\') {
        Finish(KeyIgnored);
        return;
      }
      // Another sequence begins: the string was cut short.
      Push(KeyIgnored);
      BeginEscape();
      Feed(byte);
      return;
    }
    if (byte == Esc) {
      stringEscape_ = true;
    } else if (byte == 0x07) {
      Finish(KeyIgnored);
    } else if (IsControl(byte)) {
      // No terminal's report holds one: a key typed after Alt-] or Alt-P.
      Finish(KeyIgnored);
      Ground(byte);
    }
    return;
  }
  if (state_ == State::Table) {
    // Past where the rules end a sequence, on a path that only the table knows.
    Append(byte);
    const int key = table_->Find(Sequence());
    if (sequenceLength_ <= sizeof sequence_ && table_->HasLonger(Sequence())) {
      if (key != KeyNone) {
        tableKey_ = key;
        tableEnd_ = sequenceLength_;
      }
      return;
    }
    if (key != KeyNone) {
      Finish(key);
      return;
    }
    EndTableSequence();
    return;
  }
  if (state_ == State::Escape && byte == Esc) {
    Push(KeyEscape);  // the first Esc was alone; this one may start a sequence
    BeginEscape();
    return;
  }
  if (state_ == State::Escape && IsControl(byte)) {
    if (table_ != nullptr) {
      // A terminal that says a key of its own sends Esc and a control (the Linux console's
      // Shift-Tab).
      const char pair[2] = {static_cast<char>(Esc), static_cast<char>(byte)};
      const int key = table_->Find(std::string_view(pair, 2));
      if (key != KeyNone) {
        Finish(key);
        return;
      }
    }
    if (!paused_ && (byte == 0x7F || byte == 0x08)) {
      Finish(KeyAltBackspace);
      return;
    }
    // Esc and then a control key: the Esc was alone; the control key counts.
    state_ = State::Ground;
    Push(KeyEscape);
    Ground(byte);
    return;
  }
  if (state_ == State::Escape && paused_ && byte != '[' && byte != 'O' && byte != ']' && byte != 'P') {
    // Typed after the Esc, not sent with it: the Esc was alone.
    state_ = State::Ground;
    Push(KeyEscape);
    Ground(byte);
    return;
  }
  if (state_ == State::Escape && (byte == ']' || byte == 'P') && !TableGoesOn(byte)) {
    state_ = State::ControlString;
    stringEscape_ = false;
    return;
  }
  if (state_ == State::Escape && byte >= 0x80) {
    // Alt and a character of the upper half: the character is swallowed with the Esc.
    state_ = State::Ground;
    Push(KeyIgnored);
    swallowUtf8_ = true;
    Ground(byte);
    return;
  }
  switch (SequenceStep(byte)) {
    case Step::Continue: {
      if (table_ == nullptr || sequenceLength_ > sizeof sequence_) return;
      if (sequenceLength_ >= 3 && sequence_[1] == '[' && sequence_[2] == '<') return;  // a mouse report runs to its end
      // The table knows a sequence that ends here although the rules would go on.
      const int key = table_->Find(Sequence());
      if (key != KeyNone && !table_->HasLonger(Sequence())) Finish(key);
      return;
    }
    case Step::Complete: {
      if (state_ == State::Csi && Sequence() == "\x1b[M" && (table_ == nullptr || table_->Find(Sequence()) == KeyNone)) {
        state_ = State::MouseX10;  // unless the terminal says one of its keys sends ESC [ M
        mouseBytes_ = 0;
        return;
      }
      if (table_ != nullptr && sequenceLength_ <= sizeof sequence_ && table_->HasLonger(Sequence())) {
        state_ = State::Table;
        tableKey_ = Resolve();
        tableEnd_ = sequenceLength_;
        return;
      }
      const int key = Resolve();
      if (key == KeyIgnored && Sequence() == PasteStart) {
        state_ = State::Paste;
        pasteHeld_ = 0;
        pastedCr_ = false;
        Push(KeyPasteStart);
        return;
      }
      Finish(key);
      return;
    }
    case Step::Broken:
      // Not part of a sequence: the sequence is dropped, the byte counts as itself.
      Finish(KeyIgnored);
      Ground(byte);
      return;
  }
}

void KeyDecoder::EndTableSequence() {
  // The bytes continue no sequence of the table: the sequence ended where it last was
  // complete, and what came after is keys of its own.
  char after[sizeof sequence_];
  const std::size_t count = std::min(sequenceLength_, sizeof sequence_) - tableEnd_;
  std::memcpy(after, sequence_ + tableEnd_, count);
  Finish(tableKey_);
  for (std::size_t i = 0; i < count; ++i) Feed(static_cast<std::uint8_t>(after[i]));
}

void KeyDecoder::Pause() {
  if (state_ == State::Escape) paused_ = true;
}

void KeyDecoder::Timeout() {
  switch (state_) {
    case State::Escape:
      Push(KeyEscape);
      break;
    case State::Paste:
      // The end of the paste never came: it ends here, a cut character as '?'.
      if (characters_.Pending() && pasteHeld_ == 0) Push('?');
      Push(KeyPasteEnd);
      break;
    case State::MouseX10:
    case State::ControlString:
      break;  // a cut report: dropped
    case State::Table:
      EndTableSequence();
      Timeout();  // for what those bytes left held
      return;
    case State::Csi:
    case State::CsiBracket:
    case State::Ss3:
      break;  // a cut sequence: nothing of it becomes a key
    case State::Ground:
      if (characters_.Pending() && !swallowUtf8_) Push('?');
      break;
  }
  state_ = State::Ground;
  swallowUtf8_ = false;
  paused_ = false;
  stringEscape_ = false;
  pasteHeld_ = 0;
  pastedCr_ = false;
  characters_.Reset();
}
