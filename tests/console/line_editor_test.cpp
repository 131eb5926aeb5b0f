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
  LineEdit::Kind last;   // what the last key did
};

class LineEditorTest : public testing::TestWithParam<EditorCase> {};

TEST_P(LineEditorTest, EditsTheLine) {
  const EditorCase& c = GetParam();
  LineEditor editor;
  std::string echo;
  LineEdit edit;
  for (int key : c.keys) {
    edit = editor.HandleKey(key);
    if (edit.kind == LineEdit::Kind::Insert) echo.push_back(edit.character);
    if (edit.kind == LineEdit::Kind::Erase) echo.append(static_cast<std::size_t>(edit.count), '<');
  }
  EXPECT_EQ(std::string(editor.Line().View()), c.line);
  EXPECT_EQ(echo, c.echo);
  EXPECT_EQ(edit.kind, c.last);
}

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
  for (int i = 0; i < 130; ++i) {
    if (editor.HandleKey('a' + i % 26).kind == LineEdit::Kind::Insert) ++inserted;
  }
  EXPECT_EQ(inserted, 126);
  EXPECT_EQ(editor.Line().Length(), 126u);
  EXPECT_EQ(editor.Line()[125], static_cast<char>('a' + 125 % 26));
  // Room again after a Backspace: the next character goes in, the one after does not.
  EXPECT_EQ(editor.HandleKey(KeyBackspace).kind, LineEdit::Kind::Erase);
  EXPECT_EQ(editor.HandleKey('Z').kind, LineEdit::Kind::Insert);
  EXPECT_EQ(editor.HandleKey('Y').kind, LineEdit::Kind::None);
  EXPECT_EQ(editor.Line()[125], 'Z');
  // Esc takes back all 126 from the screen.
  LineEdit edit = editor.HandleKey(KeyEscape);
  EXPECT_EQ(edit.kind, LineEdit::Kind::Erase);
  EXPECT_EQ(edit.count, 126);
  EXPECT_TRUE(editor.Line().Empty());
}

}  // namespace
