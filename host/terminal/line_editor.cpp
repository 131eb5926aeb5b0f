// SPDX-License-Identifier: MIT
#include "host/terminal/line_editor.h"

#include <algorithm>

#include "host/terminal/keys.h"

namespace {

constexpr int TabKey = ControlKey('I');
constexpr int TabStop = 8;

// A character of a word for Alt-B, Alt-F, Alt-D and Alt-Backspace: letters, digits and the
// upper half of the code page (its letters among them).
bool IsWordCharacter(char c) {
  // Where char is signed, the upper half of the code page is negative and would fail the test for
  // 128 and above without this cast.
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 128;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int LineCells(std::string_view line, std::size_t count, int startColumn, int columns) {
  int cells = 0;
  count = std::min(count, line.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Without a known width a Tab counts as one cell, which also keeps the modulo below from
    // dividing by zero.
    if (line[i] != '\t' || columns <= 0) {
      ++cells;
      continue;
    }
    // The 0-based screen column, wrapped to the row. With startColumn 3 and 4 cells so far it is
    // 6, so a Tab adds 2. A Tab also stops at the row's end: at column 27 of 30 it adds 3, not 5.
    const int column = (startColumn - 1 + cells) % columns;
    cells += std::min(TabStop - column % TabStop, columns - column);
  }
  return cells;
}

// killed_ is left alone, so Ctrl-Y can put back text deleted on an earlier line.
void LineEditor::Reset() {
  line_.Clear();
  cursor_ = 0;
  back_ = -1;
  typed_.Clear();
}

LineEdit LineEditor::HandleKey(int key) {
  if (key == KeyEnter || key == KeyBreak || key == KeyEndOfInput) {
    // The line and cursor stay as they are, so Line() still gives the text until Reset.
    LineEdit edit;
    edit.kind = key == KeyEnter ? LineEdit::Kind::Done : key == KeyBreak ? LineEdit::Kind::Break : LineEdit::Kind::EndOfInput;
    return edit;
  }
  // A Tab is a character of the line, as DOS's line input kept it.
  if (IsCharacterKey(key) || key == TabKey) return Insert(key == TabKey ? '\t' : static_cast<char>(key));
  return keys_ == LineKeys::Dos ? HandleDosKey(key) : HandleReadlineKey(key);
}

LineEdit LineEditor::HandleDosKey(int key) {
  switch (key) {
    case KeyBackspace:
      // Length is unsigned, so 0 - 1 would wrap; an empty line passes the empty range 0 to 0,
      // which Delete ignores.
      return Delete(line_.Length() == 0 ? 0 : line_.Length() - 1, line_.Length(), false);
    case KeyEscape:
      return Delete(0, line_.Length(), false);
    default:
      return {};
  }
}

LineEdit LineEditor::HandleReadlineKey(int key) {
  const std::size_t length = line_.Length();
  switch (key) {
    case KeyLeft:
    case ControlKey('B'):
      return MoveTo(cursor_ == 0 ? 0 : cursor_ - 1);
    case KeyRight:
    case ControlKey('F'):
      return MoveTo(std::min(cursor_ + 1, length));
    case KeyHome:
    case ControlKey('A'):
      return MoveTo(0);
    case KeyEnd:
    case ControlKey('E'):
      return MoveTo(length);
    case AltKey('b'):
    case KeyControlLeft:
      return MoveTo(WordStartBefore(cursor_, false));
    case AltKey('f'):
    case KeyControlRight:
      return MoveTo(WordEndAfter(cursor_));
    case KeyBackspace:
      return Delete(cursor_ == 0 ? 0 : cursor_ - 1, cursor_, false);
    case ControlKey('D'):
      if (length == 0) {
        LineEdit edit;
        edit.kind = LineEdit::Kind::EndOfInput;
        return edit;
      }
      [[fallthrough]];
    case KeyDelete:
      return Delete(cursor_, std::min(cursor_ + 1, length), false);
    case KeyEscape:
      return Delete(0, length, false);
    case ControlKey('U'):
      return Delete(0, cursor_, true);
    case ControlKey('K'):
      return Delete(cursor_, length, true);
    case ControlKey('W'):
      return Delete(WordStartBefore(cursor_, true), cursor_, true);
    case KeyAltBackspace:
      return Delete(WordStartBefore(cursor_, false), cursor_, true);
    case AltKey('d'):
      return Delete(cursor_, WordEndAfter(cursor_), true);
    case ControlKey('Y'):
      return Yank();
    case KeyUp:
    case ControlKey('P'):
      // Recall refuses a step past either end, so neither Up nor Down checks the range here.
      return Recall(back_ + 1);
    case KeyDown:
    case ControlKey('N'):
      return Recall(back_ - 1);
    default:
      return {};
  }
}

LineEdit LineEditor::Insert(char c) {
  LineEdit edit;
  // A full line drops the character and reports None.
  if (line_.Length() >= MaxLength) return edit;
  if (cursor_ == line_.Length()) {
    line_.Append(c);
    cursor_ = line_.Length();
    edit.kind = LineEdit::Kind::Insert;
    edit.character = c;
    return edit;
  }
  return InsertAtCursor(std::string_view(&c, 1));
}

LineEdit LineEditor::InsertAtCursor(std::string_view text) {
  Text126 line(line_.View().substr(0, cursor_));
  line.Append(text);
  line.Append(line_.View().substr(cursor_));
  line_ = line;
  LineEdit edit;
  edit.kind = LineEdit::Kind::Change;
  // Taken before the cursor moves on: the text from the old cursor position to the end has
  // shifted.
  edit.from = cursor_;
  cursor_ += text.size();
  return edit;
}

LineEdit LineEditor::MoveTo(std::size_t position) {
  LineEdit edit;
  if (position == cursor_) return edit;
  edit.kind = LineEdit::Kind::Change;
  edit.from = std::min(position, cursor_);
  cursor_ = position;
  return edit;
}

LineEdit LineEditor::Delete(std::size_t begin, std::size_t end, bool kill) {
  LineEdit edit;
  if (begin >= end) return edit;
  // Copied before line_ changes. An empty range has returned above, so Ctrl-K at the end of the
  // line keeps the earlier killed text.
  if (kill) killed_.Assign(line_.View().substr(begin, end - begin));
  // Erase promises that the cursor was at the end and stays there; any other deletion has to be
  // told as a Change.
  if (end == line_.Length() && cursor_ == end) {
    line_.Truncate(begin);
    cursor_ = begin;
    edit.kind = LineEdit::Kind::Erase;
    edit.count = static_cast<int>(end - begin);
    return edit;
  }
  Text126 line(line_.View().substr(0, begin));
  line.Append(line_.View().substr(end));
  line_ = line;
  edit.kind = LineEdit::Kind::Change;
  edit.from = std::min(begin, cursor_);
  // A cursor behind the gap moves left with its text: deleting 2 to 5 takes it from 7 to 4. One
  // inside the gap falls back to begin.
  if (cursor_ >= end) {
    cursor_ -= end - begin;
  } else if (cursor_ > begin) {
    cursor_ = begin;
  }
  return edit;
}

LineEdit LineEditor::Yank() {
  LineEdit edit;
  const std::size_t room = MaxLength - line_.Length();
  // Only what fits goes in: with 120 characters on the line and 10 killed, the first 6 are
  // inserted.
  const std::string_view text = killed_.View().substr(0, std::min(room, killed_.Length()));
  if (text.empty()) return edit;
  return InsertAtCursor(text);
}

LineEdit LineEditor::Recall(int back) {
  LineEdit edit;
  if (history_ == nullptr || back < -1 || back >= history_->Count() || back == back_) return edit;
  // Saved only on leaving the typed line, so stepping between history lines doesn't overwrite it.
  // Changes made to a recalled line are lost at the next step, as typed_ and the history don't
  // receive them.
  if (back_ == -1) typed_ = line_;
  back_ = back;
  const Text126 line = back == -1 ? typed_ : history_->Back(back);
  if (line == line_ && cursor_ == line_.Length()) return edit;  // the same line, as it stands
  line_ = line;
  cursor_ = line_.Length();
  edit.kind = LineEdit::Kind::Change;
  edit.from = 0;
  return edit;
}

// Skips the separators before the position first, then the word itself: in "ab cd  " position 7
// goes to 5 and then to 3. With no word before it the result is 0.
std::size_t LineEditor::WordStartBefore(std::size_t position, bool blanksOnly) const {
  const auto inWord = [&](char c) { return blanksOnly ? !IsBlank(c) : IsWordCharacter(c); };
  while (position > 0 && !inWord(line_[position - 1])) --position;
  while (position > 0 && inWord(line_[position - 1])) --position;
  return position;
}

std::size_t LineEditor::WordEndAfter(std::size_t position) const {
  const std::size_t length = line_.Length();
  while (position < length && !IsWordCharacter(line_[position])) ++position;
  while (position < length && IsWordCharacter(line_[position])) ++position;
  return position;
}
