// SPDX-License-Identifier: MIT
#include "viewer/view_keys.h"

#include "host/terminal/keys.h"

namespace {

constexpr ViewKey Hidden(int key, char prefix = 0) { return ViewKey{key, prefix, false}; }
constexpr ViewKey After(char prefix, int key) { return ViewKey{key, prefix, true}; }

constexpr ViewCommandKeys Commands[] = {
    {ViewAction::RowUp, "one row up", {{KeyUp}, {'k'}, {'y'}, Hidden(ControlKey('P')), Hidden(ControlKey('K')), Hidden(ControlKey('Y'))}, {}},
    {ViewAction::RowDown, "one row down", {{KeyDown}, {'j'}, {KeyEnter}, {'e'}, Hidden(ControlKey('N')), Hidden(ControlKey('E'))}, {}},
    {ViewAction::PageUp, "one page up", {{KeyPageUp}, {'b'}, {ControlKey('B')}}, {}},
    {ViewAction::PageDown, "one page down", {{KeyPageDown}, {' '}, {'f'}, {ControlKey('F')}, Hidden(ControlKey('V'))}, {}},
    {ViewAction::HalfUp, "half a page up", {{'u'}, {ControlKey('U')}}, {}},
    {ViewAction::HalfDown, "half a page down", {{'d'}, {ControlKey('D')}}, {}},
    {ViewAction::First, "the first line", {{KeyHome}, {'g'}, {'<'}}, {}},
    {ViewAction::Last, "the last page", {{KeyEnd}, {'G'}, {'>'}}, {}},
    {ViewAction::Line, "that line", {{'g'}, {'G'}}, "number g", true},
    {ViewAction::Percent, "that far in", {{'%'}, {'p'}}, "number % or p"},
    {ViewAction::SearchForward, "search forward", {{'/'}}, "/text Enter"},
    {ViewAction::SearchBackward, "search backward", {{'?'}}, "?text Enter"},
    {ViewAction::NextMatch, "the next match", {{'n'}}, {}},
    {ViewAction::PreviousMatch, "the one before", {{'N'}}, {}},
    {ViewAction::Filter, "only its lines", {{'&'}}, "&text Enter"},
    {ViewAction::EveryLine, "every line again", {}, "& Enter"},
    {ViewAction::HeaderBefore, "date header before", {{'['}}, {}},
    {ViewAction::HeaderAfter, "date header after", {{']'}}, {}},
    {ViewAction::Sideways, "sideways, with -S", {{KeyLeft}, {KeyRight}}, {}},
    {ViewAction::Follow, "follow the file", {{'F'}}, {}},
    {ViewAction::Numbers, "line numbers", {After('-', 'N'), Hidden('n', '-')}, {}},
    {ViewAction::Chop, "chop long lines", {After('-', 'S'), Hidden('s', '-')}, {}},
    {ViewAction::NextOrPreviousFile, "next, previous file", {After(':', 'n'), After(':', 'p')}, {}},
    {ViewAction::FirstFile, "the first file", {After(':', 'x')}, {}},
    {ViewAction::Where, "where the page is", {{'='}, {ControlKey('G')}}, {}},
    {ViewAction::Redraw, "read, draw again", {{'r'}, {ControlKey('L')}, Hidden('R'), Hidden(KeyRedraw)}, {}},
    {ViewAction::Help, "these keys", {{'h'}, Hidden('H')}, {}},
    {ViewAction::Leave, "leave", {{'q'}, {KeyEscape}, Hidden('Q'), Hidden(KeyEndOfInput)}, {}},
    {ViewAction::WheelUp, {}, {{KeyWheelUp}}, {}},
    {ViewAction::WheelDown, {}, {{KeyWheelDown}}, {}},
};
constexpr std::size_t CommandCount = sizeof Commands / sizeof Commands[0];

// A key's name as the help writes it.
void AppendKeyName(HelpRow& text, ViewKey key) {
  if (key.prefix != 0) text.Append(key.prefix);
  switch (key.key) {
    case KeyUp: text.Append("Up"); return;
    case KeyDown: text.Append("Down"); return;
    case KeyLeft: text.Append("Left"); return;
    case KeyRight: text.Append("Right"); return;
    case KeyPageUp: text.Append("PgUp"); return;
    case KeyPageDown: text.Append("PgDn"); return;
    case KeyHome: text.Append("Home"); return;
    case KeyEnd: text.Append("End"); return;
    case KeyEnter: text.Append("Enter"); return;
    case KeyEscape: text.Append("Esc"); return;
    case ' ': text.Append("Space"); return;
    default: break;
  }
  if (key.key >= KeyControl && key.key <= KeyControlLast) {
    text.Append("Ctrl-");
    text.Append(static_cast<char>('@' + (key.key - KeyControl)));
  } else {
    text.Append(static_cast<char>(key.key));
  }
}

HelpRow KeysOf(const ViewCommandKeys& command) {
  HelpRow text;
  if (!command.form.empty()) {
    text.Assign(command.form);
    return text;
  }
  bool first = true;
  for (const ViewKey& key : command.keys) {
    if (key.key == 0 || !key.named) continue;
    if (!first) text.Append(", ");
    AppendKeyName(text, key);
    first = false;
  }
  return text;
}

void AppendPadded(HelpRow& row, std::string_view text, std::size_t width) {
  row.Append(text);
  for (std::size_t i = text.size(); i < width; ++i) row.Append(' ');
}

// The commands the help shows, in order.
const ViewCommandKeys* HelpCommand(int index) {
  int seen = 0;
  for (const ViewCommandKeys& command : Commands) {
    if (command.words.empty()) continue;
    if (seen++ == index) return &command;
  }
  return nullptr;
}

int HelpCommandCount() {
  int count = 0;
  for (const ViewCommandKeys& command : Commands) count += command.words.empty() ? 0 : 1;
  return count;
}

}  // namespace

const ViewCommandKeys* ViewCommands() { return Commands; }
std::size_t ViewCommandCount() { return CommandCount; }

const ViewCommandKeys* CommandOfKey(int key, char prefix, bool numbered) {
  const ViewCommandKeys* found = nullptr;
  for (const ViewCommandKeys& command : Commands) {
    if (command.numbered && !numbered) continue;
    for (const ViewKey& k : command.keys) {
      if (k.key == 0 || k.key != key || k.prefix != prefix) continue;
      if (command.numbered) return &command;  // a number typed first: its command comes first
      if (found == nullptr) found = &command;
    }
  }
  return found;
}

bool IsPrefixKey(int key) {
  for (const ViewCommandKeys& command : Commands) {
    for (const ViewKey& k : command.keys) {
      if (k.key != 0 && k.prefix == key) return true;
    }
  }
  return false;
}

int KeyHelpRowCount() { return (HelpCommandCount() + 1) / 2; }

HelpRow KeyHelpRow(int index) {
  constexpr std::size_t LeftKeys = 16;
  constexpr std::size_t LeftWords = 19;
  constexpr std::size_t RightKeys = 23;
  HelpRow row("  ");
  const ViewCommandKeys* left = HelpCommand(2 * index);
  const ViewCommandKeys* right = HelpCommand(2 * index + 1);
  if (left == nullptr) return row;
  AppendPadded(row, KeysOf(*left), LeftKeys);
  if (right == nullptr) {
    row.Append(left->words);
    return row;
  }
  AppendPadded(row, left->words, LeftWords);
  AppendPadded(row, KeysOf(*right), RightKeys);
  row.Append(right->words);
  return row;
}
