// The terminal device: whether the standard handles are terminals, the terminal's size, raw
// mode for reading keys, and the signals (fatal ones, job control, resizes) around it.
#pragma once

#include <string_view>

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
// foreground, as any job that wants its terminal does. `handedBack` (when given) is set to
// whether a stop had handed the terminal back (its hand-back bytes written) since.
bool TakeRedraw(bool* handedBack = nullptr);
