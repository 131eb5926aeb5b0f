// SPDX-License-Identifier: MIT
#include "host/terminal/line_editor.h"

#include "host/terminal/keys.h"

// Applies each key to the held line and reports that change, so a caller can repeat it on screen.
// Characters past MaxLength, and Backspace or Esc on an empty line, report None. Done, Break and
// EndOfInput keep the text for Line; Reset empties it.
LineEdit LineEditor::HandleKey(int key) {
  LineEdit edit;
  if (IsCharacterKey(key)) {
    if (line_.Length() < MaxLength) {
      edit.kind = LineEdit::Kind::Insert;
      edit.character = static_cast<char>(key);
      line_.Append(edit.character);
    }
    return edit;
  }
  switch (key) {
    case KeyBackspace:
      if (!line_.Empty()) {
        line_.Truncate(line_.Length() - 1);
        edit.kind = LineEdit::Kind::Erase;
        edit.count = 1;
      }
      break;
    case KeyEscape:
      if (!line_.Empty()) {
        edit.kind = LineEdit::Kind::Erase;
        // Taken before Clear, which would leave nothing to count.
        edit.count = static_cast<int>(line_.Length());
        line_.Clear();
      }
      break;
    case KeyEnter:
      edit.kind = LineEdit::Kind::Done;
      break;
    case KeyBreak:
      edit.kind = LineEdit::Kind::Break;
      break;
    case KeyEndOfInput:
      edit.kind = LineEdit::Kind::EndOfInput;
      break;
    default:
      break;
  }
  return edit;
}
