// SPDX-License-Identifier: MIT
#include "host/terminal/renderer.h"

#include <algorithm>
#include <iterator>

#include "host/terminal/glyphs.h"

namespace {

void SetLook(FrontBuffer& front, std::uint16_t look, const TerminalCaps& caps, TerminalOutput& out) {
  if (front.look == look) return;
  AppendLookChange(front.look, look, caps, out);
  front.look = look;
}

bool CellShows(const ShownCell& cell) {
  if (cell.character != ' ') return true;
  if (IsColourLook(cell.look)) return (cell.look & 0x70) != 0;
  return (cell.look & MonoReverse) != 0;
}

ShownCell ShownOf(const Cell& cell, const TerminalCaps& caps) {
  return {cell.character == 0 ? static_cast<std::uint8_t>(' ') : cell.character, LookOf(cell.attribute, caps)};
}

// What the terminal shows right after a clear: every cell `blank`, the look `look`, the cursor
// at the top left, no line-drawing set and no notice.
int FrontIndex(const FrontBuffer& front, int column, int row) { return (row - 1) * front.modelColumns + (column - 1); }

void MarkCleared(FrontBuffer& front, ShownCell blank, std::uint16_t look) {
  for (ShownCell& cell : front.cells) cell = blank;
  front.look = look;
  front.valid = true;
  front.cursorColumn = 1;
  front.cursorRow = 1;
  front.altEnabled = false;
  front.noticeOnScreen = false;
}

constexpr std::string_view NoticeTexts[] = {
    "This terminal is smaller than 80x24: enlarge it to see the whole screen.",
    "This terminal is smaller than 80x24.",
    "Terminal smaller than 80x24.",
    "Under 80x24.",
    "<80x24",
};

// One frame's work: the terminal's size, the view, and whether the frame is in the
// alternate character set.
struct Frame {
  const ScreenModel& screen;
  FrontBuffer& front;
  const TerminalCaps& caps;
  TerminalOutput& out;
  int columns;
  int rows;
  int viewColumns = 0;
  int viewRows = 0;
  bool inAlt = false;

  ShownCell Want(int column, int row) const {
    return ShownOf(screen.cells[ModelIndex(screen, column + front.viewColumn, row + front.viewRow)], caps);
  }
  ShownCell& Shown(int column, int row) const { return front.cells[FrontIndex(front, column, row)]; }

  void LeaveAlt() {
    if (!inAlt) return;
    out.Append(caps.leaveAlt.View());
    inAlt = false;
  }
  void PutGlyph(std::uint8_t c) {
    const Glyph glyph = GlyphOf(c, caps);
    if (glyph.alt && !inAlt) {
      if (!front.altEnabled) {
        out.Append(caps.enableAlt.View());
        front.altEnabled = true;
      }
      out.Append(caps.enterAlt.View());
      inAlt = true;
    } else if (!glyph.alt) {
      LeaveAlt();
    }
    out.Append(glyph.bytes);
  }

  // The cursor from where the front buffer has it to (column, row) in the fewest bytes: one
  // column back is a backspace, column 1 of the same row a carriage return, a few cells
  // forward that already show what they should in the current look are written again;
  // else the full move.
  void MoveTo(int column, int row) {
    if (front.cursorColumn == column && front.cursorRow == row) return;
    constexpr int MaxRewrite = 3;
    bool done = false;
    if (front.cursorRow == row && front.cursorColumn > 0) {
      if (column == front.cursorColumn - 1) {
        out.Append('\b');
        done = true;
      } else if (column == 1) {
        out.Append('\r');
        done = true;
      } else if (row <= front.modelRows && column > front.cursorColumn && column - front.cursorColumn <= MaxRewrite) {
        bool same = true;
        for (int c = front.cursorColumn; c < column && same; ++c) {
          const ShownCell& cell = Shown(c, row);
          same = cell.look == front.look && cell.character >= 32 && cell.character < 127;
        }
        if (same) {
          LeaveAlt();
          for (int c = front.cursorColumn; c < column; ++c) out.Append(static_cast<char>(Shown(c, row).character));
          done = true;
        }
      }
    }
    if (!done) AppendCursorMove(column, row, out);
    front.cursorColumn = column;
    front.cursorRow = row;
  }

  // The terminal is cleared: in the commonest look of the view's blanks where the view
  // covers the whole terminal and an erase can give that look, else in its own colours.
  void Clear(bool noticeRow) {
    int counts[257] = {};
    for (int row = 1; row <= viewRows; ++row) {
      for (int column = 1; column <= viewColumns; ++column) {
        const ShownCell want = Want(column, row);
        if (want.character == ' ' && want.look <= DefaultLook) ++counts[want.look];
      }
    }
    const int commonest = static_cast<int>(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
    const bool covers = viewColumns == columns && viewRows + (noticeRow ? 1 : 0) == rows;
    std::uint16_t fill = DefaultLook;
    if (covers && counts[commonest] > 0 && CanErase(static_cast<std::uint16_t>(commonest), caps)) {
      fill = static_cast<std::uint16_t>(commonest);
    }
    AppendLookChange(-1, fill, caps, out);  // "\x1b[0m" for DefaultLook: ClearSequence
    out.Append("\x1b[H\x1b[2J");
    MarkCleared(front, ShownCell{' ', fill}, fill);
    front.columns = columns;
    front.rows = rows;
  }

  // The message's row: `text` in the terminal's own colours (empty: the row erased).
  void PutNoticeRow(std::string_view text) {
    MoveTo(1, rows);
    const bool filled = front.look != DefaultLook;
    SetLook(front, DefaultLook, caps, out);
    out.Append(text);
    if (filled || text.empty()) out.Append("\x1b[K");
    front.cursorColumn = static_cast<int>(text.size()) + 1;
    if (rows <= front.modelRows) {
      for (int column = 1; column <= front.modelColumns; ++column) {
        const auto at = static_cast<std::size_t>(column - 1);
        Shown(column, rows) = ShownCell{at < text.size() ? static_cast<std::uint8_t>(text[at]) : static_cast<std::uint8_t>(' '),
                                        DefaultLook};
      }
    }
    front.noticeOnScreen = !text.empty();
  }

  // Cells from `column` on that show as `want` (a blank): how many, and how many of them the
  // terminal does not show so yet.
  int BlankRun(int column, int row, const ShownCell& want, int& changed) const {
    int run = 0;
    changed = 0;
    for (int c = column; c <= viewColumns && Want(c, row) == want; ++c) {
      ++run;
      if (Shown(c, row) != want) ++changed;
    }
    return run;
  }

  void DrawRow(int row) {
    int column = 1;
    while (column <= viewColumns) {
      const ShownCell want = Want(column, row);
      if (want == Shown(column, row) || (row == rows && column == columns && !caps.lastCellSafe)) {
        ++column;
        continue;
      }
      if (want.character == ' ' && CanErase(want.look, caps)) {
        int changed = 0;
        const int run = BlankRun(column, row, want, changed);
        const bool toTheEdge = column + run - 1 == viewColumns && viewColumns == columns;
        // Erasing costs a few bytes for any number of blanks.
        if (changed > 1 && (toTheEdge || (caps.eraseCharacters && run >= 5))) {
          MoveTo(column, row);
          SetLook(front, want.look, caps, out);
          if (toTheEdge) {
            out.Append("\x1b[K");
          } else {
            out.Append("\x1b[");
            out.AppendNumber(run);
            out.Append('X');
          }
          for (int c = column; c < column + run; ++c) Shown(c, row) = want;
          column += run;
          continue;
        }
      }
      MoveTo(column, row);
      SetLook(front, want.look, caps, out);
      PutGlyph(want.character);
      Shown(column, row) = want;
      // At the right edge the terminal's cursor waits to wrap: where it is depends on it.
      front.cursorColumn = column < columns ? column + 1 : 0;
      ++column;
    }
  }
};

}  // namespace

std::string_view SmallTerminalMessage(int columns) {
  for (std::string_view text : NoticeTexts) {
    if (static_cast<int>(text.size()) <= columns - 1) return text;
  }
  return {};
}

namespace {

// Smaller than the model, give or take its last row.
bool IsSmall(const FrontBuffer& front, int columns, int rows) {
  return columns < front.modelColumns || rows < front.modelRows - 1;
}

// Whether the message can stand on a terminal of this size (below a view of one row at least).
bool NoticeFits(int columns, int rows) { return rows >= 2 && !SmallTerminalMessage(columns).empty(); }

// Whether the message stands on the terminal's last row in the frame for this size: it comes
// with the first small frame (every new size is drawn afresh) and stays until it is seen.
bool NoticeShows(const FrontBuffer& front, int columns, int rows) {
  if (!front.saysSmall || !IsSmall(front, columns, rows) || !NoticeFits(columns, rows)) return false;
  return front.notice == FrontBuffer::Notice::Showing || front.notice == FrontBuffer::Notice::NotYet;
}

}  // namespace

int ShownModelRows(const FrontBuffer& front, int columns, int rows) {
  rows = std::max(rows, 1);
  return std::min(rows - (NoticeShows(front, columns, rows) ? 1 : 0), front.modelRows);
}

void RenderFrame(const ScreenModel& screen, FrontBuffer& front, const TerminalCaps& caps, int columns, int rows,
                 TerminalOutput& out) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (front.modelColumns != screen.columns || front.modelRows != screen.rows ||
      front.cells.Size() != screen.columns * screen.rows) {
    // A model of another size: the front buffer takes its size, and the frame draws all.
    front.modelColumns = screen.columns;
    front.modelRows = screen.rows;
    front.cells.Assign(screen.columns * screen.rows, ShownCell{});
    front.valid = false;
  }
  Frame frame{screen, front, caps, out, columns, rows};
  const bool fullRedraw = !front.valid || front.columns != columns || front.rows != rows;

  if (fullRedraw) {
    const bool shows = NoticeShows(front, columns, rows);
    if (front.notice == FrontBuffer::Notice::NotYet && shows) {
      front.notice = FrontBuffer::Notice::Showing;
    } else if (front.notice == FrontBuffer::Notice::Showing && !shows) {
      front.notice = FrontBuffer::Notice::Said;
    }
  }
  const bool noticeRow = front.notice == FrontBuffer::Notice::Showing;
  frame.viewColumns = std::min(columns, screen.columns);
  frame.viewRows = std::min(rows - (noticeRow ? 1 : 0), screen.rows);
  // The view holds the cursor: the fewest model rows and columns before it that do.
  const int cursorColumn = std::clamp(screen.cursorColumn, 1, screen.columns);
  const int cursorRow = std::clamp(screen.cursorRow, 1, screen.rows);
  front.viewColumn = std::clamp(cursorColumn - frame.viewColumns, 0, screen.columns - frame.viewColumns);
  front.viewRow = std::clamp(cursorRow - frame.viewRows, 0, screen.rows - frame.viewRows);

  if (fullRedraw) {
    frame.Clear(noticeRow);
    if (noticeRow) frame.PutNoticeRow(SmallTerminalMessage(columns));
  } else if (!noticeRow && front.noticeOnScreen) {
    frame.PutNoticeRow({});
  }

  for (int row = 1; row <= frame.viewRows; ++row) frame.DrawRow(row);
  frame.LeaveAlt();

  if (screen.cursorVisible != front.cursorVisible) {
    out.Append(screen.cursorVisible ? "\x1b[?25h" : "\x1b[?25l");
    front.cursorVisible = screen.cursorVisible;
  }
  frame.MoveTo(cursorColumn - front.viewColumn, cursorRow - front.viewRow);
}

void SmallTerminalNoticeSeen(FrontBuffer& front) {
  if (front.notice == FrontBuffer::Notice::Showing) front.notice = FrontBuffer::Notice::Said;
}

void AppendHandBack(const FrontBuffer& front, TerminalOutput& out) {
  if (front.look != DefaultLook) out.Append("\x1b[0m");
  if (!front.cursorVisible) out.Append("\x1b[?25h");
  const auto moveTo = [&](int row) {
    if (front.cursorColumn != 1 || front.cursorRow != row) AppendCursorMove(1, row, out);
  };
  int last = 0;
  for (int row = std::min(front.rows, front.modelRows); row >= 1 && last == 0; --row) {
    for (int column = 1; column <= front.modelColumns; ++column) {
      if (CellShows(front.cells[FrontIndex(front, column, row)])) {
        last = row;
        break;
      }
    }
  }
  if (front.noticeOnScreen) last = front.rows;
  if (last == 0) {
    moveTo(1);
  } else if (last < front.rows) {
    moveTo(last + 1);
  } else {
    moveTo(front.rows);
    out.Append("\r\n");
  }
}

void AppendBlankEnding(FrontBuffer& front, TerminalOutput& out) {
  out.Append(ClearSequence);
  MarkCleared(front, ShownCell{}, DefaultLook);
}

void AppendChildHandOver(FrontBuffer& front, TerminalOutput& out) {
  out.Append("\x1b[0m\x1b[?25h");
  front.look = DefaultLook;
  front.cursorVisible = true;
  front.valid = false;
}
