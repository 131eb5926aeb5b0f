// The terminal behind the console: the one place that knows termios, terminfo and escape
// codes. It offers the terminal's capabilities, raw mode for reading keys, its size, and
// the renderer that brings what the terminal shows (the front buffer) up to the screen
// model, sending only the cells that changed and a colour code only when the colour changes.
// Everything a frame sends is built in one buffer and written in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/terminal/screen_model.h"

// What the renderer may use. The terminals served (xterm, screen and tmux, the Linux
// console, vt100 and their kin) all speak the ECMA-48 codes for the cursor and attributes;
// terminfo says which of them a terminal has.
struct TerminalCaps {
  enum class Colours { None, Eight, Sixteen };
  bool addressable = true;     // cursor addressing (none: the console stays in line mode)
  Colours colours = Colours::Sixteen;
  bool bold = true;            // without colours, attributes show as plain, bold or reverse
  bool reverse = true;
  bool blink = true;
  bool lastCellSafe = true;    // writing the bottom-right cell does not scroll the terminal
  bool utf8 = true;            // cells go out as their UTF-8 glyphs
};

// A fixed buffer of bytes for the terminal; a frame that outgrows it is written in parts.
class TerminalOutput {
 public:
  static constexpr std::size_t Capacity = 48 * 1024;
  explicit TerminalOutput(int fd) : fd_(fd) {}
  void Append(std::string_view bytes);
  void Append(char c);
  void AppendNumber(int value);
  std::string_view View() const { return {data_, length_}; }
  // Writes what is held (to the descriptor; -1 keeps it for a test) and empties the buffer.
  void Flush();
  void Clear() { length_ = 0; }

 private:
  int fd_;
  std::size_t length_ = 0;
  char data_[Capacity];
};

// What the terminal shows now, as far as the renderer knows it.
struct FrontBuffer {
  Cell cells[ScreenCells];
  bool valid = false;         // false: the terminal's content is unknown (clear it first)
  int cursorColumn = 0;       // the terminal's cursor, 0 when unknown
  int cursorRow = 0;
  int attribute = -1;         // the attribute its last colour code set, -1 when unknown
  bool cursorVisible = true;
  int columns = 0;            // the terminal's size when the frame was drawn
  int rows = 0;
};

// The message shown on the last row of a terminal smaller than 80 by 24.
constexpr std::string_view SmallTerminalMessage =
    "This terminal is smaller than 80x24: enlarge it to see the whole screen.";

// How many rows of the model a terminal of `columns` by `rows` shows: all 25 on one of 25
// rows or more, 24 on an 80x24 one, and on a smaller one all of its rows but the last,
// which holds the message.
int ShownModelRows(int columns, int rows);

// Brings the terminal (of `columns` by `rows`) from `front` to `screen`. An 80x24 terminal
// shows rows 1 to 24; a larger one the top-left 80x25; a smaller one as much as fits above
// the one-line message.
void RenderFrame(const ScreenModel& screen, FrontBuffer& front, const TerminalCaps& caps, int columns, int rows,
                 TerminalOutput& out);
// The colour code for an attribute.
void AppendAttribute(std::uint8_t attribute, const TerminalCaps& caps, TerminalOutput& out);
// Cursor to (column, row).
void AppendCursorMove(int column, int row, TerminalOutput& out);
// The bytes that hand the terminal back after the last frame: colours reset, cursor shown,
// the cursor on the row below the last one that shows something (at the top left when
// nothing shows). Only what `front` says is not so already is sent.
void AppendHandBack(const FrontBuffer& front, TerminalOutput& out);

// The fixed start of a frame that takes the terminal: colours reset, screen cleared.
constexpr std::string_view ClearSequence = "\x1b[0m\x1b[H\x1b[2J";
// True for the terminal types known to speak ECMA-48, so that a clear needs no terminfo.
bool KnownAnsiTerminal(std::string_view term);
// The capabilities of $TERM from terminfo (loaded on the first call only).
const TerminalCaps& LoadTerminalCaps();

bool OutputIsTerminal();
bool InputIsTerminal();
// The terminal's size; false when it cannot be read.
bool TerminalSize(int& columns, int& rows);

// Raw mode for reading keys: no echo, no line editing, no signals from keys. Leaving it puts
// back the mode that was there before.
void EnterRawMode();
void LeaveRawMode();
bool InRawMode();
// True when keys are waiting to be read (typed while the terminal was in its normal mode,
// so the terminal itself echoed them where its cursor was).
bool KeysWaiting();

// After a signal (SIGINT, SIGTERM, SIGHUP) the terminal is handed back with these bytes
// and its saved mode; the console keeps them current after every frame.
void SetSignalHandBack(std::string_view bytes);
// Installs the signal handlers once: SIGINT ends with exit code 255 (the console's
// Ctrl-Break), SIGTERM and SIGHUP with their own signal. SIGWINCH and SIGCONT only mark
// that the terminal must be drawn again.
void InstallTerminalSignals();
// True once after the terminal was resized or the program continued after a stop.
bool TakeResize();
