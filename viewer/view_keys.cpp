// SPDX-License-Identifier: MIT
#include "viewer/view_keys.h"

#include <algorithm>
#include <iterator>

#include "host/terminal/keys.h"

namespace {

// These helpers set `named` and `face` away from their defaults. Their argument orders differ:
// Hidden and Only take the key before its prefix, while After takes the prefix first, so
// After('-', 'N') and Hidden('n', '-') both stand behind "-".
constexpr ViewKey Hidden(int key, int prefix = 0) { return ViewKey{key, prefix, false}; }
constexpr ViewKey After(int prefix, int key) { return ViewKey{key, prefix, true}; }
constexpr ViewKey Only(KeyFace face, int key, int prefix = 0) { return ViewKey{key, prefix, true, face}; }

// The order of the entries is the order of the help, filled left, right, left, right, so a new
// entry moves those after it to the other side. Slots left out of `keys` stay at key 0, which
// Works refuses. A command with an AnyLetter key needs a `form`, as AppendKeyName has no name for
// that value. EveryLine has no key at all: it is there for its help text, and CommandOfKey cannot
// return it.
constexpr ViewCommandKeys Commands[] = {
    {ViewAction::RowUp, "one row up", {{KeyUp}, {'k'}, {'y'}, Hidden(ControlKey('P')), Hidden(ControlKey('K')), Hidden(ControlKey('Y'))}, {}},
    {ViewAction::RowDown, "one row down", {{KeyDown}, {'j'}, {KeyEnter}, Hidden('e'), Hidden(ControlKey('N')), Hidden(ControlKey('E'))}, {}},
    {ViewAction::PageUp, "one page up", {{KeyPageUp}, {'b'}, Hidden(ControlKey('B'))}, {}},
    {ViewAction::PageDown, "one page down", {{KeyPageDown}, {' '}, {'f'}, Hidden(ControlKey('F')), Hidden(ControlKey('V'))}, {}},
    {ViewAction::HalfUp, "half a page up", {{'u'}, {ControlKey('U')}}, {}},
    {ViewAction::HalfDown, "half a page down", {{'d'}, {ControlKey('D')}}, {}},
    {ViewAction::First, "the first line", {{KeyHome}, {'g'}, {'<'}}, {}},
    {ViewAction::Last, "the last page", {{KeyEnd}, {'G'}, {'>'}}, {}},
    {ViewAction::Line, "that line", {{'g'}, {'G'}}, "number g", true},
    {ViewAction::Percent, "that far in", {{'%'}, {'p'}}, "number % or p"},
    {ViewAction::SearchForward, "search forward", {{'/'}}, "/text Enter"},
    {ViewAction::SearchBackward, "search backward", {{'?'}}, "?text Enter"},
    {ViewAction::NextMatch, "next, previous match", {{'n'}, {'N'}}, {}},
    {ViewAction::Filter, "only its lines", {{'&'}}, "&text Enter"},
    {ViewAction::EveryLine, "every line again", {}, "& Enter"},
    {ViewAction::HeaderBeforeOrAfter, "day before, after", {{'['}, {']'}}, {}},
    {ViewAction::Day, "that day's header", {After(':', 'd')}, ":d DATE"},
    {ViewAction::Sideways, "sideways, with -S", {{KeyLeft}, {KeyRight}}, {}},
    {ViewAction::Follow, "follow the file", {{'F'}}, {}},
    {ViewAction::SetMark, "mark the top line", {After('m', AnyLetter)}, "m letter"},
    {ViewAction::GoToMark, "to the mark, back", {After('\'', AnyLetter), Hidden('\'', '\'')}, "' letter, ''"},
    {ViewAction::Edit, "edit at the top line", {{'v'}}, {}},
    {ViewAction::PipeToCommand, "mark to page end to it", {After('|', AnyLetter)}, "| letter cmd"},
    {ViewAction::Save, "save piped text", {{'s'}}, "s FILE"},
    {ViewAction::Numbers, "line numbers", {After('-', 'N'), Hidden('n', '-')}, {}},
    {ViewAction::Chop, "chop long lines", {After('-', 'S'), Hidden('s', '-')}, {}},
    {ViewAction::SmartCase, "case: smart, blind", {After('-', 'i'), After('-', 'I')}, {}},
    {ViewAction::Unlight, "unlight matches", {Only(KeyFace::Host, 'u', KeyEscape), ViewKey{'U', KeyEscape, false, KeyFace::Host}}, {}},
    {ViewAction::NextOrPreviousFile, "next, previous, first file", {After(':', 'n'), After(':', 'p'), After(':', 'x')}, {}},
    {ViewAction::Examine, "view that file", {After(':', 'e')}, ":e FILE"},
    {ViewAction::Where, "where the page is", {{'='}, {ControlKey('G')}}, {}},
    {ViewAction::Redraw, "read, draw again", {{'r'}, {ControlKey('L')}, Hidden('R'), Hidden(KeyRedraw)}, {}},
    {ViewAction::Help, "these keys", {{'h'}, Hidden('H')}, {}},
    {ViewAction::Leave, "leave", {{'q'}, Only(KeyFace::Dos, KeyEscape), After('Z', 'Z'), Hidden('Q'), Hidden(KeyEndOfInput)}, {}},
    {ViewAction::WheelUp, {}, {{KeyWheelUp}}, {}},
    {ViewAction::WheelDown, {}, {{KeyWheelDown}}, {}},
};

bool Works(const ViewKey& key, bool host) {
  // With `face` Dos the inner comparison is false, which equals `host` just under the DOS name;
  // with Host it is the other way round.
  return key.key != 0 && (key.face == KeyFace::Both || (key.face == KeyFace::Host) == host);
}

// A key's name as the help writes it.
void AppendKeyName(HelpRow& text, ViewKey key) {
  // The prefix is written directly before the key: 'Z' after 'Z' gives "ZZ", 'u' after Esc gives
  // "Esc-u".
  if (key.prefix == KeyEscape) {
    text.Append("Esc-");
  } else if (key.prefix != 0) {
    text.Append(static_cast<char>(key.prefix));
  }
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
    // The distance from KeyControl counts on from '@': 21 gives '@' + 21, which is 'U', so the
    // name reads "Ctrl-U".
    text.Append(static_cast<char>('@' + (key.key - KeyControl)));
  } else {
    text.Append(static_cast<char>(key.key));
  }
}

HelpRow KeysOf(const ViewCommandKeys& command, bool host) {
  HelpRow text;
  // A form stands in place of the whole key list, the same under both names.
  if (!command.form.empty()) {
    text.Assign(command.form);
    return text;
  }
  bool first = true;
  for (const ViewKey& key : command.keys) {
    // `first` falls after a key is written, not after one is skipped, so no comma is left over for
    // a key that is passed by. Leave gives "q, Esc, ZZ" under the DOS name and "q, ZZ" under the
    // host name.
    if (!Works(key, host) || !key.named) continue;
    if (!first) text.Append(", ");
    AppendKeyName(text, key);
    first = false;
  }
  return text;
}

void AppendPadded(HelpRow& row, std::string_view text, std::size_t width) {
  row.Append(text);
  // Text as long as `width` or longer gets no blanks and is not cut; the gap between columns comes
  // from the two that ColumnsOfHelp adds to the longest text.
  for (std::size_t i = text.size(); i < width; ++i) row.Append(' ');
}

// The commands the help shows under this name, in order: those with words and a key that
// works under it (or a form of their own).
bool InHelp(const ViewCommandKeys& command, bool host) {
  if (command.words.empty()) return false;
  // A form is enough by itself, which is how EveryLine gets into the help without a key.
  if (!command.form.empty()) return true;
  return std::any_of(std::begin(command.keys), std::end(command.keys), [host](const ViewKey& key) { return Works(key, host) && key.named; });
}

const ViewCommandKeys* HelpCommand(int index, bool host) {
  int seen = 0;
  for (const ViewCommandKeys& command : Commands) {
    if (!InHelp(command, host)) continue;
    // `seen` counts just the commands that InHelp lets through, so `index` is a place in the help
    // as shown under this name, not a place in the table. An index past the last one gives
    // nullptr.
    if (seen++ == index) return &command;
  }
  return nullptr;
}

int HelpCommandCount(bool host) {
  int count = 0;
  for (const ViewCommandKeys& command : Commands) count += InHelp(command, host) ? 1 : 0;
  return count;
}

// The widths of the help's columns: the longest of each, and two blanks.
struct HelpColumns {
  std::size_t leftKeys = 0;
  std::size_t leftWords = 0;
  std::size_t rightKeys = 0;
};

HelpColumns ColumnsOfHelp(bool host) {
  HelpColumns columns;
  const int count = HelpCommandCount(host);
  for (int i = 0; i < count; ++i) {
    // Not null here: HelpCommandCount and HelpCommand apply the same InHelp test, so an index
    // below the count finds its command.
    const ViewCommandKeys* command = HelpCommand(i, host);
    const std::size_t keys = KeysOf(*command, host).Length() + 2;
    // Even indices stand on the left, as KeyHelpRow places them. The widths depend on `host`:
    // Unlight has no key under the DOS name, so the commands after it change sides. "next,
    // previous, first file" (26 characters) is on the left under the host name and makes
    // `leftWords` 28; under the DOS name it is on the right, and the longest left text has 22,
    // giving 24.
    if (i % 2 == 0) {
      columns.leftKeys = std::max(columns.leftKeys, keys);
      columns.leftWords = std::max(columns.leftWords, command->words.size() + 2);
    } else {
      // The right-hand words end the row, so they need no width.
      columns.rightKeys = std::max(columns.rightKeys, keys);
    }
  }
  return columns;
}

}  // namespace


const ViewCommandKeys* CommandOfKey(int key, int prefix, bool numbered, bool host) {
  const ViewCommandKeys* found = nullptr;
  for (const ViewCommandKeys& command : Commands) {
    // Without a number the numbered entry is passed over, so 'g' finds First. With one, First is
    // remembered in `found`, the search goes on, and Line is returned instead. A key with no
    // numbered entry, such as 'j', still gives its usual command after a number.
    if (command.numbered && !numbered) continue;
    for (const ViewKey& k : command.keys) {
      const bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
      // The prefix must match exactly: 'n' is NextMatch alone, Numbers after '-' and
      // NextOrPreviousFile after ':'. AnyLetter takes letters and nothing else, so the second
      // quote of '' is matched by its own entry, and a digit after 'm' finds no command.
      if (!Works(k, host) || k.prefix != prefix || (k.key != key && !(k.key == AnyLetter && letter))) continue;
      if (command.numbered) return &command;  // a number typed first: its command comes first
      if (found == nullptr) found = &command;
    }
  }
  return found;
}

bool IsPrefixKey(int key, bool host) {
  for (const ViewCommandKeys& command : Commands) {
    for (const ViewKey& k : command.keys) {
      // The prefixes are gathered from the table itself, so an entry with a new one is recognised
      // here at once. Esc counts under the host name alone, because the entries that use it as a
      // prefix have the Host face.
      if (Works(k, host) && k.prefix == key) return true;
    }
  }
  return false;
}

// Unlike IsPrefixKey this list is written by hand: a prefix new to the table needs a case here, or
// its name is empty.
std::string_view PrefixName(int prefix) {
  switch (prefix) {
    case KeyEscape: return "ESC";
    case '-': return "-";
    case ':': return ":";
    case 'Z': return "Z";
    case 'm': return "m";
    case '\'': return "'";
    case '|': return "|";
    default: return "";
  }
}

// Rounded up, so that an odd last command gets a row of its own: 34 commands under the host name
// and 33 under the DOS name both make 17 rows.
int KeyHelpRowCount(bool host) { return (HelpCommandCount(host) + 1) / 2; }

HelpRow KeyHelpRow(int index, bool host) {
  // Worked out over all the commands again for each row, so that every row uses the same widths.
  const HelpColumns columns = ColumnsOfHelp(host);
  HelpRow row("  ");
  const ViewCommandKeys* left = HelpCommand(2 * index, host);
  const ViewCommandKeys* right = HelpCommand(2 * index + 1, host);
  // An `index` past the last row gives just the two blanks of the margin.
  if (left == nullptr) return row;
  AppendPadded(row, KeysOf(*left, host), columns.leftKeys);
  if (right == nullptr) {
    row.Append(left->words);
    return row;
  }
  AppendPadded(row, left->words, columns.leftWords);
  AppendPadded(row, KeysOf(*right, host), columns.rightKeys);
  row.Append(right->words);
  return row;
}

namespace {

// The help screen: its title, the rows of keys (view_keys's table), and a word on numbers,
// case and the growing file.
constexpr std::string_view HelpTitle = "  Keys of VIEW.EXE";
constexpr std::string_view HostHelpTitle = "  Keys of jotta-view";
constexpr std::string_view HelpNotes[] = {
    "  A number typed first moves that many rows. A search takes no notice of case;",
    "  Up and Down at its prompt bring back earlier texts. End, or a key forward on",
    "  the last page, also shows the lines written to the file since it was opened.",
};
// Under the host name: less's patterns and case.
constexpr std::string_view HostHelpNotes[] = {
    "  A number typed first moves that many rows. A text is a regular expression;",
    "  it minds case only when it holds a capital (-i, -I); Ctrl-R at the prompt",
    "  takes it as it is. Up and Down at the prompt bring back earlier texts.",
};

constexpr int noteCount = static_cast<int>(sizeof HelpNotes / sizeof HelpNotes[0]);
// HelpScreenRow and HelpScreenRowCount use one `noteCount` for both sets of notes, so the two must
// stay equally long.
static_assert(noteCount == static_cast<int>(sizeof HostHelpNotes / sizeof HostHelpNotes[0]));

}  // namespace

// The 3 is the title and the two blank rows, one below the title and one above the notes. With 17
// rows of keys the screen has 3 + 17 + 3 = 23 rows.
int HelpScreenRowCount(bool host) { return 3 + KeyHelpRowCount(host) + noteCount; }

HelpRow HelpScreenRow(int row, bool host) {
  const int keyRows = KeyHelpRowCount(host);
  if (row == 1) return HelpRow(host ? HostHelpTitle : HelpTitle);
  if (row >= 3 && row < 3 + keyRows) return KeyHelpRow(row - 3, host);
  // With 17 rows of keys, those fill rows 3 to 19. Row 20 gives note -1 and stays blank, and rows
  // 21 to 23 give notes 0 to 2. Any other row, such as 2 or one past the end, comes back empty
  // too.
  const int note = row - 4 - keyRows;
  if (note >= 0 && note < noteCount) return HelpRow(host ? HostHelpNotes[note] : HelpNotes[note]);
  return HelpRow{};
}
