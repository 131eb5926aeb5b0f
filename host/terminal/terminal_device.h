// SPDX-License-Identifier: MIT
// The terminal device: whether standard input is a terminal (standard output's answer is
// host/dos/write_all.h's StandardOutputIsTerminal), the terminal's size, raw mode for reading
// keys, and the signals (fatal ones, job control, resizes) around it.
#pragma once

#include <string_view>

bool InputIsTerminal();
// The terminal's size; false when it cannot be read.
bool TerminalSize(int& columns, int& rows);

// Raw mode for reading keys: no echo, no line editing, no signals from keys. Leaving it puts
// back the mode that was there before.
void EnterRawMode();
void LeaveRawMode();
bool InRawMode();
// Between two key reads, while the program works: raw mode stays (what is typed meanwhile is
// neither echoed nor taken by the terminal's line editing, so a Ctrl-D or a key waits for
// the next read whole), but the terminal's signal keys work again: Ctrl-C ends the program
// and Ctrl-Z stops it while it works, as in the normal mode. EnterRawMode takes them back.
void AllowSignalsBetweenKeys();
// Bytes for the terminal while it is in raw mode: `enter` goes out each time raw mode is
// entered (and taken again after a stop), `leave` each time it is left, by LeaveRawMode and
// by the signal handlers' hand-back alike (bracketed paste, mouse reports). Set while in
// raw mode, the old `leave` and the new `enter` go out at once. At most 64 bytes each.
void SetRawModeBytes(std::string_view enter, std::string_view leave);
// Throws away what was typed and not read yet, so that it is not left for the shell.
void DiscardTypedAhead();
// True when keys are waiting to be read (typed while the terminal was in its normal mode,
// so the terminal itself echoed them where its cursor was).
bool KeysWaiting();

// Signals. Every signal that ends the program by default first hands the terminal back
// (its saved mode, and these bytes, which the console keeps current after every frame);
// then SIGINT ends it as EndByInterrupt does, every other one by the signal itself; what was typed and not read is thrown away then, when the program read
// keys or showed its screen on the terminal. SIGTSTP, SIGTTIN and SIGTTOU hand it back the same way and stop the
// program; once it is continued, TakeRedraw puts raw mode back and says to draw it all.
void SetSignalHandBack(std::string_view bytes);
// The end after an interrupt (Ctrl-C, Ctrl-Break; the terminal given back already): exit
// code 255 under the DOS names, as DOS's Ctrl-Break; under the host names by SIGINT itself.
// Safe in a signal handler.
[[noreturn]] void EndByInterrupt();
// The end of a program whose standard output lost its reader (a pipe closed early, as by
// head): by SIGPIPE and without a word, as cat ends. The terminal is given back already.
[[noreturn]] void EndForAClosedPipe();
// Installs the handlers once. A signal that was ignored when the program started stays
// ignored.
void InstallTerminalSignals();
// Once after the terminal was resized or the program was continued, what happened (None
// otherwise): the terminal must be drawn again whole. After a stop it first takes the
// terminal again (raw mode back if it was on); a program continued in the background stops
// again until it is in the foreground, as any job that wants its terminal does.
enum class Retake { None, Resized, Continued };
Retake TakeRedraw();
// Ctrl-Z read in raw mode: stops the program's job by SIGTSTP, as the terminal would have
// in its normal mode. Returns once the program is continued (at once where the signal is
// ignored).
void StopAsTheTerminalWould();
