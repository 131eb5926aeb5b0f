#include "viewer/view_screen.h"

#include <cstdint>
#include <string_view>

#include "host/terminal/console.h"
#include "host/terminal/keys.h"
#include "host/terminal/ending.h"
#include "host/terminal/screen_model.h"
#include "viewer/view_lines.h"

namespace {

constexpr std::string_view HelpRows[] = {
    "  Keys of VIEW.EXE",
    "",
    "  Up, k           one line up            Down, j, Enter  one line down",
    "  PgUp, b         one page up            PgDn, Space     one page down",
    "  Home, g         the first page         End, G          the last page",
    "  number g        that line              number %        that far into the file",
    "  /text Enter     search forward         ?text Enter     search backward",
    "  n               the next match         N               the one before",
    "  [               the date header before ]               the date header after",
    "  h               these keys             q, Esc          leave",
    "",
    "  A search takes no notice of case. End, or a key forward on the last page,",
    "  also shows the lines written to the file since it was opened.",
};

void PutRow(int row, std::string_view text, std::uint8_t attribute) {
  for (int column = 1; column <= Screen().columns; ++column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    const char c = i < text.size() ? text[i] : ' ';
    Screen().cells[ModelIndex(Screen(), column, row)] = Cell{static_cast<std::uint8_t>(c), attribute};
  }
}

void DrawLine(int row, std::int64_t start, const Pager& pager) {
  const Text80 raw = LineBytes(start);
  const ShownLine shown = ShowLine(raw);
  PutRow(row, shown.text, static_cast<std::uint8_t>(IsDateHeader(raw) ? HeaderAttribute : TextAttribute));
  if (pager.matchLength == 0) return;
  const std::int64_t matchEnd = pager.matchAt + static_cast<std::int64_t>(pager.matchLength);
  for (std::size_t column = 0; column < shown.text.Length(); ++column) {
    const std::int64_t at = start + shown.from[column];
    if (at >= pager.matchAt && at < matchEnd) {
      Screen().cells[ModelIndex(Screen(), static_cast<int>(column) + 1, row)].attribute = static_cast<std::uint8_t>(ReverseAttribute);
    }
  }
}

void DrawStatus(const Pager& pager) {
  const int row = pager.rows + 1;
  PutRow(row, StatusLine(pager), static_cast<std::uint8_t>(ReverseAttribute));
  ScreenModel& screen = Screen();
  screen.cursorVisible = pager.mode == PagerMode::Prompt;
  if (screen.cursorVisible) {
    const std::size_t typed = pager.prompt.Line().Length();
    screen.cursorColumn = static_cast<int>(typed > 78 ? 80 : typed + 2);
    screen.cursorRow = row;
  }
}

}  // namespace

void DrawView(const Pager& pager) {
  if (pager.mode == PagerMode::Help) {
    constexpr int helpRows = static_cast<int>(sizeof HelpRows / sizeof HelpRows[0]);
    for (int row = 1; row <= pager.rows; ++row) {
      PutRow(row, row <= helpRows ? HelpRows[row - 1] : std::string_view{}, static_cast<std::uint8_t>(TextAttribute));
    }
  } else {
    const PageLines page = LinesOnPage(pager);
    for (int row = 1; row <= pager.rows; ++row) {
      if (row <= page.count) {
        DrawLine(row, page.starts[row - 1], pager);
      } else {
        PutRow(row, {}, static_cast<std::uint8_t>(TextAttribute));
      }
    }
  }
  DrawStatus(pager);
  for (int row = pager.rows + 2; row <= Screen().rows; ++row) PutRow(row, {}, static_cast<std::uint8_t>(TextAttribute));
}

void RunViewer() {
  // Clearing is what hands the terminal to the screen model.
  SetTextColour(static_cast<int>(TextAttribute & 0x0Fu));
  SetBackground(0);
  ClearScreen();
  Pager pager;
  StartPager(pager, ShownScreenRows() - 1);
  DrawView(pager);
  for (;;) {
    const int rows = ShownScreenRows() - 1;
    if (rows != pager.rows) {
      SetPagerRows(pager, rows);
      DrawView(pager);
    }
    const bool busy = PagerBusy(pager);
    const int key = ReadKeyWithin(busy ? 0 : -1);
    if (key == KeyNone) {
      if (!busy) continue;
      if (PagerWork(pager) == PagerAnswer::Redraw) {
        DrawView(pager);
      } else {
        DrawStatus(pager);
      }
      continue;
    }
    const PagerAnswer answer = PagerKey(pager, key);
    if (answer == PagerAnswer::Leave) break;
    DrawView(pager);
  }

  Screen().cursorVisible = true;
  ClearScreen();
  EndProgram(0);
}
