// SPDX-License-Identifier: MIT
// The line editor: what each key does to the line and what the console must echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "host/terminal/line_editor.h"

namespace {

struct EditorCase {
  const char* name;
  std::vector<int> keys;
  std::string line;      // the line after the keys
  std::string echo;      // characters echoed, '<' for each one taken back
  // Only the final key's kind is compared; what earlier keys did shows in the echo.
  LineEdit::Kind last;   // what the last key did
};

class LineEditorTest : public testing::TestWithParam<EditorCase> {};

TEST_P(LineEditorTest, EditsTheLine) {
  const EditorCase& c = GetParam();
  // Made without arguments, the editor uses DOS's keys and has no history behind it.
  LineEditor editor;
  std::string echo;
  LineEdit edit;
  for (int key : c.keys) {
    edit = editor.HandleKey(key);
    // The echo is rebuilt from the returned edits alone, as a console would do it, and never from
    // the line. An Insert brings its character, an Erase only a count: 'a', 'b', Backspace, 'c'
    // gives "ab<c" while the line is "ac". Other kinds add nothing.
    if (edit.kind == LineEdit::Kind::Insert) echo.push_back(edit.character);
    if (edit.kind == LineEdit::Kind::Erase) echo.append(static_cast<std::size_t>(edit.count), '<');
  }
  EXPECT_EQ(std::string(editor.Line().View()), c.line);
  EXPECT_EQ(echo, c.echo);
  EXPECT_EQ(edit.kind, c.last);
}

// Esc on a filled line is one Erase for all of it, hence "<<<" after "abc", but on an empty line
// it is None. Break and the end of input leave the typed text in place, so the line is still "a"
// after them.
const EditorCase kEditorCases[] = {
    {"Typing", {'o', 'k', KeyEnter}, "ok", "ok", LineEdit::Kind::Done},
    {"EmptyLine", {KeyEnter}, "", "", LineEdit::Kind::Done},
    {"BackspaceDeletesOne", {'a', 'b', KeyBackspace, 'c'}, "ac", "ab<c", LineEdit::Kind::Insert},
    {"BackspaceOnEmptyDoesNothing", {KeyBackspace, 'a'}, "a", "a", LineEdit::Kind::Insert},
    {"EscDeletesTheLine", {'a', 'b', 'c', KeyEscape, 'x'}, "x", "abc<<<x", LineEdit::Kind::Insert},
    {"EscOnEmptyDoesNothing", {KeyEscape}, "", "", LineEdit::Kind::None},
    {"SpecialKeysIgnored",
     {'a', KeyUp, KeyDown, KeyPageUp, KeyPageDown, KeyHome, KeyEnd, KeyIgnored, 'b'},
     "ab",
     "ab",
     LineEdit::Kind::Insert},
    {"UpperHalfCharacters", {0x82, 0xfe}, "\x82\xfe", "\x82\xfe", LineEdit::Kind::Insert},
    {"ControlCodesAreNoCharacters", {0, 1, 26, 27, 127}, "", "", LineEdit::Kind::None},
    {"BreakBreaks", {'a', KeyBreak}, "a", "a", LineEdit::Kind::Break},
    {"EndOfInput", {'a', KeyEndOfInput}, "a", "a", LineEdit::Kind::EndOfInput},
};

INSTANTIATE_TEST_SUITE_P(Editor, LineEditorTest, testing::ValuesIn(kEditorCases),
                         [](const testing::TestParamInfo<EditorCase>& param) { return std::string(param.param.name); });

TEST(LineEditor, KeepsAtMost126Characters) {
  LineEditor editor;
  int inserted = 0;
  // 130 keys are four more than fit, and each of those four must be refused.
  for (int i = 0; i < 130; ++i) {
    if (editor.HandleKey('a' + i % 26).kind == LineEdit::Kind::Insert) ++inserted;
  }
  EXPECT_EQ(inserted, 126);
  EXPECT_EQ(editor.Line().Length(), 126u);
  // Index 125 is the last place in a full line, and 125 % 26 is 21, so it holds 'v'. A refused key
  // that overwrote the end would show here.
  EXPECT_EQ(editor.Line()[125], static_cast<char>('a' + 125 % 26));
  // Room again after a Backspace: the next character goes in, the one after does not.
  EXPECT_EQ(editor.HandleKey(KeyBackspace).kind, LineEdit::Kind::Erase);
  EXPECT_EQ(editor.HandleKey('Z').kind, LineEdit::Kind::Insert);
  // None means nothing to echo, so the screen stays in step with the line when a key is refused.
  EXPECT_EQ(editor.HandleKey('Y').kind, LineEdit::Kind::None);
  EXPECT_EQ(editor.Line()[125], 'Z');
  // Esc takes back all 126 from the screen.
  LineEdit edit = editor.HandleKey(KeyEscape);
  EXPECT_EQ(edit.kind, LineEdit::Kind::Erase);
  // A single edit carries the whole count, so whoever echoes it must take back as many characters
  // as it says, not just one.
  EXPECT_EQ(edit.count, 126);
  EXPECT_TRUE(editor.Line().Empty());
}

// Readline's keys, as the prompt has them under a host name: what a run of keys leaves as the
// line and where it leaves the cursor ('|' in `line` marks the cursor). The session's lines
// behind Up and Down are "first" (older) and "second" (newest).
struct ReadlineCase {
  const char* name;
  std::vector<int> keys;
  std::string line;
};

class ReadlineEditorTest : public testing::TestWithParam<ReadlineCase> {};

// Builds a key list from plain text followed by special keys. The characters are copied into the
// vector, so the text may be a temporary string, as in the rows for a full line.
std::vector<int> Typed(std::string_view text, std::vector<int> then = {}) {
  std::vector<int> keys(text.begin(), text.end());
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

TEST_P(ReadlineEditorTest, EditsTheLineAtTheCursor) {
  const ReadlineCase& c = GetParam();
  // The editor is given a pointer to the history, so the history is declared first and destroyed
  // last. Lines are added oldest first, which makes "second" the one a single Up brings.
  LineHistory history;
  history.Add("first");
  history.Add("second");
  LineEditor editor(LineKeys::Readline, &history);
  for (int key : c.keys) editor.HandleKey(key);
  std::string shown(editor.Line().View());
  // The cursor is an index from 0 to the line's length, and the length itself is valid and puts
  // the mark at the end. For "ac", Left, 'b' the cursor goes from 2 to 1 and then to 2, which
  // shows as "ab|c". An index past the end would make insert throw.
  shown.insert(editor.Cursor(), "|");
  EXPECT_EQ(shown, c.line);
}

// The last row in numbers: 128 characters are typed but 126 fit, so the line ends in " bcdef".
// Ctrl-W takes "bcdef" and leaves 121, 'x' makes 122, and the yank has room for four of its five
// characters, "bcde". Words differ by key: Ctrl-W goes back to a blank and removes "/usr/lib"
// whole, while Alt-Backspace stops at the slash and removes only "lib".
const ReadlineCase kReadlineCases[] = {
    {"TypingAppends", Typed("ok"), "ok|"},
    {"LeftThenTypeInserts", Typed("ac", {KeyLeft, 'b'}), "ab|c"},
    {"CtrlBAndCtrlF", Typed("abc", {ControlKey('B'), ControlKey('B'), ControlKey('F')}), "ab|c"},
    {"LeftStopsAtTheStart", Typed("a", {KeyLeft, KeyLeft, 'x'}), "x|a"},
    {"RightStopsAtTheEnd", Typed("a", {KeyRight, 'x'}), "ax|"},
    {"HomeAndEnd", Typed("bc", {KeyHome, 'a', KeyEnd, 'd'}), "abcd|"},
    {"CtrlAAndCtrlE", Typed("bc", {ControlKey('A'), 'a', ControlKey('E'), 'd'}), "abcd|"},
    {"BackspaceInTheMiddle", Typed("abc", {KeyLeft, KeyBackspace}), "a|c"},
    {"BackspaceAtTheStartDoesNothing", Typed("ab", {KeyHome, KeyBackspace}), "|ab"},
    {"DeleteUnderTheCursor", Typed("abc", {KeyHome, KeyDelete}), "|bc"},
    {"DeleteAtTheEndDoesNothing", Typed("abc", {KeyDelete}), "abc|"},
    {"CtrlDDeletesUnderTheCursor", Typed("abc", {KeyLeft, KeyLeft, ControlKey('D')}), "a|c"},
    {"CtrlUDeletesToTheStart", Typed("one two", {KeyLeft, KeyLeft, ControlKey('U')}), "|wo"},
    {"CtrlKDeletesToTheEnd", Typed("one two", {KeyHome, KeyRight, ControlKey('K')}), "o|"},
    {"CtrlWDeletesTheBlankSeparatedWord", Typed("cd /usr/lib  ", {ControlKey('W')}), "cd |"},
    {"CtrlWAtTheStartDoesNothing", Typed("ab", {KeyHome, ControlKey('W')}), "|ab"},
    {"AltBackspaceDeletesAWordOfLetters", Typed("cd /usr/lib", {KeyAltBackspace}), "cd /usr/|"},
    {"AltBackspaceInTheMiddle", Typed("one two three", {AltKey('b'), KeyAltBackspace}), "one |three"},
    {"AltDDeletesTheWordAfter", Typed("one two three", {KeyHome, AltKey('f'), AltKey('d')}), "one| three"},
    {"AltBAndAltFByWords", Typed("one, two", {AltKey('b'), AltKey('b'), AltKey('f'), 'X'}), "oneX|, two"},
    {"AltFSkipsToTheEndOfTheNextWord", Typed("a  bc d", {KeyHome, AltKey('f'), AltKey('f')}), "a  bc| d"},
    {"CtrlLeftAndRightByWords", Typed("one two", {KeyControlLeft, 'X', KeyLeft, KeyControlRight, 'Y'}), "one XtwoY|"},
    {"UpperHalfLettersAreWordCharacters", Typed("caf\x82 x", {KeyLeft, KeyLeft, KeyAltBackspace}), "| x"},
    {"CtrlYPutsBackWhatWasDeleted", Typed("one two", {ControlKey('W'), KeyHome, ControlKey('Y')}), "two|one "},
    {"CtrlYWithNothingDeleted", Typed("ab", {ControlKey('Y')}), "ab|"},
    {"EscDeletesTheWholeLine", Typed("abc", {KeyLeft, KeyEscape, 'x'}), "x|"},
    {"UpBringsTheNewestBack", {KeyUp}, "second|"},
    {"UpTwiceTheOlder", {KeyUp, KeyUp}, "first|"},
    {"UpPastTheOldestStays", {KeyUp, KeyUp, KeyUp}, "first|"},
    {"DownBringsTheTypedLineBack", Typed("draft", {KeyUp, KeyUp, KeyDown, KeyDown}), "draft|"},
    {"DownOnTheTypedLineDoesNothing", Typed("draft", {KeyDown}), "draft|"},
    {"CtrlPAndCtrlN", {ControlKey('P'), ControlKey('P'), ControlKey('N')}, "second|"},
    {"ARecalledLineIsEdited", {KeyUp, KeyBackspace, 'D'}, "seconD|"},
    {"OtherKeysIgnored", Typed("ab", {KeyPageUp, KeyF1, KeyInsert, ControlKey('G'), AltKey('x'), KeyIgnored}), "ab|"},
    {"AFullLineTakesNoInsert", Typed(std::string(126, 'a'), {KeyHome, 'b'}), "|" + std::string(126, 'a')},
    {"AYankIsCutAtTheLimit", Typed(std::string(120, 'a') + " bcdefgh", {ControlKey('W'), 'x', ControlKey('Y')}),
     std::string(120, 'a') + " xbcde|"},
};

INSTANTIATE_TEST_SUITE_P(Readline, ReadlineEditorTest, testing::ValuesIn(kReadlineCases),
                         [](const testing::TestParamInfo<ReadlineCase>& param) { return std::string(param.param.name); });

// What each key ends with under readline's keys: Ctrl-D ends the input on an empty line
// only; Enter, Ctrl-Break and the input's end as under DOS's keys.
TEST(ReadlineEditor, CtrlDEndsTheInputOnAnEmptyLineOnly) {
  // The history is optional; this editor has none.
  LineEditor editor(LineKeys::Readline);
  EXPECT_EQ(editor.HandleKey(ControlKey('D')).kind, LineEdit::Kind::EndOfInput);
  editor.HandleKey('a');
  // The line holds 'a' but the cursor stands after it, so there is nothing to delete, and the
  // input does not end either.
  EXPECT_EQ(editor.HandleKey(ControlKey('D')).kind, LineEdit::Kind::None);
  // Moving the cursor is reported as a Change although the text stays the same, because the
  // screen's cursor has to follow.
  EXPECT_EQ(editor.HandleKey(KeyHome).kind, LineEdit::Kind::Change);
  EXPECT_EQ(editor.HandleKey(ControlKey('D')).kind, LineEdit::Kind::Change);
  // The Ctrl-D before this one deleted the 'a', so the line is empty again. An earlier EndOfInput
  // does not lock the editor: it goes on taking keys.
  EXPECT_EQ(editor.HandleKey(ControlKey('D')).kind, LineEdit::Kind::EndOfInput);
  EXPECT_EQ(editor.HandleKey(KeyEnter).kind, LineEdit::Kind::Done);
  EXPECT_EQ(editor.HandleKey(KeyBreak).kind, LineEdit::Kind::Break);
}

// At the end of the line the edits are DOS's own (Insert, Erase), so that they echo the same;
// in the middle they are a Change from the first position that differs.
TEST(ReadlineEditor, SaysWhereTheLineChanged) {
  LineEditor editor(LineKeys::Readline);
  for (char c : std::string("abcd")) EXPECT_EQ(editor.HandleKey(c).kind, LineEdit::Kind::Insert);
  LineEdit edit = editor.HandleKey(KeyBackspace);
  EXPECT_EQ(edit.kind, LineEdit::Kind::Erase);
  EXPECT_EQ(edit.count, 1);
  edit = editor.HandleKey(KeyLeft);
  EXPECT_EQ(edit.kind, LineEdit::Kind::Change);
  // The line is "abc" and the cursor went from 3 to 2; for a plain move the position reported is
  // the new one.
  EXPECT_EQ(edit.from, 2u);
  edit = editor.HandleKey('X');
  EXPECT_EQ(edit.kind, LineEdit::Kind::Change);
  // The line is now "abXc". The change starts where the 'X' went in, not at the cursor, which has
  // moved on to 3.
  EXPECT_EQ(edit.from, 2u);
  edit = editor.HandleKey(ControlKey('K'));
  EXPECT_EQ(edit.kind, LineEdit::Kind::Change);
  // Only the 'c' at index 3 goes. Deleting forward is a Change even when it leaves the cursor at
  // the line's end.
  EXPECT_EQ(edit.from, 3u);
  EXPECT_EQ(std::string(editor.Line().View()), "abX");
  edit = editor.HandleKey(KeyBackspace);
  // With the cursor at the end once more, Backspace is a plain Erase again.
  EXPECT_EQ(edit.kind, LineEdit::Kind::Erase);
  EXPECT_EQ(edit.count, 1);
}

TEST(LineHistory, KeepsTheNewestLinesWithoutEmptiesOrRepeats) {
  LineHistory history;
  history.Add("");
  history.Add("a");
  history.Add("a");
  history.Add("b");
  // Of four lines added two remain: the empty one and the second "a" in a row are skipped.
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(std::string(history.Back(0).View()), "b");
  EXPECT_EQ(std::string(history.Back(1).View()), "a");
  // Asking for more than is kept gives an empty line and does not fail.
  EXPECT_TRUE(history.Back(2).Empty());
  // Adds "0" up to Capacity + 4, no two neighbours alike, so none is skipped as a repeat. The
  // oldest lines drop out, "a" and "b" first and then "0" to "4", which leaves "5" as the oldest
  // of exactly Capacity lines.
  for (int i = 0; i < LineHistory::Capacity + 5; ++i) history.Add(std::to_string(i));
  EXPECT_EQ(history.Count(), LineHistory::Capacity);
  EXPECT_EQ(std::string(history.Back(0).View()), std::to_string(LineHistory::Capacity + 4));
  EXPECT_EQ(std::string(history.Back(LineHistory::Capacity - 1).View()), "5");
}

}  // namespace
