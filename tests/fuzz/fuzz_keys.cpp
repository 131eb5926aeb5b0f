// SPDX-License-Identifier: MIT
// The key decoder and the line editor, fed any bytes. The first byte chooses the locale's
// set (bit 0: UTF-8, else bit 6: Latin-1, else the C set), how often the input goes quiet
// (bits 1 to 4: after that many bytes; 0: only at the end; with bit 7, it pauses there
// instead, as between two reads) and whether the decoder has a terminal's own table of
// sequences (bit 5, with some that run past where the rules end a sequence); the rest are
// the bytes a terminal sends.
//
// Properties: no control byte and no half sequence ever becomes a character key; one byte or
// one quiet moment finishes at most two keys without a table, or the few of a paste's end
// that turned out to be pasted text (with a table, a sequence that turns out not to be the
// table's gives back the keys of the bytes it held); after a quiet moment nothing is held
// and no paste is open; pastes open and close in turn; without Esc and without bytes above
// 127 every byte maps to its own key; the line editor's text is always the text its answers
// describe, at most 126 characters; with readline's keys, its answers tell the truth about
// what changed.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "host/terminal/line_editor.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool IsSpecialKey(int key) {
  return (key >= KeyEnter && key <= KeyIgnored) || (key >= KeyWheelUp && key <= KeyAltLast);
}

int PlainKey(std::uint8_t byte) {
  switch (byte) {
    case '\r':
    case '\n': return KeyEnter;
    case 0x7F:
    case 0x08: return KeyBackspace;
    case 0x03: return KeyBreak;
    case 0x0C: return KeyRedraw;
    case 0x1A: return KeySuspend;
    default: return byte < 0x20 ? KeyControl + byte : static_cast<int>(byte);
  }
}

// The line editor next to a plain model of what its text must be.
struct EditorCheck {
  LineEditor editor;
  std::string model;

  void Key(int key) {
    LineEdit edit = editor.HandleKey(key);
    if (IsCharacterKey(key) || key == ControlKey('I')) {
      if (model.size() < LineEditor::MaxLength) {
        FuzzCheck(edit.kind == LineEdit::Kind::Insert, "a character is inserted");
        FuzzCheck(static_cast<std::uint8_t>(edit.character) == (key == ControlKey('I') ? '\t' : key),
                  "the inserted character echoes");
        model.push_back(edit.character);
      } else {
        FuzzCheck(edit.kind == LineEdit::Kind::None, "a full line takes no more");
      }
    } else if (key == KeyBackspace) {
      FuzzCheck(edit.kind == (model.empty() ? LineEdit::Kind::None : LineEdit::Kind::Erase),
                "Backspace erases when there is text");
      if (!model.empty()) {
        FuzzCheck(edit.count == 1, "Backspace takes back one character");
        model.pop_back();
      }
    } else if (key == KeyEscape) {
      FuzzCheck(edit.kind == (model.empty() ? LineEdit::Kind::None : LineEdit::Kind::Erase),
                "Esc erases when there is text");
      if (!model.empty()) {
        FuzzCheck(edit.count == static_cast<int>(model.size()), "Esc takes back the whole line");
        model.clear();
      }
    } else if (key == KeyEnter) {
      FuzzCheck(edit.kind == LineEdit::Kind::Done, "Enter ends the line");
    } else if (key == KeyBreak) {
      FuzzCheck(edit.kind == LineEdit::Kind::Break, "Ctrl-Break breaks");
    } else {
      FuzzCheck(edit.kind == LineEdit::Kind::None, "other keys change nothing");
    }
    FuzzCheck(editor.Line().View() == model, "the text is what the answers describe");
    FuzzCheck(editor.Line().Length() <= LineEditor::MaxLength, "at most 126 characters");
    if (edit.kind == LineEdit::Kind::Done || edit.kind == LineEdit::Kind::Break) {
      editor.Reset();
      model.clear();
    }
  }
};

// The line editor with readline's keys and a history: whatever the keys, the line holds at
// most 126 characters, the cursor stands within it, and each answer tells the console the
// truth about what changed (Insert and Erase at the end only, a Change never before `from`,
// None for nothing).
struct ReadlineCheck {
  LineHistory history;
  LineEditor editor{LineKeys::Readline, &history};

  void Key(int key) {
    const std::string before(editor.Line().View());
    const std::size_t cursor = editor.Cursor();
    const LineEdit edit = editor.HandleKey(key);
    const std::string_view line = editor.Line().View();
    FuzzCheck(line.size() <= LineEditor::MaxLength, "at most 126 characters");
    FuzzCheck(editor.Cursor() <= line.size(), "the cursor stands within the line");
    switch (edit.kind) {
      case LineEdit::Kind::None:
        FuzzCheck(line == before && editor.Cursor() == cursor, "None changes nothing");
        break;
      case LineEdit::Kind::Insert:
        FuzzCheck(cursor == before.size() && line == before + edit.character && editor.Cursor() == line.size(),
                  "Insert adds at the end");
        break;
      case LineEdit::Kind::Erase:
        FuzzCheck(cursor == before.size() && edit.count > 0 && before.substr(0, line.size()) == line &&
                      before.size() - line.size() == static_cast<std::size_t>(edit.count) && editor.Cursor() == line.size(),
                  "Erase takes from the end");
        break;
      case LineEdit::Kind::Change:
        FuzzCheck(edit.from <= std::min(before.size(), line.size()), "a Change begins within both lines");
        FuzzCheck(before.substr(0, edit.from) == line.substr(0, edit.from), "nothing changes before `from`");
        FuzzCheck(line != before || editor.Cursor() != cursor, "a Change changes something");
        break;
      case LineEdit::Kind::Done:
      case LineEdit::Kind::Break:
      case LineEdit::Kind::EndOfInput:
        FuzzCheck(line == before, "an end leaves the line");
        history.Add(line);
        editor.Reset();
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const bool latin1 = !utf8 && (data[0] & 64) != 0;
  const std::size_t quietEvery = (data[0] >> 1) & 15;
  const bool withTable = (data[0] & 32) != 0;
  const bool pauses = (data[0] & 128) != 0;
  static const KeyTable table = [] {
    KeyTable keys;
    keys.Add("\x1b[[A", KeyF1);
    keys.Add("\x1b[23$", KeyIgnored);
    keys.Add("\x1bOAxyz", KeyF1 + 2);
    keys.Add("\x1bOAxy", KeyF1 + 3);
    keys.Add("\x1b" "A", KeyUp);
    keys.Add("\x1b\t", KeyIgnored);
    keys.Add("\x1b[1;5A", KeyIgnored);
    keys.Add("\x1b[1~", KeyHome);
    keys.Add("\x1b[1~\x1b[2", KeyEnd);
    return keys;
  }();
  KeyDecoder decoder(CharsetNamed(utf8 ? "UTF-8" : latin1 ? "ISO-8859-1" : "ANSI_X3.4-1968"),
                     withTable ? &table : nullptr);
  EditorCheck editor;
  ReadlineCheck readline;
  std::vector<int> keys;
  bool plain = true;  // every byte stands for its own key
  bool inPaste = false;

  auto drain = [&] {
    int finished = 0;
    for (int key = decoder.Next(); key != KeyNone; key = decoder.Next()) {
      FuzzCheck(IsCharacterKey(key) || IsSpecialKey(key), "a key is a character or a special key");
      FuzzCheck(++finished <= (withTable ? 2 * static_cast<int>(KeyTable::MaxLength) + 2 : 7), "at most two keys at a time");
      if (key == KeyPasteStart || key == KeyPasteEnd) {
        FuzzCheck(inPaste == (key == KeyPasteEnd), "a paste ends only once it began");
        inPaste = key == KeyPasteStart;
      }
      keys.push_back(key);
      editor.Key(key);
      readline.Key(key);
    }
  };
  auto quiet = [&] {
    decoder.Timeout();
    drain();
    FuzzCheck(!decoder.Pending(), "nothing is held after a quiet moment");
    FuzzCheck(!inPaste && !decoder.InPaste(), "no paste is open after a quiet moment");
  };

  for (std::size_t i = 1; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == 0x1B || byte >= 0x80) plain = false;
    decoder.Feed(byte);
    drain();
    if (quietEvery != 0 && i % quietEvery == 0) {
      if (pauses) {
        decoder.Pause();
      } else {
        quiet();
      }
    }
  }
  quiet();

  if (plain) {
    FuzzCheck(keys.size() == size - 1, "one key for every plain byte");
    for (std::size_t i = 1; i < size; ++i) {
      FuzzCheck(keys[i - 1] == PlainKey(data[i]), "a plain byte is its own key");
    }
  }
  return 0;
}
