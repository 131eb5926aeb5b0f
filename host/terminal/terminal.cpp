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
// Rendering

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI's.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendGlyph(std::uint8_t c, const TerminalCaps& caps, TerminalOutput& out) { out.Append(ShownCharacter(c, caps.utf8)); }

// The cursor from where the front buffer has it to (column, row) in the fewest bytes: one
// column back is a backspace, column 1 of the same row a carriage return, a few cells
// forward that already show what they should in the current colour are written again;
// else the full move.
void AppendShortMove(const FrontBuffer& front, const TerminalCaps& caps, int column, int row, TerminalOutput& out) {
  constexpr int MaxRewrite = 3;
  if (front.cursorRow == row && front.cursorColumn > 0) {
    if (column == front.cursorColumn - 1) {
      out.Append('\b');
      return;
    }
    if (column == 1) {
      out.Append('\r');
      return;
    }
    if (column > front.cursorColumn && column - front.cursorColumn <= MaxRewrite) {
      bool same = true;
      for (int c = front.cursorColumn; c < column && same; ++c) {
        const Cell& cell = front.cells[CellIndex(c, row)];
        same = cell.attribute == front.attribute && cell.character >= 32 && cell.character < 127;
      }
      if (same) {
        for (int c = front.cursorColumn; c < column; ++c) AppendGlyph(front.cells[CellIndex(c, row)].character, caps, out);
        return;
      }
    }
  }
  AppendCursorMove(column, row, out);
}

// True when the model's row is blank in attribute 7 from `column` to the last shown column
// and more than one of those cells still shows something else.
bool BlankToTheEnd(const ScreenModel& screen, const FrontBuffer& front, int column, int row, int shownColumns) {
  int changed = 0;
  for (int c = column; c <= shownColumns; ++c) {
    const int index = CellIndex(c, row);
    if (screen.cells[index] != Cell{}) return false;
    if (front.cells[index] != Cell{}) ++changed;
  }
  return changed > 1;
}

bool CellShows(const Cell& cell) { return (cell.character != ' ' && cell.character != 0) || (cell.attribute & 0x70u) != 0; }

}  // namespace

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

void AppendAttribute(std::uint8_t attribute, const TerminalCaps& caps, TerminalOutput& out) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80u) != 0 && caps.blink;
  if (caps.colours == TerminalCaps::Colours::None) {
    out.Append("\x1b[0");
    if (foreground >= 8 && caps.bold) out.Append(";1");
    if (blink) out.Append(";5");
    if (background != 0 && caps.reverse) out.Append(";7");
    out.Append('m');
    return;
  }
  if (attribute == 0x07) {
    out.Append("\x1b[0m");  // the terminal's own default colours
    return;
  }
  out.Append("\x1b[0;");
  if (blink) out.Append("5;");
  if (foreground >= 8 && caps.colours == TerminalCaps::Colours::Sixteen) {
    out.AppendNumber(90 + AnsiColour[foreground - 8]);
  } else {
    if (foreground >= 8) out.Append("1;");
    out.AppendNumber(30 + AnsiColour[foreground & 7]);
  }
  out.Append(';');
  out.AppendNumber(40 + AnsiColour[background]);
  out.Append('m');
}

int ShownModelRows(int columns, int rows) {
  const bool small = columns < ScreenColumns || rows < ScreenRows - 1;
  return small ? std::max(rows - 1, 0) : std::min(rows, ScreenRows);
}

void RenderFrame(const ScreenModel& screen, FrontBuffer& front, const TerminalCaps& caps, int columns, int rows,
                 TerminalOutput& out) {
  const bool small = columns < ScreenColumns || rows < ScreenRows - 1;
  const int shownRows = ShownModelRows(columns, rows);
  const int shownColumns = std::min(columns, ScreenColumns);

  if (!front.valid || front.columns != columns || front.rows != rows) {
    out.Append(ClearSequence);
    for (Cell& cell : front.cells) cell = Cell{};
    front.valid = true;
    front.cursorColumn = 1;
    front.cursorRow = 1;
    front.attribute = 0x07;
    front.columns = columns;
    front.rows = rows;
    if (small && rows >= 1 && columns >= 2) {
      AppendCursorMove(1, rows, out);
      // One column short of the edge, so that the message never wraps or scrolls.
      out.Append(SmallTerminalMessage.substr(0, static_cast<std::size_t>(columns - 1)));
      front.cursorColumn = 0;
    }
  }

  for (int row = 1; row <= shownRows; ++row) {
    for (int column = 1; column <= shownColumns; ++column) {
      const int index = CellIndex(column, row);
      const Cell& want = screen.cells[index];
      if (want == front.cells[index]) continue;
      if (row == rows && column == columns && !caps.lastCellSafe) continue;
      if (front.cursorRow != row || front.cursorColumn != column) {
        AppendShortMove(front, caps, column, row, out);
        front.cursorColumn = column;
        front.cursorRow = row;
      }
      if (BlankToTheEnd(screen, front, column, row, shownColumns)) {
        // Erasing to the end of the row costs three bytes for any number of blanks; it
        // blanks in the terminal's default colours, which are those of attribute 7.
        if (front.attribute != 0x07) {
          AppendAttribute(0x07, caps, out);
          front.attribute = 0x07;
        }
        out.Append("\x1b[K");
        for (int c = column; c <= shownColumns; ++c) front.cells[CellIndex(c, row)] = Cell{};
        break;
      }
      if (front.attribute != want.attribute) {
        AppendAttribute(want.attribute, caps, out);
        front.attribute = want.attribute;
      }
      AppendGlyph(want.character, caps, out);
      front.cells[index] = want;
      // At the right edge the terminal's cursor waits to wrap: where it is depends on it.
      front.cursorColumn = column < columns ? column + 1 : 0;
    }
  }

  if (screen.cursorVisible != front.cursorVisible) {
    out.Append(screen.cursorVisible ? "\x1b[?25h" : "\x1b[?25l");
    front.cursorVisible = screen.cursorVisible;
  }
  if (shownRows >= 1 && shownColumns >= 1) {
    const int column = std::min(screen.cursorColumn, shownColumns);
    const int row = std::min(screen.cursorRow, shownRows);
    if (front.cursorColumn != column || front.cursorRow != row) {
      AppendShortMove(front, caps, column, row, out);
      front.cursorColumn = column;
      front.cursorRow = row;
    }
  }
}

void AppendHandBack(const FrontBuffer& front, TerminalOutput& out) {
  if (front.attribute != 0x07) out.Append("\x1b[0m");
  if (!front.cursorVisible) out.Append("\x1b[?25h");
  const auto moveTo = [&](int row) {
    if (front.cursorColumn != 1 || front.cursorRow != row) AppendCursorMove(1, row, out);
  };
  const bool small = front.columns < ScreenColumns || front.rows < ScreenRows - 1;
  if (small) {
    moveTo(std::max(front.rows, 1));
    out.Append("\r\n");
    return;
  }
  const int shownRows = std::min(front.rows, ScreenRows);
  int last = 0;
  for (int row = shownRows; row >= 1 && last == 0; --row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      if (CellShows(front.cells[CellIndex(column, row)])) {
        last = row;
        break;
      }
    }
  }
  if (last == 0) {
    moveTo(1);
  } else if (last < front.rows) {
    moveTo(last + 1);
  } else {
    moveTo(front.rows);
    out.Append("\r\n");
  }
}

bool KnownAnsiTerminal(std::string_view term) {
  static constexpr std::string_view known[] = {"xterm", "screen", "tmux", "linux", "rxvt", "vt100", "vt102",
                                               "vt220", "ansi", "putty", "konsole", "gnome", "alacritty",
                                               "foot", "kitty", "st-256color"};
  return std::any_of(std::begin(known), std::end(known), [term](std::string_view k) { return term.starts_with(k); });
}

// ---------------------------------------------------------------------------------------
// The terminal device: its size, raw mode and signals

namespace {

struct RawState {
  bool saved = false;
  volatile sig_atomic_t raw = 0;  // read by the signal handler
  struct termios normal {};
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

volatile sig_atomic_t resized = 0;

void OnEndingSignal(int sig) {
  RawState& raw = Raw();
  if (raw.raw != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &raw.normal);
  SignalHandBack& handBack = HandBack();
  const int which = handBack.current;
  if (handBack.length[which] > 0) {
    // Only async-signal-safe calls here.
    ssize_t ignored = ::write(STDOUT_FILENO, handBack.bytes[which], handBack.length[which]);
    (void)ignored;
  }
  if (sig == SIGINT) ::_exit(255);
  ::raise(sig);  // the handler was reset to the default: the process ends by its signal
}

void OnResize(int) { resized = 1; }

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
  std::memcpy(handBack.bytes[next], bytes.data(), n);
  handBack.length[next] = n;
  handBack.current = next;
}

void InstallTerminalSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESETHAND) | static_cast<unsigned>(SA_NODEFER));
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal that was ignored when the program started stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = 0;  // no restart: a wait for a key wakes up to draw again
  ::sigaction(SIGWINCH, &resize, nullptr);
  ::sigaction(SIGCONT, &resize, nullptr);
}

bool TakeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

// ---------------------------------------------------------------------------------------
// terminfo (last in this file: its header defines many short macro names)

#include <term.h>

const TerminalCaps& LoadTerminalCaps() {
  static TerminalCaps caps;
  static bool loaded = false;
  if (loaded) return caps;
  loaded = true;
  caps.utf8 = HostIsUtf8();
  const char* term = std::getenv("TERM");
  const std::string_view termName = term != nullptr ? term : "";
  int error = 0;
  if (termName.empty() || setupterm(nullptr, STDOUT_FILENO, &error) != 0) {
    // No description: a known type still gets the safe subset, anything else line mode.
    caps.addressable = KnownAnsiTerminal(termName);
    caps.colours = TerminalCaps::Colours::Eight;
    caps.lastCellSafe = false;
    return caps;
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
  return caps;
}
