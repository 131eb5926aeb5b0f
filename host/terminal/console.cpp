// SPDX-License-Identifier: MIT
// The console: line mode until the first ClearScreen on a terminal (writes go out as plain
// text at the terminal's cursor), then the terminal shows the screen model: drawn by the
// renderer where the terminal can place its cursor, else told as plain rows (one display for
// each, host/terminal/console_display.h, chosen when the terminal is taken). It is brought
// up to the model before every wait for a key, before every operation that can take time
// (host/dos/slow_operation.h, and a program run) and at the end. Keys come from the
// terminal in raw mode, from standard input a line at a time when it is not a terminal, or
// from a test.
#include "host/terminal/console.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/dos/codepage.h"
#include "host/dos/console_services.h"
#include "host/dos/files.h"
#include "host/dos/io_result.h"
#include "host/dos/program_face.h"
#include "host/dos/write_all.h"
#include "host/terminal/console_display.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/keys.h"
#include "host/terminal/line_editor.h"
#include "host/terminal/line_history.h"
#include "host/terminal/screen_model.h"
#include "host/terminal/terminal_device.h"
#include "host/terminal/terminfo.h"

namespace {

// How long the input must stay quiet after an Esc before it counts as the Esc key, and
// inside a sequence before it is dropped as cut: long enough that a key's sequence split
// over a slow link (ssh) is still one key. ESCDELAY says it in milliseconds (0 to 10000),
// as for programs built on curses.
constexpr int DefaultEscapeDelay = 500;
int EscapeQuietMilliseconds() {
  static const int delay = [] {
    const char* value = std::getenv("ESCDELAY");
    if (value == nullptr || *value == '\0' || std::strlen(value) > 5) return DefaultEscapeDelay;
    int milliseconds = 0;
    for (const char* p = value; *p != '\0'; ++p) {
      if (*p < '0' || *p > '9') return DefaultEscapeDelay;
      milliseconds = milliseconds * 10 + (*p - '0');
    }
    return milliseconds <= 10000 ? milliseconds : DefaultEscapeDelay;
  }();
  return delay;
}
// How long a paste may stay quiet before it is taken to be over although its end never came
// (a terminal sends a paste in one go).
int PasteQuietMilliseconds() { return std::max(EscapeQuietMilliseconds(), 2000); }

struct ConsoleState {
  TerminalOutput out{STDOUT_FILENO};
  // Where the console's output goes: plain lines at the terminal's cursor (or to a pipe, a
  // file, a test's sink) until it takes the terminal, then the display chosen for it.
  LinesDisplay lines{Screen()};
  ScreenDisplay screen{Screen(), out};
  PlainRowsDisplay plainRows{Screen(), out, HostIsUtf8()};
  ConsoleDisplay* display = &lines;
  bool handBackArmed = false;
  KeyDecoder decoder{HostSet()};
  bool inputEnded = false;
  // Bytes read from standard input and not used yet.
  char input[256] = {};
  int inputLength = 0;
  int inputPos = 0;
  KeySource* source = nullptr;  // keys handed in instead of the terminal's
  bool partEnds = false;        // the bytes in `input` end a part of the source's input
  std::string* sink = nullptr;
  bool readTerminal = false;    // keys were read from the terminal in raw mode
  bool pasting = false;         // the keys taken so far began a bracketed paste, not yet ended
  bool linePasted = false;      // the last typed line ended inside a paste
  bool wheel = false;           // the program asks for the mouse wheel's reports
  bool inputModesSet = false;   // the raw mode's bytes for the above are set
  bool inputModesWheel = false; // with the wheel's reports or without
  LineHistory history;          // the lines typed at a prompt with readline's keys
};

ConsoleState& Console() {
  static ConsoleState state;
  return state;
}

ConsoleDisplay& Display() { return *Console().display; }

bool Taken() { return Display().ShowsModel(); }

void HandBack();

void AroundChild(bool before) {
  if (before) LeaveRawMode();  // the child gets the terminal in its normal mode
  Display().AroundChild(before);
}

// Before an operation that can take time: the terminal shows what the model holds.
void PresentBeforeSlowOperation() { Display().BeforeSlowOperation(); }

// Once the console has the terminal (or reads keys): a way out that skips EndProgram (main returning, exit called elsewhere) hands the
  // terminal back too; after EndProgram this finds nothing left to do.
void ArmHandBackAtExit() {
  ConsoleState& console = Console();
  if (console.handBackArmed) return;
  console.handBackArmed = true;
  std::atexit(HandBack);
}

void HandBack() {
  ConsoleState& console = Console();
  const bool hadTerminal = Taken() || console.readTerminal;
  LeaveRawMode();
  console.display->HandBack();
  console.display = &console.lines;
  // What was typed and not read is not the shell's.
  if (hadTerminal) DiscardTypedAhead();
}

void PlainOut(std::string_view bytes) {
  ConsoleState& console = Console();
  if (console.sink != nullptr) {
    console.sink->append(bytes);
  } else {
    WriteStandardOutput(bytes);
  }
}

// Plain output gathered in a fixed buffer: a line goes out in one write. It goes out in line
// mode, and for the echo of typed keys when the model is told as plain rows.
class PlainText {
 public:
  explicit PlainText(bool echo) : out_(Display().WritesPlainText(echo)) {}
  ~PlainText() { Flush(); }
  PlainText(const PlainText&) = delete;
  PlainText& operator=(const PlainText&) = delete;
  void Append(std::string_view bytes) {
    if (!out_) return;
    for (char c : bytes) {
      if (length_ == sizeof data_) Flush();
      data_[length_++] = c;
    }
  }
  void AppendCharacter(std::uint8_t c) { Append(PlainCharacter(c, HostIsUtf8())); }
  void Flush() {
    if (length_ > 0) PlainOut(std::string_view(data_, length_));
    length_ = 0;
  }

 private:
  bool out_;
  char data_[1024];
  std::size_t length_ = 0;
};

void WriteText(std::string_view text, bool lineEnd, bool echo = false) {
  ScreenModel& screen = Screen();
  {
    PlainText plain(echo);
    for (char ch : text) {
      auto c = static_cast<std::uint8_t>(ch);
      if (c == '\n') {
        ModelLineEnd(screen);
        plain.Append("\n");
      } else if (c == '\r') {
        screen.cursorColumn = 1;
      } else {
        PutModelCharacter(screen, c);
        plain.AppendCharacter(c);
      }
    }
    if (lineEnd) {
      ModelLineEnd(screen);
      plain.Append("\n");
    }
  }
  if (echo) Display().Echoed(lineEnd);
}

// The display ClearScreen takes on: none where the output is not a terminal (or a test
// takes it); a known type needs no terminfo to be drawn on.
ConsoleDisplay& DisplayToTake() {
  ConsoleState& console = Console();
  if (console.sink != nullptr || !OutputIsTerminal()) return console.lines;
  const char* term = std::getenv("TERM");
  if (term != nullptr && KnownAnsiTerminal(term)) return console.screen;
  return LoadTerminalCaps().addressable ? static_cast<ConsoleDisplay&>(console.screen) : console.plainRows;
}

// ---------------------------------------------------------------------------------------
// Keys

long long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How long a read of keys may wait: ReadKey waits for ever; ReadKeyWithin until its
// deadline (-1: none), and comes back early when the terminal was resized.
struct KeyWait {
  bool within = false;
  long long deadline = -1;
  // The poll timeout left: -1 for no limit, else 0 or more.
  int Left() const {
    if (deadline < 0) return -1;
    const long long left = deadline - NowMilliseconds();
    return left <= 0 ? 0 : static_cast<int>(left);
  }
};

enum class Filled { Bytes, Ended, Quiet };

// Waits for bytes from the terminal (a lone Esc's quiet moment counts as bytes: it finishes
// the key).
Filled FillFromTerminal(ConsoleState& console, const KeyWait& wait) {
  for (;;) {
    PresentScreen();
    if (wait.within && Display().TakeResized()) return Filled::Quiet;
    const bool pending = console.decoder.Pending();
    const int quiet = console.decoder.InPaste() ? PasteQuietMilliseconds() : EscapeQuietMilliseconds();
    struct pollfd ready {STDIN_FILENO, POLLIN, 0};
    int count = ::poll(&ready, 1, pending ? quiet : wait.Left());
    if (count < 0) {
      if (errno == EINTR) continue;  // resized or continued: drawn again above
      return Filled::Ended;
    }
    if (count == 0) {
      if (!pending) return Filled::Quiet;
      console.decoder.Timeout();
      return Filled::Bytes;
    }
    ssize_t n = ::read(STDIN_FILENO, console.input, sizeof console.input);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Filled::Ended;
    console.inputLength = static_cast<int>(n);
    console.inputPos = 0;
    console.decoder.Pause();  // these bytes came apart from those before
    Display().KeyRead();
    return Filled::Bytes;
  }
}

// Reads more of standard input when it is not a terminal; false at its end.
bool FillFromPipe(ConsoleState& console) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, console.input, sizeof console.input);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    console.inputLength = static_cast<int>(n);
    console.inputPos = 0;
    return true;
  }
}

// Whether standard input that is not a terminal has bytes (or its end) within the wait.
bool PipeReady(const KeyWait& wait) {
  for (;;) {
    struct pollfd ready {STDIN_FILENO, POLLIN, 0};
    const int count = ::poll(&ready, 1, wait.Left());
    if (count < 0 && errno == EINTR) continue;
    return count != 0;
  }
}

// The next key from wherever the keys come from; KeyEndOfInput once the input has ended;
// KeyNone when a ReadKeyWithin's wait ends first.
int NextKey(const KeyWait& wait = {}) {
  ConsoleState& console = Console();
  for (;;) {
    int key = console.decoder.Next();
    if (key == KeyRedraw) {
      // Ctrl-L: the next frame (before the wait for the next key) sends the whole screen.
      Display().Redraw();
      continue;
    }
    if (key == KeySuspend) {
      // Ctrl-Z: the program stops; continued, it takes the terminal again and draws it whole.
      if (console.source == nullptr && InputIsTerminal()) StopAsTheTerminalWould();
      continue;
    }
    if (key == KeyPasteStart) console.pasting = true;
    if (key == KeyPasteEnd) console.pasting = false;
    if (key != KeyNone) return key;
    if (console.inputEnded) return KeyEndOfInput;
    if (console.inputPos < console.inputLength) {
      console.decoder.Feed(static_cast<std::uint8_t>(console.input[console.inputPos++]));
      if (console.source != nullptr && console.partEnds && console.inputPos == console.inputLength) {
        console.decoder.Timeout();
      }
      continue;
    }
    if (console.source != nullptr) {
      const std::size_t got = console.source->Next(console.input, sizeof console.input, console.partEnds);
      if (got == 0) {
        console.decoder.Timeout();
        console.inputEnded = true;
      }
      console.inputLength = static_cast<int>(std::min(got, sizeof console.input));
      console.inputPos = 0;
      continue;
    }
    bool more = true;
    if (InputIsTerminal()) {
      const Filled filled = FillFromTerminal(console, wait);
      if (filled == Filled::Quiet) return KeyNone;
      more = filled == Filled::Bytes;
    } else {
      PresentScreen();
      if (wait.within && !PipeReady(wait)) return KeyNone;
      more = FillFromPipe(console);
    }
    if (!more) {
      console.decoder.Timeout();
      console.inputEnded = true;
    }
  }
}

[[noreturn]] void Break() {
  ConsoleState& console = Console();
  if (!Taken() && console.sink == nullptr && OutputIsTerminal()) WriteAllBytes(STDOUT_FILENO, "\r\n");
  // Ctrl-Break ends the program here, as DOS's console did: the terminal is handed back first.
  ReleaseConsole();
  std::exit(255);
}

// Keys come from a terminal in raw mode (not from a test, not from a pipe).
bool ReadsTerminal() { return Console().source == nullptr && InputIsTerminal(); }

// The terminal's bracketed paste (and the wheel's reports, when asked for) while keys are
// read, where the output is the terminal too.
void SetInputModes() {
  ConsoleState& console = Console();
  if (!ReadsTerminal() || console.sink != nullptr || !OutputIsTerminal()) return;
  if (console.inputModesSet && console.inputModesWheel == console.wheel) return;
  const TerminalCaps& caps = LoadTerminalCaps();
  BoundedText<64> enter(caps.pasteOn.View());
  BoundedText<64> leave;
  if (console.wheel) {
    enter.Append(caps.mouseOn.View());
    leave.Append(caps.mouseOff.View());
  }
  leave.Append(caps.pasteOff.View());
  SetRawModeBytes(enter.View(), leave.View());
  console.inputModesSet = true;
  console.inputModesWheel = console.wheel;
}

void StartReading() {
  ArmHandBackAtExit();
  InstallTerminalSignals();
  if (!ReadsTerminal()) return;
  ConsoleState& console = Console();
  console.readTerminal = true;
  SetInputModes();
  console.decoder.SetTable(&LoadTerminalCaps().keys);
  const bool wasRaw = InRawMode();
  EnterRawMode();
  // Keys typed ahead in the normal mode were echoed by the terminal itself: what it shows
  // is unknown now.
  Display().StartsReading(!wasRaw && KeysWaiting());
}

void EchoErase(int count) {
  ScreenModel& screen = Screen();
  {
    PlainText plain(true);
    for (int i = 0; i < count; ++i) {
      ModelStepBack(screen);
      screen.cells[ModelIndex(screen, screen.cursorColumn, screen.cursorRow)] = Cell{' ', CurrentAttribute(screen)};
      plain.Append("\b \b");
    }
  }
  Display().Echoed(false);
}

// The echo of a typed line's edit, on the model and as plain text. The line began at
// `startColumn`; a Tab shows as blanks up to its tab stop (LineCells).
class LineEcho {
 public:
  explicit LineEcho(int startColumn) : startColumn_(startColumn) {}
  int Cells(const Text126& line, std::size_t count) const {
    return LineCells(line.View(), count, startColumn_, Screen().columns);
  }
  // `character` added at the end of `line`.
  void Inserted(const Text126& line, char character) {
    if (character != '\t') {
      WriteText(std::string_view(&character, 1), false, true);
      return;
    }
    const std::size_t length = line.Length();
    const std::string blanks(static_cast<std::size_t>(Cells(line, length) - Cells(line, length - 1)), ' ');
    WriteText(blanks, false, true);
  }
  // The last characters of `before` taken back, leaving `after`.
  void Erased(const Text126& before, const Text126& after) {
    EchoErase(Cells(before, before.Length()) - Cells(after, after.Length()));
  }
  // The line was `before` with the cursor at `cursorBefore`; from `from` on it is `after`
  // now, the cursor at `cursor`.
  void Changed(const Text126& before, std::size_t cursorBefore, const Text126& after, std::size_t cursor,
               std::size_t from) {
    ScreenModel& screen = Screen();
    {
      PlainText plain(true);
      const bool moveOnly = before == after;
      from = std::min(from, cursorBefore);
      int at = Cells(before, cursorBefore);
      for (const int start = Cells(after, from); at > start; --at) StepBack(screen, plain);
      // What changed is written again (a move to the right writes what it passes over).
      const std::size_t end = moveOnly ? std::max(cursor, from) : after.Length();
      for (std::size_t i = from; i < end; ++i) {
        const int cells = Cells(after, i + 1) - Cells(after, i);
        const auto c = static_cast<std::uint8_t>(after[i] == '\t' ? ' ' : after[i]);
        for (int n = 0; n < cells; ++n) Put(screen, plain, c);
        at += cells;
      }
      // What the line no longer holds is blanked.
      if (!moveOnly) {
        for (const int oldEnd = Cells(before, before.Length()); at < oldEnd; ++at) Put(screen, plain, ' ');
      }
      for (const int target = Cells(after, cursor); at > target; --at) StepBack(screen, plain);
    }
    Display().Echoed(false);
  }

 private:
  static void Put(ScreenModel& screen, PlainText& plain, std::uint8_t c) {
    PutModelCharacter(screen, c);
    plain.AppendCharacter(c);
  }
  static void StepBack(ScreenModel& screen, PlainText& plain) {
    ModelStepBack(screen);
    plain.Append("\b");
  }
  int startColumn_;
};

// A line of standard input that is not a terminal: converted from the locale, without
// control characters but the Tab (kept, as DOS's line input kept it), its first 126
// characters kept. A Ctrl-Z ends the input, as in DOS.
Text126 ReadPipedLine(bool* atEnd) {
  ConsoleState& console = Console();
  PresentScreen();
  Text126 line;
  HostTextDecoder decoder(HostSet());
  const auto take = [&line](char32_t cp) {
    const std::uint8_t c = Cp437FromCodePoint(cp);
    if ((c >= 32 && c != 127) || c == '\t') line.Append(static_cast<char>(c));
  };
  bool any = false;
  for (;;) {
    if (console.inputEnded) break;
    if (console.inputPos == console.inputLength && !FillFromPipe(console)) {
      console.inputEnded = true;
      break;
    }
    const auto byte = static_cast<std::uint8_t>(console.input[console.inputPos++]);
    if (byte == 26) {
      console.inputEnded = true;
      break;
    }
    any = true;
    if (byte == '\n') break;
    char32_t points[2];
    const int n = decoder.Feed(byte, points);
    for (int i = 0; i < n; ++i) take(points[i]);
  }
  if (decoder.Pending()) take(U'?');
  if (!any) {
    if (atEnd != nullptr) *atEnd = true;
    return {};
  }
  WriteText({}, true);
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The operations

void ClearScreen() {
  ClearModel(Screen());
  ConsoleState& console = Console();
  if (!Taken()) {
    ConsoleDisplay& display = DisplayToTake();
    if (display.ShowsModel()) {
      console.display = &display;
      display.Take();
      ArmHandBackAtExit();
    }
  }
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > Screen().columns || row < 1 || row > Screen().rows) return;
  Screen().cursorColumn = column;
  Screen().cursorRow = row;
}

int CursorColumn() { return Screen().cursorColumn; }
int CursorRow() { return Screen().cursorRow; }

void SetTextColour(int colour) {
  auto value = static_cast<unsigned>(colour) & 0x0Fu;
  if (colour > 15) value |= 0x10u;
  Screen().textColour = static_cast<std::uint8_t>(value);
}

void SetBackground(int colour) { Screen().background = static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0x07u); }

void ConsoleWrite(std::string_view text) {
  if (IoPending()) return;
  WriteText(text, false);
}

void ConsoleWriteNumber(long value, int width) {
  if (IoPending()) return;
  Text255 text;
  AppendNumber(text, value, width);
  WriteText(text, false);
}

void ConsoleWriteLine(std::string_view text) {
  if (IoPending()) return;
  WriteText(text, true);
}

Text126 ReadTypedLine(bool* atEnd) {
  if (atEnd != nullptr) *atEnd = false;
  // The console is a text file too: while a code is pending its reads do nothing.
  if (IoPending()) return {};
  ConsoleState& console = Console();
  if (console.source == nullptr && !InputIsTerminal()) {
    ArmHandBackAtExit();
    InstallTerminalSignals();
    return ReadPipedLine(atEnd);
  }
  StartReading();
  console.linePasted = false;
  // Under a host name the line edits as readline's do, with the session's lines behind it.
  const LineKeys keys = HostFace() ? LineKeys::Readline : LineKeys::Dos;
  LineEditor editor(keys, &console.history);
  LineEcho echo(Screen().cursorColumn);
  for (;;) {
    const Text126 before = editor.Line();
    const std::size_t cursorBefore = editor.Cursor();
    LineEdit edit = editor.HandleKey(NextKey());
    switch (edit.kind) {
      case LineEdit::Kind::None:
        break;
      case LineEdit::Kind::Insert:
        echo.Inserted(editor.Line(), edit.character);
        break;
      case LineEdit::Kind::Erase:
        echo.Erased(before, editor.Line());
        break;
      case LineEdit::Kind::Change:
        echo.Changed(before, cursorBefore, editor.Line(), editor.Cursor(), edit.from);
        break;
      case LineEdit::Kind::Break:
        Break();
      case LineEdit::Kind::EndOfInput:
        if (editor.Line().Empty()) {
          LeaveRawMode();
          if (atEnd != nullptr) *atEnd = true;
          return {};
        }
        [[fallthrough]];  // a last line without its Enter still counts
      case LineEdit::Kind::Done:
        // The cursor goes to the line's end first, so that the line end comes below it.
        if (editor.Cursor() < editor.Line().Length()) {
          echo.Changed(editor.Line(), editor.Cursor(), editor.Line(), editor.Line().Length(), editor.Cursor());
        }
        if (keys == LineKeys::Readline) console.history.Add(editor.Line().View());
        WriteText({}, true, true);
        console.linePasted = console.pasting;
        // The rest of a paste is on its way: raw mode stays, so that none of it is echoed
        // or taken as a signal by the terminal in between.
        if (!console.pasting) LeaveRawMode();
        return editor.Line();
    }
  }
}

namespace {
int ReadKeyFor(const KeyWait& wait) {
  StartReading();
  int key = NextKey(wait);
  while (key == KeyIgnored || key == KeyPasteStart || key == KeyPasteEnd) key = NextKey(wait);
  if (key == KeyBreak) Break();
  if (key != KeyNone) LeaveRawMode();
  return key;
}
}  // namespace

int ReadKey() { return ReadKeyFor({}); }

int ReadKeyWithin(int milliseconds) {
  KeyWait wait;
  wait.within = true;
  if (milliseconds >= 0) wait.deadline = NowMilliseconds() + milliseconds;
  return ReadKeyFor(wait);
}

int ShownScreenRows() { return Display().ShownRows(); }

bool TypedLinePasted() { return Console().linePasted; }

void AskForWheelReports(bool on) {
  Console().wheel = on;
  if (InRawMode()) SetInputModes();
}

bool FitScreenToTerminal() {
  ConsoleState& console = Console();
  console.screen.FollowTerminal();
  int columns = 0;
  int rows = 0;
  if (console.sink != nullptr || !OutputIsTerminal() || !TerminalSize(columns, rows)) return false;
  columns = std::min(columns, MaxModelSide);
  rows = std::min(rows, MaxModelSide);
  ScreenModel& screen = Screen();
  if (columns == screen.columns && rows == screen.rows) return false;
  ResizeModel(screen, columns, rows);
  return true;
}

void RedrawScreen() { Display().Redraw(); }

void SetKeySource(KeySource* source) {
  ConsoleState& console = Console();
  console.source = source;
  console.decoder = KeyDecoder(HostSet());
  console.inputEnded = false;
  console.inputLength = 0;
  console.inputPos = 0;
  console.partEnds = false;
  console.pasting = false;
  console.linePasted = false;
}

void SetConsoleSink(std::string* sink) { Console().sink = sink; }

void UseAlternateScreen(bool use) {
  ConsoleState& console = Console();
  console.screen.UseAlternateScreen(use);
  if (Taken()) Display().Present(false);
}

void ReleaseConsole() { HandBack(); }

void PresentScreen() { Display().Present(true); }

// ---------------------------------------------------------------------------------------
// CON, the console device: a text file named CON writes its lines at the cursor and reads
// typed lines. Registered with the DOS services by StartConsole.

namespace {

void WriteToConDevice(std::string_view bytes, bool lineEnd) {
  if (lineEnd) {
    ConsoleWriteLine(bytes);
  } else {
    ConsoleWrite(bytes);
  }
}

std::size_t ReadFromConDevice(char* out, std::size_t capacity) {
  bool atEnd = false;
  const Text126 line = ReadTypedLine(&atEnd);
  if (atEnd || capacity < 2) return 0;
  const std::size_t length = std::min(line.Length(), capacity - 2);
  std::copy_n(line.View().data(), length, out);
  out[length] = '\r';
  out[length + 1] = '\n';
  return length + 2;
}

}  // namespace

void StartConsole() {
  RegisterConsoleServices({{WriteToConDevice, ReadFromConDevice}, PresentBeforeSlowOperation, AroundChild});
}
