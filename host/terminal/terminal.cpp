#include "host/terminal/terminal.h"

#include "host/dos/text.h"
#include "host/dos/write_all.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/dos/codepage.h"

// ---------------------------------------------------------------------------------------
// Output

void TerminalOutput::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (length_ == Capacity) Flush();
    std::size_t n = std::min(bytes.size(), Capacity - length_);
    std::memcpy(data_ + length_, bytes.data(), n);
    length_ += n;
    bytes.remove_prefix(n);
  }
}

void TerminalOutput::Append(char c) { Append(std::string_view(&c, 1)); }

void TerminalOutput::AppendNumber(int value) {
  BoundedText<12> digits;
  ::AppendNumber(digits, value);
  Append(digits.View());
}

void TerminalOutput::Flush() {
  if (fd_ >= 0) {
    WriteAllBytes(fd_, View());  // a terminal that is gone takes nothing more
    length_ = 0;
  } else if (length_ == Capacity) {
    length_ = 0;  // a test's buffer that overflowed keeps the latest part only
  }
}

// ---------------------------------------------------------------------------------------
// Characters: glyphs, line drawing and its look-alikes

namespace {

// Code page 437's shades, frames and blocks (176 to 223) as the VT100 line-drawing
// characters that draw them (double lines as single ones, the blocks as the solid block),
// and as ASCII look-alikes.
constexpr std::uint8_t FirstDrawing = 176;
constexpr std::uint8_t LastDrawing = 223;
constexpr std::string_view DrawingVt100 = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000";
constexpr std::string_view DrawingAscii = "###|++++++|+++++++++-++++++++-+++++++++++++#####";
static_assert(DrawingVt100.size() == LastDrawing - FirstDrawing + 1);
static_assert(DrawingAscii.size() == LastDrawing - FirstDrawing + 1);

bool IsDrawing(std::uint8_t c) { return c >= FirstDrawing && c <= LastDrawing; }

struct Glyph {
  std::string_view bytes;
  bool alt = false;  // in the alternate character set
};

Glyph GlyphOf(std::uint8_t c, const TerminalCaps& caps);

}  // namespace

std::string_view PlainCharacter(std::uint8_t c, bool utf8) {
  if (!utf8 && IsDrawing(c)) return DrawingAscii.substr(c - FirstDrawing, 1);
  return ShownCharacter(c, utf8);
}

namespace {

Glyph GlyphOf(std::uint8_t c, const TerminalCaps& caps) {
  if (!caps.utf8 && IsDrawing(c) && !caps.enterAlt.Empty()) {
    char vt100 = DrawingVt100[c - FirstDrawing];
    // A terminal without the solid block draws the blocks as its checker board.
    if (vt100 == '0' && caps.altCharacter[static_cast<unsigned char>('0')] == 0) vt100 = 'a';
    const char& shown = caps.altCharacter[static_cast<unsigned char>(vt100)];
    if (shown != 0) return {std::string_view(&shown, 1), true};
  }
  return {PlainCharacter(c, caps.utf8)};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Looks and colour codes

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI's.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint16_t MonoBold = 1;
constexpr std::uint16_t MonoBlink = 2;
constexpr std::uint16_t MonoReverse = 4;

bool IsColourLook(int look) { return look >= 0 && look < 256; }

// The colour code from the look `from` (-1: unknown) to `to`: only the colour that changes
// where nothing else has to be undone, else a reset and the whole look.
void AppendLookChange(int from, std::uint16_t to, const TerminalCaps& caps, TerminalOutput& out) {
  if (to == DefaultLook) {
    out.Append("\x1b[0m");
    return;
  }
  if (!IsColourLook(to)) {
    out.Append("\x1b[0");
    if ((to & MonoBold) != 0) out.Append(";1");
    if ((to & MonoBlink) != 0) out.Append(";5");
    if ((to & MonoReverse) != 0) out.Append(";7");
    out.Append('m');
    return;
  }
  const int foreground = to & 0x0F;
  const int background = (to >> 4) & 0x07;
  const bool sixteen = caps.colours == TerminalCaps::Colours::Sixteen;
  const auto foregroundCode = [&](int colour) {
    return colour >= 8 && sixteen ? 90 + AnsiColour[colour - 8] : 30 + AnsiColour[colour & 7];
  };
  if (IsColourLook(from) && (from & 0x80) == (to & 0x80)) {
    const int fromForeground = from & 0x0F;
    const int fromBackground = (from >> 4) & 0x07;
    // Eight colours show a bright foreground by bold, which only a reset takes away.
    if (sixteen || (fromForeground >= 8) == (foreground >= 8)) {
      out.Append("\x1b[");
      if (fromForeground != foreground) out.AppendNumber(foregroundCode(foreground));
      if (fromBackground != background) {
        if (fromForeground != foreground) out.Append(';');
        out.AppendNumber(40 + AnsiColour[background]);
      }
      out.Append('m');
      return;
    }
  }
  out.Append("\x1b[0;");
  if ((to & 0x80) != 0) out.Append("5;");
  if (foreground >= 8 && !sixteen) out.Append("1;");
  out.AppendNumber(foregroundCode(foreground));
  out.Append(';');
  out.AppendNumber(40 + AnsiColour[background]);
  out.Append('m');
}

void SetLook(FrontBuffer& front, std::uint16_t look, const TerminalCaps& caps, TerminalOutput& out) {
  if (front.look == look) return;
  AppendLookChange(front.look, look, caps, out);
  front.look = look;
}

// An erase gives cells the current background where the terminal has bce, else its own
// colours.
bool CanErase(std::uint16_t look, const TerminalCaps& caps) {
  return look == DefaultLook || (caps.backColourErase && IsColourLook(look));
}

bool CellShows(const ShownCell& cell) {
  if (cell.character != ' ') return true;
  if (IsColourLook(cell.look)) return (cell.look & 0x70) != 0;
  return (cell.look & MonoReverse) != 0;
}

ShownCell ShownOf(const Cell& cell, const TerminalCaps& caps) {
  return {cell.character == 0 ? static_cast<std::uint8_t>(' ') : cell.character, LookOf(cell.attribute, caps)};
}

}  // namespace

std::uint16_t LookOf(std::uint8_t attribute, const TerminalCaps& caps) {
  if (caps.colours == TerminalCaps::Colours::None) {
    std::uint16_t flags = 0;
    if ((attribute & 0x08) != 0 && caps.bold) flags |= MonoBold;
    if ((attribute & 0x80) != 0 && caps.blink) flags |= MonoBlink;
    if ((attribute & 0x70) != 0 && caps.reverse) flags |= MonoReverse;
    return static_cast<std::uint16_t>(DefaultLook + flags);
  }
  return caps.blink ? attribute : static_cast<std::uint16_t>(attribute & 0x7F);
}

void AppendAttribute(std::uint8_t attribute, const TerminalCaps& caps, TerminalOutput& out) {
  AppendLookChange(-1, LookOf(attribute, caps), caps, out);
}

void AppendCursorMove(int column, int row, TerminalOutput& out) {
  out.Append("\x1b[");
  if (row != 1 || column != 1) {
    out.AppendNumber(row);
    if (column != 1) {
      out.Append(';');
      out.AppendNumber(column);
    }
  }
  out.Append('H');
}

// ---------------------------------------------------------------------------------------
// Rendering

namespace {

// What the terminal shows right after a clear: every cell `blank`, the look `look`, the cursor
// at the top left, no line-drawing set and no notice.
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
    return ShownOf(screen.cells[CellIndex(column + front.viewColumn, row + front.viewRow)], caps);
  }
  ShownCell& Shown(int column, int row) const { return front.cells[CellIndex(column, row)]; }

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
      } else if (row <= ScreenRows && column > front.cursorColumn && column - front.cursorColumn <= MaxRewrite) {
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
    if (rows <= ScreenRows) {
      for (int column = 1; column <= ScreenColumns; ++column) {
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

bool IsSmall(int columns, int rows) { return columns < ScreenColumns || rows < ScreenRows - 1; }

// Whether the message can stand on a terminal of this size (below a view of one row at least).
bool NoticeFits(int columns, int rows) { return rows >= 2 && !SmallTerminalMessage(columns).empty(); }

// Whether the message stands on the terminal's last row in the frame for this size: it comes
// with the first small frame (every new size is drawn afresh) and stays until it is seen.
bool NoticeShows(const FrontBuffer& front, int columns, int rows) {
  if (!IsSmall(columns, rows) || !NoticeFits(columns, rows)) return false;
  return front.notice == FrontBuffer::Notice::Showing || front.notice == FrontBuffer::Notice::NotYet;
}

}  // namespace

int ShownModelRows(const FrontBuffer& front, int columns, int rows) {
  rows = std::max(rows, 1);
  return std::min(rows - (NoticeShows(front, columns, rows) ? 1 : 0), ScreenRows);
}

void RenderFrame(const ScreenModel& screen, FrontBuffer& front, const TerminalCaps& caps, int columns, int rows,
                 TerminalOutput& out) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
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
  frame.viewColumns = std::min(columns, ScreenColumns);
  frame.viewRows = std::min(rows - (noticeRow ? 1 : 0), ScreenRows);
  // The view holds the cursor: the fewest model rows and columns before it that do.
  const int cursorColumn = std::clamp(screen.cursorColumn, 1, ScreenColumns);
  const int cursorRow = std::clamp(screen.cursorRow, 1, ScreenRows);
  front.viewColumn = std::clamp(cursorColumn - frame.viewColumns, 0, ScreenColumns - frame.viewColumns);
  front.viewRow = std::clamp(cursorRow - frame.viewRows, 0, ScreenRows - frame.viewRows);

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
  for (int row = std::min(front.rows, ScreenRows); row >= 1 && last == 0; --row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      if (CellShows(front.cells[CellIndex(column, row)])) {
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

bool KnownAnsiTerminal(std::string_view term) {
  static constexpr std::string_view known[] = {"xterm", "screen", "tmux", "linux", "rxvt", "vt100", "vt102",
                                               "vt220", "ansi", "putty", "konsole", "gnome", "alacritty",
                                               "foot", "kitty", "st-256color"};
  return std::any_of(std::begin(known), std::end(known), [term](std::string_view k) { return term.starts_with(k); });
}

// ---------------------------------------------------------------------------------------
// Plain text

namespace {

std::uint8_t PlainOf(std::uint8_t c) { return c == 0 ? static_cast<std::uint8_t>(' ') : c; }

bool RowTold(const ScreenModel& screen, const PlainFront& front, int row) {
  for (int column = 1; column <= ScreenColumns; ++column) {
    const int at = CellIndex(column, row);
    if (PlainOf(screen.cells[at].character) != front.shown[at]) return false;
  }
  return true;
}

void TellRow(const ScreenModel& screen, PlainFront& front, int row) {
  for (int column = 1; column <= ScreenColumns; ++column) {
    const int at = CellIndex(column, row);
    front.shown[at] = PlainOf(screen.cells[at].character);
  }
}

// The row's length without its trailing blanks.
int RowLength(const ScreenModel& screen, int row) {
  int length = ScreenColumns;
  while (length > 0 && PlainOf(screen.cells[CellIndex(length, row)].character) == ' ') --length;
  return length;
}

void PrintCells(const ScreenModel& screen, int row, int count, bool utf8, TerminalOutput& out) {
  for (int column = 1; column <= count; ++column) {
    out.Append(PlainCharacter(screen.cells[CellIndex(column, row)].character, utf8));
  }
}

}  // namespace

void RenderPlainRows(const ScreenModel& screen, PlainFront& front, bool utf8, bool waitsForKey, TerminalOutput& out) {
  if (!front.valid) {
    std::memset(front.shown, ' ', sizeof front.shown);
    front.valid = true;
    front.cursorColumn = 0;
    front.cursorRow = 0;
  }
  const int cursorRow = waitsForKey && screen.cursorVisible ? std::clamp(screen.cursorRow, 1, ScreenRows) : 0;
  const auto freshLine = [&] {
    if (!front.lineStart) out.Append("\r\n");
    front.lineStart = true;
  };
  bool printed = false;
  for (int row = 1; row <= ScreenRows; ++row) {
    if (row == cursorRow || RowTold(screen, front, row)) continue;
    TellRow(screen, front, row);
    const int length = RowLength(screen, row);
    if (length == 0) continue;
    freshLine();
    PrintCells(screen, row, length, utf8, out);
    out.Append("\r\n");
    printed = true;
  }
  if (cursorRow == 0) return;
  const int column = std::clamp(screen.cursorColumn, 1, ScreenColumns);
  if (!printed && RowTold(screen, front, cursorRow) && front.cursorColumn == column && front.cursorRow == cursorRow) {
    return;
  }
  TellRow(screen, front, cursorRow);
  front.cursorColumn = column;
  front.cursorRow = cursorRow;
  const int length = std::max(RowLength(screen, cursorRow), column - 1);
  if (length == 0 && front.lineStart) return;
  freshLine();
  PrintCells(screen, cursorRow, length, utf8, out);
  if (length > column - 1) {
    out.Append('\r');
    PrintCells(screen, cursorRow, column - 1, utf8, out);
  }
  front.lineStart = length == 0;
}

void PlainEchoTold(const ScreenModel& screen, PlainFront& front, bool lineEnd) {
  const int row = std::clamp(screen.cursorRow, 1, ScreenRows);
  for (int r = std::max(row - 1, 1); r <= std::min(row + 1, ScreenRows); ++r) TellRow(screen, front, r);
  front.cursorColumn = screen.cursorColumn;
  front.cursorRow = row;
  front.lineStart = lineEnd;
}

void AppendPlainHandBack(const PlainFront& front, TerminalOutput& out) {
  if (!front.lineStart) out.Append("\r\n");
}

// ---------------------------------------------------------------------------------------
// The terminal device: its size, raw mode and signals

namespace {

struct RawState {
  bool saved = false;
  volatile sig_atomic_t raw = 0;  // read by the signal handlers
  struct termios normal {};
  struct termios rawMode {};
};

RawState& Raw() {
  static RawState state;
  return state;
}

// Two buffers: the handler reads the one that is complete while the other is rewritten.
struct SignalHandBack {
  char bytes[2][256] = {};
  std::size_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
};

SignalHandBack& HandBack() {
  static SignalHandBack handBack;
  return handBack;
}

volatile sig_atomic_t redrawWanted = 0;  // resized or continued
volatile sig_atomic_t continued = 0;     // continued after a stop (or told to continue)
volatile sig_atomic_t handedOver = 0;    // a stop handed the terminal back; not taken again yet
volatile sig_atomic_t stoppedRaw = 0;    // the stop took the terminal out of raw mode

// The handling of each fatal signal before ours, for a fault to fall back on (a sanitizer's
// report).
struct sigaction previousHandling[NSIG];
struct sigaction stopHandling;

// Only async-signal-safe calls from here on to the end of the handlers.
void GiveTerminalBack() {
  if (handedOver != 0) return;
  RawState& raw = Raw();
  if (raw.raw != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &raw.normal);
  SignalHandBack& handBack = HandBack();
  const int which = handBack.current;
  if (handBack.length[which] > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, handBack.bytes[which], handBack.length[which]);
    (void)ignored;
  }
}

// The default handling back for `sig`.
void DefaultHandling(int sig) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(sig, &standard, nullptr);
}

bool IsFault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  GiveTerminalBack();
  if (sig == SIGINT) ::_exit(255);
  // A signal sent ends the program by itself now; a fault returns and happens again under
  // the handling before ours.
  if (info != nullptr && info->si_code > 0 && IsFault(sig)) {
    ::sigaction(sig, &previousHandling[sig], nullptr);
  } else {
    DefaultHandling(sig);
    ::raise(sig);
  }
}

void OnStopSignal(int sig) {
  const int savedErrno = errno;
  if (handedOver == 0) {
    const bool wasRaw = Raw().raw != 0;
    GiveTerminalBack();
    stoppedRaw = wasRaw ? 1 : 0;
    handedOver = 1;
  }
  DefaultHandling(sig);
  ::raise(sig);  // the program stops here (unless its process group is orphaned)
  ::sigaction(sig, &stopHandling, nullptr);
  continued = 1;
  redrawWanted = 1;
  errno = savedErrno;
}

void OnContinue(int) {
  continued = 1;
  redrawWanted = 1;
}

void OnResize(int) { redrawWanted = 1; }

bool IgnoredAtStart(int sig, struct sigaction& old) {
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// In the background of its terminal: another process group is the foreground one.
bool InBackground() {
  const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
  return foreground > 0 && foreground != ::getpgrp();
}

bool stopsOnOutput = false;  // SIGTTOU is ours (not ignored)

}  // namespace

bool OutputIsTerminal() {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

bool InputIsTerminal() {
  static const bool terminal = ::isatty(STDIN_FILENO) == 1;
  return terminal;
}

bool TerminalSize(int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void EnterRawMode() {
  RawState& state = Raw();
  if (state.raw) return;
  if (!state.saved) {
    if (::tcgetattr(STDIN_FILENO, &state.normal) != 0) return;
    state.saved = true;
  }
  struct termios raw = state.normal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  state.rawMode = raw;
  // Marked before the change, so that a signal in between still puts the mode back.
  state.raw = 1;
  // Keys typed ahead stay: TCSANOW, not TCSAFLUSH.
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) state.raw = 0;
}

void LeaveRawMode() {
  RawState& state = Raw();
  if (state.raw == 0) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &state.normal);
  state.raw = 0;
  stoppedRaw = 0;
}

bool InRawMode() { return Raw().raw != 0; }

bool KeysWaiting() {
  int count = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count > 0;
}

void SetSignalHandBack(std::string_view bytes) {
  SignalHandBack& handBack = HandBack();
  const int next = 1 - handBack.current;
  const std::size_t n = std::min(bytes.size(), sizeof handBack.bytes[0]);
  if (n > 0) std::memcpy(handBack.bytes[next], bytes.data(), n);
  handBack.length[next] = n;
  handBack.current = next;
}

void InstallTerminalSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  // A handler that must run when the stack itself is what failed needs a stack of its own,
  // unless one is there already (a sanitizer's).
  static char alternateStack[64 * 1024];
  stack_t current {};
  int onStack = 0;
  if (::sigaltstack(nullptr, &current) == 0) {
    if ((current.ss_flags & SS_DISABLE) != 0) {
      stack_t ours {};
      ours.ss_sp = alternateStack;
      ours.ss_size = sizeof alternateStack;
      if (::sigaltstack(&ours, nullptr) == 0) onStack = SA_ONSTACK;
    } else {
      onStack = SA_ONSTACK;
    }
  }

  struct sigaction fatal {};
  fatal.sa_sigaction = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = static_cast<int>(static_cast<unsigned>(SA_SIGINFO) | static_cast<unsigned>(SA_NODEFER) |
                                    static_cast<unsigned>(onStack));
  const auto catchFatal = [&fatal](int sig) {
    if (!IgnoredAtStart(sig, previousHandling[sig])) ::sigaction(sig, &fatal, nullptr);
  };
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
                  SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGSYS}) {
    catchFatal(sig);
  }
#ifdef SIGSTKFLT
  catchFatal(SIGSTKFLT);
#endif
#ifdef SIGPWR
  catchFatal(SIGPWR);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catchFatal(sig);

  stopHandling = {};
  stopHandling.sa_handler = OnStopSignal;
  sigemptyset(&stopHandling.sa_mask);
  // Calls the stop interrupted go on once continued; the raise inside is delivered at once.
  stopHandling.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESTART) | static_cast<unsigned>(SA_NODEFER));
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    struct sigaction old {};
    if (IgnoredAtStart(sig, old)) continue;
    ::sigaction(sig, &stopHandling, nullptr);
    if (sig == SIGTTOU) stopsOnOutput = true;
  }

  struct sigaction wake {};
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = 0;  // no restart: a wait for a key wakes up to draw again
  wake.sa_handler = OnResize;
  ::sigaction(SIGWINCH, &wake, nullptr);
  wake.sa_handler = OnContinue;
  ::sigaction(SIGCONT, &wake, nullptr);
}

bool TakeRedraw() {
  if (redrawWanted == 0) return false;
  redrawWanted = 0;
  if (continued != 0) {
    continued = 0;
    // Drawing from the background would write over the shell's screen. (A process group
    // that no shell controls is never stopped: a few tries, then it draws.)
    for (int tries = 0; tries < 3 && stopsOnOutput && InBackground(); ++tries) ::raise(SIGTTOU);
    if (stoppedRaw != 0 && Raw().raw != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &Raw().rawMode);
    stoppedRaw = 0;
    handedOver = 0;
    redrawWanted = 0;
    continued = 0;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// terminfo (last in this file: its header defines many short macro names)

#include <term.h>

namespace {

// A capability's string, or empty when the terminal has none; padding ("$<5>") dropped.
std::string_view CapabilityText(const char* name, char (&buffer)[64]) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};  // NOLINT: terminfo's "absent"
  std::size_t length = 0;
  for (const char* p = value; *p != '\0' && length < sizeof buffer; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    buffer[length++] = *p;
  }
  return {buffer, length};
}

struct KeyCapability {
  const char* name;
  int key;
};

constexpr KeyCapability KeyCapabilities[] = {
    {"kcuu1", KeyUp},      {"kcud1", KeyDown},     {"kcub1", KeyLeft},    {"kcuf1", KeyRight},
    {"khome", KeyHome},    {"kend", KeyEnd},       {"kpp", KeyPageUp},    {"knp", KeyPageDown},
    {"kich1", KeyInsert},  {"kdch1", KeyDelete},   {"kf1", KeyF1},        {"kf2", KeyF1 + 1},
    {"kf3", KeyF1 + 2},    {"kf4", KeyF1 + 3},     {"kf5", KeyF1 + 4},    {"kf6", KeyF1 + 5},
    {"kf7", KeyF1 + 6},    {"kf8", KeyF1 + 7},     {"kf9", KeyF1 + 8},    {"kf10", KeyF1 + 9},
    {"kf11", KeyF1 + 10},  {"kf12", KeyF1 + 11},   {"ka1", KeyHome},      {"ka3", KeyPageUp},
    {"kc1", KeyEnd},       {"kc3", KeyPageDown},   {"kb2", KeyIgnored},   {"kent", KeyEnter},
    {"kbeg", KeyIgnored},  {"kcbt", KeyIgnored},   {"kLFT", KeyIgnored},  {"kRIT", KeyIgnored},
    {"kHOM", KeyIgnored},  {"kEND", KeyIgnored},   {"kDC", KeyIgnored},   {"kIC", KeyIgnored},
    {"kNXT", KeyIgnored},  {"kPRV", KeyIgnored},   {"kri", KeyIgnored},   {"kind", KeyIgnored},
    {"kil1", KeyIgnored},  {"kdl1", KeyIgnored},   {"kclr", KeyIgnored},  {"kel", KeyIgnored},
    {"ked", KeyIgnored},   {"kspd", KeyIgnored},   {"kund", KeyIgnored},  {"khlp", KeyIgnored},
    {"kfnd", KeyIgnored},  {"kslt", KeyIgnored},   {"kmous", KeyIgnored},
};

// The modified cursor and editing keys of xterm and its kin, as terminfo's extended names
// (kUP5 is Ctrl-Up).
constexpr const char* ModifiedKeyNames[] = {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kNXT", "kPRV", "kDC", "kIC"};

void LoadKeys(KeyTable& keys) {
  keys.Clear();
  char buffer[64];
  for (const KeyCapability& capability : KeyCapabilities) keys.Add(CapabilityText(capability.name, buffer), capability.key);
  for (int n = 13; n <= 63; ++n) {
    char name[8] = "kf";
    name[2] = static_cast<char>('0' + n / 10);
    name[3] = static_cast<char>('0' + n % 10);
    keys.Add(CapabilityText(name, buffer), KeyIgnored);
  }
  for (const char* base : ModifiedKeyNames) {
    for (char modifier = '2'; modifier <= '8'; ++modifier) {
      char name[8] = {};
      const std::size_t length = std::strlen(base);
      std::memcpy(name, base, length);
      name[length] = modifier;
      keys.Add(CapabilityText(name, buffer), KeyIgnored);
    }
  }
}

void LoadAlternateCharacters(TerminalCaps& caps) {
  char buffer[64];
  caps.enterAlt.Assign(CapabilityText("smacs", buffer));
  caps.leaveAlt.Assign(CapabilityText("rmacs", buffer));
  caps.enableAlt.Assign(CapabilityText("enacs", buffer));
  std::memset(caps.altCharacter, 0, sizeof caps.altCharacter);
  const std::string_view pairs = CapabilityText("acsc", buffer);
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto vt100 = static_cast<unsigned char>(pairs[i]);
    if (vt100 < 128) caps.altCharacter[vt100] = pairs[i + 1];
  }
  // Both codes or none: a set that cannot be left again is never entered.
  if (caps.enterAlt.Empty() || caps.leaveAlt.Empty()) {
    caps.enterAlt.Clear();
    caps.leaveAlt.Clear();
  }
}

}  // namespace

bool LoadTerminalCapsFor(const char* term, TerminalCaps& caps) {
  if (term == nullptr || *term == '\0') return false;
  TERMINAL* const before = cur_term;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != 0) {
    set_curterm(before);
    return false;
  }
  const auto has = [](const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);  // NOLINT: terminfo's "absent"
  };
  const char* address = tigetstr("cup");
  caps.addressable = address != nullptr && address != reinterpret_cast<char*>(-1) &&  // NOLINT
                     std::string_view(address).starts_with("\x1b[");
  const int colourCount = tigetnum("colors");
  const bool setsColours = has("setaf") && has("setab");
  caps.colours = !setsColours || colourCount < 8 ? TerminalCaps::Colours::None
                 : colourCount >= 16             ? TerminalCaps::Colours::Sixteen
                                                 : TerminalCaps::Colours::Eight;
  caps.bold = has("bold");
  caps.reverse = has("rev");
  caps.blink = has("blink");
  caps.lastCellSafe = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
  caps.backColourErase = tigetflag("bce") > 0;
  caps.eraseCharacters = has("ech");
  LoadAlternateCharacters(caps);
  LoadKeys(caps.keys);
  TERMINAL* const loaded = cur_term;
  set_curterm(before);
  del_curterm(loaded);
  return true;
}

const TerminalCaps& LoadTerminalCaps() {
  static TerminalCaps caps;
  static bool loaded = false;
  if (loaded) return caps;
  loaded = true;
  const char* term = std::getenv("TERM");
  if (!LoadTerminalCapsFor(term, caps)) {
    // No description: a known type still gets the safe subset, anything else plain text.
    caps = TerminalCaps{};
    caps.addressable = KnownAnsiTerminal(term != nullptr ? term : "");
    caps.colours = TerminalCaps::Colours::Eight;
    caps.lastCellSafe = false;
    caps.backColourErase = false;
    caps.eraseCharacters = false;
  }
  caps.utf8 = HostIsUtf8();
  return caps;
}
