// The terminal behind the console: the one place that knows termios, terminfo and escape
// codes. It offers the terminal's capabilities (and its keys' sequences), raw mode for
// reading keys, its size, job control and fatal signals, and two renderers: one that brings
// what an addressable terminal shows (the front buffer) up to the screen model, sending only
// the cells that changed and a colour code only when the colour changes, and one that shows
// the model as plain text on a terminal that cannot place its cursor.
// Everything a frame sends is built in one buffer and written in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/dos/text.h"
#include "host/terminal/keys.h"
#include "host/terminal/screen_model.h"

// What the renderer may use. The terminals served (xterm, screen and tmux, the Linux
// console, rxvt, vt100 and their kin) all speak the ECMA-48 codes for the cursor and
// attributes; terminfo says which of them a terminal has.
struct TerminalCaps {
  enum class Colours { None, Eight, Sixteen };
  bool addressable = true;       // cursor addressing (none: plain text, see RenderPlainRows)
  Colours colours = Colours::Sixteen;
  bool bold = true;              // without colours, attributes show as plain, bold or reverse
  bool reverse = true;
  bool blink = true;
  bool lastCellSafe = true;      // writing the bottom-right cell does not scroll the terminal
  bool backColourErase = true;   // an erase fills with the current background colour (bce)
  bool eraseCharacters = true;   // ESC [ n X erases n cells from the cursor (ech)
  bool utf8 = true;              // cells go out as their UTF-8 glyphs
  // Outside UTF-8, frames and blocks go out through the terminal's alternate character set:
  // altCharacter[c] is what the terminal takes for the VT100 line-drawing character c (from
  // acsc; 0 where it has none), between enterAlt and leaveAlt, after enableAlt once. Without
  // them they go out as ASCII look-alikes.
  BoundedText<16> enableAlt;
  BoundedText<16> enterAlt;
  BoundedText<16> leaveAlt;
  char altCharacter[128] = {};
  // The terminal's own key sequences.
  KeyTable keys;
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

// How a cell's attribute shows on the terminal (its look): on a colour terminal the PC
// attribute itself (0 to 255, every cell in its own PC colours, black included); without
// colours one of the plain, bold, blinking and reverse forms (DefaultLook + their flags).
// DefaultLook alone is the terminal's own colours, which no cell of a colour terminal has.
constexpr std::uint16_t DefaultLook = 256;
std::uint16_t LookOf(std::uint8_t attribute, const TerminalCaps& caps);

// A cell as the terminal shows it.
struct ShownCell {
  std::uint8_t character = ' ';
  std::uint16_t look = DefaultLook;
  bool operator==(const ShownCell&) const = default;
};

// What the terminal shows now, as far as the renderer knows it. The terminal shows a window
// of the model (the view) at its top-left: the model's cell (viewColumn + c, viewRow + r) at
// the terminal's (c, r). The view is at most 80 by 25, so `cells`, in the terminal's own
// columns and rows, is indexed like the model (CellIndex).
struct FrontBuffer {
  enum class Notice { NotYet, Showing, Said };
  ShownCell cells[ScreenCells];
  bool valid = false;         // false: the terminal's content is unknown (clear it first)
  int cursorColumn = 0;       // the terminal's cursor, 0 when unknown
  int cursorRow = 0;
  int look = -1;              // the look its last colour code set, -1 when unknown
  bool cursorVisible = true;
  int columns = 0;            // the terminal's size when the frame was drawn
  int rows = 0;
  int viewColumn = 0;         // the view: model columns and rows before its first
  int viewRow = 0;
  // The message of a terminal smaller than 80x24 is said once: it stands on the terminal's
  // last row from the first small frame until a key has been read after it.
  Notice notice = Notice::NotYet;
  bool noticeOnScreen = false;
  bool altEnabled = false;    // enableAlt was sent since the terminal was last cleared
};

// The message for a terminal of `columns`: the longest form that fits in one column less
// than its width (so that it never wraps or scrolls); empty when none fits.
std::string_view SmallTerminalMessage(int columns);

// How many rows of the model a terminal of `columns` by `rows` shows in its view: all 25 on
// one of 25 rows or more, 24 on an 80x24 one, and on a smaller one all of its rows but the
// last while the message stands there (from the first frame at that size until a key has
// been read after it, as `front` says), never fewer than one.
int ShownModelRows(const FrontBuffer& front, int columns, int rows);

// Brings the terminal (of `columns` by `rows`, any size from 1x1) from `front` to `screen`.
// A terminal of at least 80 columns and 25 rows shows the model's top-left 80x25; a smaller
// one shows the part of the model that holds the cursor (an 80x24 one rows 1 to 24, or 2 to
// 25 while the cursor is on row 25), and says once that it is smaller than 80x24. Only cells
// of the model are ever read; only the terminal's cells within the view are ever written,
// besides the message's row.
void RenderFrame(const ScreenModel& screen, FrontBuffer& front, const TerminalCaps& caps, int columns, int rows,
                 TerminalOutput& out);
// A key has been read: a message that is showing has been seen, and its row goes back to
// the view at the next frame.
void SmallTerminalNoticeSeen(FrontBuffer& front);
// The full colour code for an attribute.
void AppendAttribute(std::uint8_t attribute, const TerminalCaps& caps, TerminalOutput& out);
// Cursor to (column, row).
void AppendCursorMove(int column, int row, TerminalOutput& out);
// The bytes that hand the terminal back after the last frame: colours reset, cursor shown,
// the cursor on the row below the last one that shows something (at the top left when
// nothing shows). Only what `front` says is not so already is sent.
void AppendHandBack(const FrontBuffer& front, TerminalOutput& out);
// The program ends with a blank screen: the terminal is cleared in its own colours, so that
// it comes back as it looks without the program. The cursor is left at the top left.
void AppendBlankEnding(FrontBuffer& front, TerminalOutput& out);
// Hands the terminal to a program about to run: default colours, cursor shown. What it
// shows after the program is unknown (`front` is no longer valid).
void AppendChildHandOver(FrontBuffer& front, TerminalOutput& out);

// The fixed start of a frame that takes the terminal: colours reset, screen cleared.
constexpr std::string_view ClearSequence = "\x1b[0m\x1b[H\x1b[2J";
// True for the terminal types known to speak ECMA-48, so that a clear needs no terminfo.
bool KnownAnsiTerminal(std::string_view term);
// The capabilities of $TERM (loaded on the first call only). A type terminfo does not know
// gets the safe ECMA-48 subset when KnownAnsiTerminal says so, else no cursor addressing.
const TerminalCaps& LoadTerminalCaps();
// The capabilities of a named terminal type from its terminfo entry, keys included; false
// when terminfo has no entry for it.
bool LoadTerminalCapsFor(const char* term, TerminalCaps& caps);

// ---------------------------------------------------------------------------------------
// Plain text, for a terminal that cannot place its cursor

// What a terminal without cursor addressing has been told: the characters of each row as
// last printed or echoed, and the model cell its cursor stands at (0: unknown).
struct PlainFront {
  std::uint8_t shown[ScreenCells];
  bool valid = false;       // false: nothing told yet (or all to be told again)
  int cursorColumn = 0;
  int cursorRow = 0;
  bool lineStart = true;    // the terminal's cursor is at the start of an empty line
};

// Prints the rows of the model whose characters changed since they were last told, each on
// a line of its own with its trailing blanks dropped; a row that became blank is not
// printed. When the program waits for a key, the row of a visible cursor comes last,
// printed whole and then again up to the cursor (after a carriage return) so that typing
// goes on where the model has the cursor. No escape codes: only printable text, carriage
// returns and line ends.
void RenderPlainRows(const ScreenModel& screen, PlainFront& front, bool utf8, bool waitsForKey, TerminalOutput& out);
// The console echoed a typed key on the cursor's row (and, after a line end, moved down):
// those rows are told, the cursor stands where the model has it.
void PlainEchoTold(const ScreenModel& screen, PlainFront& front, bool lineEnd);
// Hands the terminal back after plain text: a line end unless the cursor stands at the
// start of an empty line.
void AppendPlainHandBack(const PlainFront& front, TerminalOutput& out);
// How a code page 437 byte shows as plain text: its glyph in UTF-8; else frames and blocks
// as ASCII look-alikes and every other byte as ShownCharacter has it.
std::string_view PlainCharacter(std::uint8_t c, bool utf8);

// ---------------------------------------------------------------------------------------
// The terminal device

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

// Signals. Every signal that ends the program by default first hands the terminal back
// (its saved mode, and these bytes, which the console keeps current after every frame);
// then SIGINT ends it with exit code 255 (the console's Ctrl-Break), every other one by the
// signal itself. SIGTSTP, SIGTTIN and SIGTTOU hand it back the same way and stop the
// program; once it is continued, TakeRedraw puts raw mode back and says to draw it all.
void SetSignalHandBack(std::string_view bytes);
// Installs the handlers once. A signal that was ignored when the program started stays
// ignored.
void InstallTerminalSignals();
// True once after the terminal was resized or the program was continued: the terminal must
// be drawn again whole. After a stop it first takes the terminal again (raw mode back if it
// was on); a program continued in the background stops again until it is in the
// foreground, as any job that wants its terminal does.
bool TakeRedraw();
