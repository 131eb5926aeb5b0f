// SPDX-License-Identifier: MIT
// The console: clearing, the cursor, colours, writing and reading typed lines, all on the one
// screen model. The terminal is taken only when the console first needs it (the first
// ClearScreen); on an output that is not a terminal, writes go out as plain lines and no
// escape code is ever written. The terminal shows the model before every wait for a key and
// every operation that can take time. Keys come through the key input
// (host/terminal/key_input.h). Ctrl-Break while reading ends the program with exit code 255
// (under the host names by SIGINT: terminal_device.h's EndByInterrupt).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/dos/text.h"

// Called by the program's start, right after StartDosProgram and before any file is opened:
// hands the DOS services the console's CON and its hooks (host/dos/console_services.h).
void StartConsole();

void ClearScreen();                       // blanks in the current colours; cursor to 1, 1
void MoveCursor(int column, int row);     // an off-screen position is ignored
int CursorColumn();
int CursorRow();
void SetTextColour(int colour);           // 0 to 15; above 15, colour mod 16 blinking
void SetBackground(int colour);           // colour mod 8

// At the cursor in the current colours; wraps after column 80; a line end on row 25
// scrolls. Nothing happens while a file error code is pending.
void ConsoleWrite(std::string_view text);
void ConsoleWriteNumber(long value, int width);  // right-aligned in `width`, never cut
void ConsoleWriteLine(std::string_view text = {});

// Reads one typed line with echo (at most 126 characters; Enter echoes a line end). When
// standard input is not a terminal a line of it is taken instead (its line end echoed under
// the DOS names; under the host names nothing of it goes to standard output); at its end the
// result is KeyEndOfInput's answer: `atEnd` is set and the text is empty.
//
// A bracketed paste is typed text, with the terminal's own editing: its characters go into
// the line as typed ones do (a line longer than 126 characters is cut there, as a typed
// one; a Tab is kept, but Esc, Ctrl-C, Backspace and other controls inside a paste are no
// keys and are left out), and each pasted line end ends a line. A Tab, typed, pasted or
// piped, is a character of the line, echoed as blanks up to the next tab stop.
Text126 ReadTypedLine(bool* atEnd = nullptr);
// True when the line ReadTypedLine gave last was ended by a line end inside a bracketed
// paste (not by a typed Enter).
bool TypedLinePasted();

// Reads one key (host/terminal/keys.h) without echo, showing the screen first; KeyEndOfInput when
// the input has ended. Ctrl-Break ends the program as EndByInterrupt does.
int ReadKey();

// As ReadKey, but waits at most `milliseconds` (0: takes only a key that has come already;
// below 0: no limit) and gives KeyNone when no key came in that time, or when the terminal
// was resized (or the program continued after a stop), so that the caller can lay out its
// screen again. After KeyNone the terminal stays in raw mode whole; after a key (and after a
// typed line) it stays raw with only its signal keys working again (Ctrl-C, Ctrl-Z:
// AllowSignalsBetweenKeys), so that what is typed while the caller works is neither echoed
// nor lost, a Ctrl-D among it too, until the next read takes it. The end of the program, or
// a child run, gives the terminal its normal mode back.
int ReadKeyWithin(int milliseconds);
// A program that stops its own work on Ctrl-Break (the viewer's search) takes it from ReadKey
// and ReadKeyWithin as KeyBreak instead of the end; typed lines still end the program on it.
// Such a program keeps the terminal in raw mode between two keys as well (until it runs a
// child, is stopped or ends), so that a Ctrl-C typed while it draws is a key too, never
// the terminal's interrupt.
void TakeBreakAsKey(bool on);
// The next program run as a child (RunProgram, RunHostWords) writes for the user to read, as
// a command the viewer hands its text to: on a terminal the console has taken, the child's
// output starts on a line of its own, and once the child has ended `done` stands below
// what it wrote until a key is typed (that key is taken); then the screen is drawn again
// whole. Holds for that one child; an empty `done` takes it back.
void ShowNextChildsOutput(std::string_view done);
// For a program that lays out its own screen at any size: the screen model takes the size
// of the terminal (each side at most MaxModelSide), all blank in the current colours, the
// cursor kept within it, when that differs from its own; true when it did. It keeps its size
// when the output is not a terminal (or a test takes it) or the size cannot be read. From the
// first call on, a terminal smaller than the model (for a moment, until the next call) is
// never said to be small.
bool FitScreenToTerminal();
// What the terminal shows is forgotten: the next time it is brought up to date, every cell
// of the model is sent.
void RedrawScreen();
// How many rows of the screen model the terminal shows (host/terminal/renderer.h's ShownModelRows);
// 25 when the console has not taken a terminal it draws on, or its size cannot be read.
int ShownScreenRows();
// Asks the terminal for the mouse wheel's reports (KeyWheelUp, KeyWheelDown) while keys are
// read, where it has them; off again with false. They are turned off whenever the terminal
// is handed back (a stop, a child program, the end) and on again when keys are read.
void AskForWheelReports(bool on);

// Tests hand the console their keys through host/terminal/key_input.h's SetKeySource.
// Hands the console a sink for what it writes: with one set, the console never takes the
// terminal, and its plain output (what an output that is not a terminal gets) is appended
// to the sink. nullptr gives the output back.
void SetConsoleSink(std::string* sink);

// Full-screen work on the terminal's alternate screen (terminfo's smcup and rmcup, where the
// terminal has them): from the console's next taking of the terminal (or at once, when it
// has it) until the hand-back, which gives the user's screen back as it was. `false` goes
// back to the terminal's own screen. The keys Ctrl-L (the whole screen drawn again) and
// Ctrl-Z (the program stopped, as SIGTSTP stops it) are the console's in every read: no
// caller sees them.
void UseAlternateScreen(bool use);

// Hands the terminal back in its normal state, leaving on it what the program showed (the
// program is about to end).
void ReleaseConsole();

// Shows the screen model on the terminal now (the console does this before it waits for a
// key, before an operation that can take time and when the program ends).
void PresentScreen();
