// SPDX-License-Identifier: MIT
#include "viewer/view_screen.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/keys.h"
#include "host/terminal/ending.h"
#include "host/terminal/screen_model.h"
#include "logbook/log_format.h"
#include "viewer/line_count.h"
#include "viewer/view_keys.h"
#include "viewer/view_lines.h"
#include "viewer/view_search.h"

namespace {

constexpr int WorkChunksBetweenLooks = 8;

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

// The help screen's row `row` (1 at the top).
HelpRow HelpScreenRow(int row) {
  const int keyRows = KeyHelpRowCount(HostFace());
  if (row == 1) return HelpRow(HostFace() ? HostHelpTitle : HelpTitle);
  if (row >= 3 && row < 3 + keyRows) return KeyHelpRow(row - 3, HostFace());
  const int note = row - 4 - keyRows;
  constexpr int noteCount = static_cast<int>(sizeof HelpNotes / sizeof HelpNotes[0]);
  if (note >= 0 && note < noteCount) return HelpRow(HostFace() ? HostHelpNotes[note] : HelpNotes[note]);
  return HelpRow{};
}

int ShownColumns(const Pager& pager) { return std::min(pager.columns, Screen().columns); }

void PutRow(const Pager& pager, int row, std::string_view text, std::uint8_t attribute) {
  if (row > Screen().rows) return;
  const int columns = row > pager.rows + 1 ? Screen().columns : ShownColumns(pager);
  for (int column = 1; column <= columns; ++column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    const char c = i < text.size() ? text[i] : ' ';
    Screen().cells[ModelIndex(Screen(), column, row)] = Cell{static_cast<std::uint8_t>(c), attribute};
  }
}

// One row of a line: its number first (on the line's first row) when numbers are shown,
// then the columns of the line that the row shows.
void DrawLine(int row, PageRow at, std::int64_t number, const Pager& pager) {
  static LineText raw;
  static ShownLine shown;
  ReadLine(at.line, raw);
  const int textColumns = TextColumns(pager);
  const std::size_t first = pager.chop ? static_cast<std::size_t>(pager.shift) : static_cast<std::size_t>(at.row) * static_cast<std::size_t>(textColumns);
  // Only as far as this row reaches: a long line's later rows are not laid out.
  ShowLine(raw.View(), shown, first + static_cast<std::size_t>(textColumns));
  // Every match of the last text searched for in the line is lit, as the one found is.
  std::bitset<MaxLineBytes> lit;
  if (pager.lit && !pager.lastPattern.Empty()) {
    MatchesInLine(pager.searched, raw.View(), &lit, [](void* bits, Match match) {
      auto& set = *static_cast<std::bitset<MaxLineBytes>*>(bits);
      for (std::size_t i = match.at; i < match.at + match.length && i < MaxLineBytes; ++i) set.set(i);
    });
  }
  const auto attribute = static_cast<std::uint8_t>(IsDateHeader(raw.View()) ? HeaderAttribute : TextAttribute);
  const int numberColumns = pager.columns - textColumns;
  BoundedText<24> numberText;
  if (numberColumns > 0 && at.row == 0 && number > 0) AppendNumber(numberText, number, numberColumns - 1);
  const std::int64_t matchEnd = pager.matchAt + static_cast<std::int64_t>(pager.matchLength);
  const int columns = ShownColumns(pager);
  for (int column = 1; column <= columns; ++column) {
    Cell cell{' ', attribute};
    if (column <= numberColumns) {
      cell.character = static_cast<std::uint8_t>(numberText[static_cast<std::size_t>(column - 1)]);
      if (cell.character == 0) cell.character = ' ';
      cell.attribute = static_cast<std::uint8_t>(TextAttribute);
    } else {
      const std::size_t index = first + static_cast<std::size_t>(column - 1 - numberColumns);
      if (index < shown.text.Length()) {
        cell.character = static_cast<std::uint8_t>(shown.text[index]);
        const std::int64_t byte = at.line + shown.from[index];
        const bool current = pager.lit && pager.matchLength > 0 && byte >= pager.matchAt && byte < matchEnd;
        if (current || lit.test(shown.from[index])) {
          cell.attribute = static_cast<std::uint8_t>(ReverseAttribute);
        }
      }
    }
    Screen().cells[ModelIndex(Screen(), column, row)] = cell;
  }
}

void DrawStatus(const Pager& pager) {
  const int row = pager.rows + 1;
  if (row > Screen().rows) return;
  PutRow(pager, row, StatusLine(pager), static_cast<std::uint8_t>(ReverseAttribute));
  ScreenModel& screen = Screen();
  screen.cursorVisible = pager.mode == PagerMode::Prompt || pager.mode == PagerMode::Prefix;
  if (screen.cursorVisible) {
    const std::size_t typed = pager.mode == PagerMode::Prompt ? pager.editor.Line().Length() + PromptLead(pager).Length()
                                                              : PrefixName(pager.prefix).size();
    const auto columns = static_cast<std::size_t>(ShownColumns(pager));
    screen.cursorColumn = static_cast<int>(std::min(typed + 1, columns));
    screen.cursorRow = row;
  }
}

}  // namespace

void DrawView(const Pager& pager) {
  if (pager.mode == PagerMode::Help) {
    for (int row = 1; row <= pager.rows; ++row) {
      PutRow(pager, row, HelpScreenRow(row), static_cast<std::uint8_t>(TextAttribute));
    }
  } else {
    const PageLines page = LinesOnPage(pager);
    // Numbers as far as the count knows them: the first line's, and each line after it one
    // more (with the filter on, each line's own).
    std::int64_t number = pager.numbers && page.count > 0 ? LineNumberOf(page.rows[0].line) : 0;
    for (int row = 1; row <= pager.rows; ++row) {
      if (row > Screen().rows) break;
      if (row <= page.count) {
        const PageRow at = page.rows[row - 1];
        if (pager.numbers && row > 1 && at.row == 0) {
          number = pager.filter.on ? LineNumberOf(at.line) : (number > 0 ? number + 1 : 0);
        }
        DrawLine(row, at, number, pager);
      } else {
        PutRow(pager, row, {}, static_cast<std::uint8_t>(TextAttribute));
      }
    }
  }
  // A long message on rows of its own above the status row.
  const int messageRows = std::min(MessageRows(pager), pager.rows);
  for (int i = 0; i < messageRows; ++i) {
    PutRow(pager, pager.rows - messageRows + 1 + i, MessageRow(pager, i), static_cast<std::uint8_t>(ReverseAttribute));
  }
  DrawStatus(pager);
  for (int row = pager.rows + 2; row <= Screen().rows; ++row) PutRow(pager, row, {}, static_cast<std::uint8_t>(TextAttribute));
}

void RunViewer(const ViewStart& start, int exitCode) {
  // The view is the terminal's size, on its alternate screen, and the wheel scrolls it.
  UseAlternateScreen(true);
  AskForWheelReports(true);
  FitScreenToTerminal();
  // Clearing is what hands the terminal to the screen model.
  SetTextColour(static_cast<int>(TextAttribute & 0x0Fu));
  SetBackground(0);
  ClearScreen();
  TakeBreakAsKey(true);
  Pager pager;
  StartPager(pager, Screen().rows - 1, Screen().columns);
  SetPagerOptions(pager, start.numbers, start.chop);
  if (start.smartCase) pager.caseRule = CaseRule::Smart;
  if (start.blindCase) pager.caseRule = CaseRule::Blind;
  if (start.line >= 0) PagerGoToLine(pager, start.line);
  if (!start.day.Empty()) PagerGoToDay(pager, start.day);
  if (!start.pattern.Empty()) PagerSearchFromTop(pager, start.pattern);
  DrawView(pager);
  for (;;) {
    // Resized: laid out again for the new size.
    if (FitScreenToTerminal()) {
      SetPagerSize(pager, Screen().rows - 1, Screen().columns);
      DrawView(pager);
    }
    const int wait = PagerWaitMs(pager);
    // Keys typed while a search went on come first, once it is done.
    int key = TypedAheadKey(pager);
    if (key == KeyNone) key = ReadKeyWithin(wait);
    if (key == KeyNone) {
      if (wait < 0) continue;  // resized: laid out again above
      // A few chunks of the work before the next look for a key (each takes well under a
      // millisecond), so that a scan is not slowed by a look and a frame for every chunk.
      PagerAnswer answer = PagerWork(pager);
      for (int chunk = 1; chunk < WorkChunksBetweenLooks && answer == PagerAnswer::Unchanged && PagerBusy(pager); ++chunk) {
        answer = PagerWork(pager);
      }
      if (answer == PagerAnswer::Redraw) {
        DrawView(pager);
      } else {
        DrawStatus(pager);
      }
      continue;
    }
    const PagerAnswer answer = PagerKey(pager, key);
    if (answer == PagerAnswer::Leave) break;
    if (pager.repaint) {
      pager.repaint = false;
      RedrawScreen();
    }
    DrawView(pager);
  }

  Screen().cursorVisible = true;
  // Under the host name the shell's screen comes back as it was (from the alternate screen,
  // or with the last page left on it); VIEW.EXE clears its screen at the end, as before, and
  // where the terminal has an alternate screen the shell's comes back after it as well.
  if (!HostFace()) ClearScreen();
  EndProgram(exitCode);
}
