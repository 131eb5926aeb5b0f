// SPDX-License-Identifier: MIT
// The console's key input: where keys come from (the terminal in raw mode, standard input
// that is no terminal, or a test's KeySource), the bytes read and not used yet, the key
// decoder over them, and the timing that makes keys of bytes: how long a lone Esc waits
// (ESCDELAY) and how long a paste may stay quiet. Before every wait for the terminal's bytes
// the console's display is brought up to the model; a resize or a continue after a stop
// ends a wait that has a deadline.
#pragma once

#include <cstddef>

#include "host/terminal/console_display.h"
#include "host/terminal/keys.h"

// Where keys come from instead of the terminal or standard input: bytes as a terminal would
// send them, in parts. The end of a part counts as a quiet moment (so a lone Esc is Esc).
class KeySource {
 public:
  // Stores up to `capacity` bytes of the input in `out` and gives how many; 0 when the input
  // has ended. `partEnds` tells whether the bytes given end a part.
  virtual std::size_t Next(char* out, std::size_t capacity, bool& partEnds) = 0;

 protected:
  ~KeySource() = default;
};
// Hands the console a key source (nullptr: the terminal or standard input again). The
// console's input starts afresh: nothing read before is left over.
void SetKeySource(KeySource* source);

// Keys come from the terminal in raw mode (no key source, and standard input a terminal).
bool ReadsTerminal();
// Keys come from standard input that is not a terminal (no key source).
bool ReadsPipe();

// The terminal's own key sequences (from terminfo), known to the decoder from now on.
void UseTerminalKeys(const KeyTable* table);

// How long a read of keys may wait: for ever, or until a deadline; a wait that is `within`
// also ends when the terminal was resized or the program continued.
struct KeyWait {
  bool within = false;
  long long deadline = -1;  // CLOCK_MONOTONIC milliseconds; -1: none
  // A wait of `milliseconds` from now (below 0: no limit) that ends at a resize too.
  static KeyWait Within(int milliseconds);
};

// The next key (host/terminal/keys.h); KeyEndOfInput once the input has ended; KeyNone when
// a `within` wait ends first. Ctrl-L makes `display` send the whole screen at its next frame;
// Ctrl-Z stops the program (keys from the terminal). `display` is brought up to the model
// before every wait.
int NextKey(ConsoleDisplay& display, const KeyWait& wait = {});

// The keys taken so far began a bracketed paste that has not ended yet.
bool InsidePaste();

// Standard input that is not a terminal, a byte at a time for the console's piped lines:
// the next byte, or -1 at the end of the input (EndKeyInput ends it early, as a Ctrl-Z does
// in DOS).
int NextPipedByte();
void EndKeyInput();
