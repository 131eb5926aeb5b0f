// SPDX-License-Identifier: MIT
// The console: line mode until the first ClearScreen on a terminal (writes go out as plain
// text at the terminal's cursor), then the terminal shows the screen model: drawn by the
// renderer where the terminal can place its cursor, else told as plain rows (one display for
// each, host/terminal/console_display.h, chosen when the terminal is taken). It is brought
// up to the model before every wait for a key, before every operation that can take time
// (host/dos/slow_operation.h, and a program run) and at the end. Keys come through the key
// input (host/terminal/key_input.h): from the terminal in raw mode, from a test, or, when
// standard input is not a terminal, a line at a time as piped lines.
#include "host/terminal/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/dos/codepage.h"
#include "host/dos/console_services.h"
#include "host/dos/files.h"
#include "host/dos/io_result.h"
#include "host/dos/program_face.h"
#include "host/dos/write_all.h"
#include "host/terminal/console_display.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/key_input.h"
#include "host/terminal/keys.h"
#include "host/terminal/line_editor.h"
#include "host/terminal/line_history.h"
#include "host/terminal/screen_model.h"
#include "host/terminal/terminal_device.h"
#include "host/terminal/terminfo.h"

namespace {

struct ConsoleState {
  TerminalOutput out{STDOUT_FILENO};
  // Where the console's output goes: plain lines at the terminal's cursor (or to a pipe, a
  // file, a test's sink) until it takes the terminal, then the display chosen for it.
  LinesDisplay lines{Screen()};
  ScreenDisplay screen{Screen(), out};
  PlainRowsDisplay plainRows{Screen(), out, HostIsUtf8()};
  ConsoleDisplay* display = &lines;
  bool handBackArmed = false;
  std::string* sink = nullptr;
  bool readTerminal = false;    // keys were read from the terminal in raw mode
  bool linePasted = false;      // the last typed line ended inside a paste
  bool wheel = false;           // the program asks for the mouse wheel's reports
  bool breakIsKey = false;      // ReadKey gives Ctrl-Break as KeyBreak instead of ending the program
  bool inputModesSet = false;   // the raw mode's bytes for the above are set
  bool inputModesWheel = false; // with the wheel's reports or without
  LineHistory history;          // the lines typed at a prompt with readline's keys
  Text80 childDone;             // ShowNextChildsOutput's text: the next child's output is kept in view
};

bool consoleBuilt = false;  // Console() has made its state

ConsoleState& Console() {
  static ConsoleState state;
  consoleBuilt = true;
  return state;
}

ConsoleDisplay& Display() { return *Console().display; }

bool Taken() { return Display().ShowsModel(); }

void HandBack();

void PauseForAKey(std::string_view text);

void AroundChild(bool before) {
  if (before) LeaveRawMode();  // the child gets the terminal in its normal mode
  Display().AroundChild(before);
  ConsoleState& console = Console();
  if (console.childDone.Empty()) return;
  if (!Taken() || !ReadsTerminal()) {
    console.childDone.Clear();
    return;
  }
  if (before) {
    // Below the screen's last row, where the cursor stands now: the child's first line.
    console.out.Append("\r\n");
    console.out.Flush();
    return;
  }
  const Text80 done = console.childDone;
  console.childDone.Clear();
  PauseForAKey(done.View());
}

// Before an operation that can take time: the terminal shows what the model holds. A console
// not made yet has shown nothing (its first display, plain lines, presents nothing), so a
// command-line entry that writes no text before its file work builds none of it.
void PresentBeforeSlowOperation() {
  if (consoleBuilt) Display().BeforeSlowOperation();
}

// Once the console has the terminal (or reads keys): a way out that skips EndProgram (main
// returning, exit called elsewhere) hands the terminal back too; after EndProgram this finds
// nothing left to do.
void ArmHandBackAtExit() {
  ConsoleState& console = Console();
  if (console.handBackArmed) return;
  console.handBackArmed = true;
  std::atexit(HandBack);
}

void HandBack() {
  if (!consoleBuilt) {
    // Nothing was shown or read through a console not made yet: only the terminal's mode.
    LeaveRawMode();
    return;
  }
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

// Whether the output is a terminal that can show the model: no test takes it. A console not
// made yet has no test's sink.
bool OutputIsScreen() { return !(consoleBuilt && Console().sink != nullptr) && StandardOutputIsTerminal(); }

// The display ClearScreen takes on: none where the output is not a terminal (or a test
// takes it); a known type needs no terminfo to be drawn on.
ConsoleDisplay& DisplayToTake() {
  ConsoleState& console = Console();
  if (!OutputIsScreen()) return console.lines;
  const char* term = std::getenv("TERM");
  if (term != nullptr && KnownAnsiTerminal(term)) return console.screen;
  return LoadTerminalCaps().addressable ? static_cast<ConsoleDisplay&>(console.screen) : console.plainRows;
}

[[noreturn]] void Break() {
  if (!Taken() && OutputIsScreen()) WriteAllBytes(STDOUT_FILENO, "\r\n");
  // Ctrl-Break ends the program here, as DOS's console did: the terminal is handed back first.
  ReleaseConsole();
  if (HostFace()) EndByInterrupt();
  std::exit(255);
}

// The terminal's bracketed paste (and the wheel's reports, when asked for) while keys are
// read, where the output is the terminal too.
void SetInputModes() {
  ConsoleState& console = Console();
  if (!ReadsTerminal() || !OutputIsScreen()) return;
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
  UseTerminalKeys(&LoadTerminalCaps().keys);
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
  PresentScreen();
  Text126 line;
  HostTextDecoder decoder(HostSet());
  const auto take = [&line](char32_t cp) {
    const std::uint8_t c = Cp437FromCodePoint(cp);
    if ((c >= 32 && c != 127) || c == '\t') line.Append(static_cast<char>(c));
  };
  bool any = false;
  for (;;) {
    const int next = NextPipedByte();
    if (next < 0) break;
    const auto byte = static_cast<std::uint8_t>(next);
    if (byte == 26) {
      EndKeyInput();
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
  // The line end echoed, as DOS's line input did; under the host names a piped line is no
  // typing, and nothing of it goes to standard output.
  if (!HostFace()) WriteText({}, true);
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The operations

void ClearScreen() {
  // A model not made yet is made as clearing leaves it: a command-line entry that shows
  // nothing never makes it.
  if (ScreenMade()) ClearModel(Screen());
  // Output that cannot show the model keeps the plain lines, and the console need not be made
  // for that (a command-line entry ends with this, its output no terminal).
  if (!OutputIsScreen() || Taken()) return;
  ConsoleState& console = Console();
  ConsoleDisplay& display = DisplayToTake();
  if (display.ShowsModel()) {
    console.display = &display;
    display.Take();
    ArmHandBackAtExit();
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
  if (ReadsPipe()) {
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
    LineEdit edit = editor.HandleKey(NextKey(Display()));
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
        console.linePasted = InsidePaste();
        // The rest of a paste is on its way: raw mode stays whole, so that none of it is
        // echoed or taken as a signal by the terminal in between.
        if (!InsidePaste()) AllowSignalsBetweenKeys();
        return editor.Line();
    }
  }
}

namespace {
// The next key for the program: what the decoder ignores and a paste's brackets are passed.
int NextProgramKey(ConsoleDisplay& display, const KeyWait& wait) {
  int key = NextKey(display, wait);
  while (key == KeyIgnored || key == KeyPasteStart || key == KeyPasteEnd) key = NextKey(display, wait);
  return key;
}

int ReadKeyFor(const KeyWait& wait) {
  StartReading();
  const int key = NextProgramKey(Display(), wait);
  if (key == KeyBreak && !Console().breakIsKey) Break();
  if (key != KeyNone && !Console().breakIsKey) AllowSignalsBetweenKeys();
  return key;
}
}  // namespace

void TakeBreakAsKey(bool on) { Console().breakIsKey = on; }

void ShowNextChildsOutput(std::string_view done) { Console().childDone.Assign(done); }

namespace {
// `text` at the cursor, then one key read without presenting the screen (the plain lines'
// display draws nothing), so that what the terminal shows stays until the key comes. A
// resize or a continue after a stop ends the wait as a key does.
void PauseForAKey(std::string_view text) {
  ConsoleState& console = Console();
  StartReading();
  console.out.Append(text);
  console.out.Flush();
  NextProgramKey(console.lines, {});
  if (!console.breakIsKey) AllowSignalsBetweenKeys();
}
}  // namespace

int ReadKey() { return ReadKeyFor({}); }

int ReadKeyWithin(int milliseconds) { return ReadKeyFor(KeyWait::Within(milliseconds)); }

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
  if (console.sink != nullptr || !StandardOutputIsTerminal() || !TerminalSize(columns, rows)) return false;
  columns = std::min(columns, MaxModelSide);
  rows = std::min(rows, MaxModelSide);
  ScreenModel& screen = Screen();
  if (columns == screen.columns && rows == screen.rows) return false;
  ResizeModel(screen, columns, rows);
  return true;
}

void RedrawScreen() { Display().Redraw(); }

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
