// SPDX-License-Identifier: MIT
#include "host/terminal/key_input.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/dos/codepage.h"
#include "host/dos/decimal.h"
#include "host/terminal/terminal_device.h"

namespace {

// How long the input must stay quiet after an Esc before it counts as the Esc key, and
// inside a sequence before it is dropped as cut: long enough that a key's sequence split
// over a slow link (ssh) is still one key. ESCDELAY says it in milliseconds (0 to 10000),
// as for programs built on curses.
constexpr int DefaultEscapeDelay = 500;
constexpr int MaxEscapeDelay = 10000;
int EscapeQuietMilliseconds() {
  static const int delay = [] {
    const char* value = std::getenv("ESCDELAY");
    std::int64_t milliseconds = DefaultEscapeDelay;
    if (value == nullptr || !ReadWholeDecimal(value, MaxEscapeDelay, milliseconds)) return DefaultEscapeDelay;
    return static_cast<int>(milliseconds);
  }();
  return delay;
}
// How long a paste may stay quiet before it is taken to be over although its end never came
// (a terminal sends a paste in one go).
int PasteQuietMilliseconds() { return std::max(EscapeQuietMilliseconds(), 2000); }

struct KeyInput {
  KeyDecoder decoder{HostSet()};
  bool ended = false;
  // Bytes read and not used yet.
  char input[256] = {};
  int length = 0;
  int pos = 0;
  KeySource* source = nullptr;  // keys handed in instead of the terminal's
  bool partEnds = false;        // the bytes in `input` end a part of the source's input
  bool pasting = false;         // the keys taken so far began a bracketed paste, not yet ended
};

KeyInput& Input() {
  static KeyInput input;
  return input;
}

long long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The poll timeout a wait has left: -1 for no limit, else 0 or more.
int Left(const KeyWait& wait) {
  if (wait.deadline < 0) return -1;
  const long long left = wait.deadline - NowMilliseconds();
  return left <= 0 ? 0 : static_cast<int>(left);
}

enum class Filled { Bytes, Ended, Quiet };

// Waits for bytes from the terminal (a lone Esc's quiet moment counts as bytes: it finishes
// the key).
Filled FillFromTerminal(KeyInput& in, ConsoleDisplay& display, const KeyWait& wait) {
  for (;;) {
    display.Present(true);
    if (wait.within && display.TakeResized()) return Filled::Quiet;
    const bool pending = in.decoder.Pending();
    const int quiet = in.decoder.InPaste() ? PasteQuietMilliseconds() : EscapeQuietMilliseconds();
    struct pollfd ready {STDIN_FILENO, POLLIN, 0};
    int count = ::poll(&ready, 1, pending ? quiet : Left(wait));
    if (count < 0) {
      if (errno == EINTR) continue;  // resized or continued: drawn again above
      return Filled::Ended;
    }
    if (count == 0) {
      if (!pending) return Filled::Quiet;
      in.decoder.Timeout();
      return Filled::Bytes;
    }
    ssize_t n = ::read(STDIN_FILENO, in.input, sizeof in.input);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Filled::Ended;
    in.length = static_cast<int>(n);
    in.pos = 0;
    in.decoder.Pause();  // these bytes came apart from those before
    display.KeyRead();
    return Filled::Bytes;
  }
}

// Reads more of standard input when it is not a terminal; false at its end.
bool FillFromPipe(KeyInput& in) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, in.input, sizeof in.input);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    in.length = static_cast<int>(n);
    in.pos = 0;
    return true;
  }
}

// Whether standard input that is not a terminal has bytes (or its end) within the wait.
bool PipeReady(const KeyWait& wait) {
  for (;;) {
    struct pollfd ready {STDIN_FILENO, POLLIN, 0};
    const int count = ::poll(&ready, 1, Left(wait));
    if (count < 0 && errno == EINTR) continue;
    return count != 0;
  }
}

}  // namespace

void SetKeySource(KeySource* source) {
  KeyInput& in = Input();
  in.source = source;
  in.decoder = KeyDecoder(HostSet());
  in.ended = false;
  in.length = 0;
  in.pos = 0;
  in.partEnds = false;
  in.pasting = false;
}

bool ReadsTerminal() { return Input().source == nullptr && InputIsTerminal(); }

bool ReadsPipe() { return Input().source == nullptr && !InputIsTerminal(); }

void UseTerminalKeys(const KeyTable* table) { Input().decoder.SetTable(table); }

KeyWait KeyWait::Within(int milliseconds) {
  KeyWait wait;
  wait.within = true;
  if (milliseconds >= 0) wait.deadline = NowMilliseconds() + milliseconds;
  return wait;
}

int NextKey(ConsoleDisplay& display, const KeyWait& wait) {
  KeyInput& in = Input();
  for (;;) {
    int key = in.decoder.Next();
    if (key == KeyRedraw) {
      // Ctrl-L: the next frame (before the wait for the next key) sends the whole screen.
      display.Redraw();
      continue;
    }
    if (key == KeySuspend) {
      // Ctrl-Z: the program stops; continued, it takes the terminal again and draws it whole.
      if (in.source == nullptr && InputIsTerminal()) StopAsTheTerminalWould();
      continue;
    }
    if (key == KeyPasteStart) in.pasting = true;
    if (key == KeyPasteEnd) in.pasting = false;
    if (key != KeyNone) return key;
    if (in.ended) return KeyEndOfInput;
    if (in.pos < in.length) {
      in.decoder.Feed(static_cast<std::uint8_t>(in.input[in.pos++]));
      if (in.source != nullptr && in.partEnds && in.pos == in.length) in.decoder.Timeout();
      continue;
    }
    if (in.source != nullptr) {
      const std::size_t got = in.source->Next(in.input, sizeof in.input, in.partEnds);
      if (got == 0) {
        in.decoder.Timeout();
        in.ended = true;
      }
      in.length = static_cast<int>(std::min(got, sizeof in.input));
      in.pos = 0;
      continue;
    }
    bool more = true;
    if (InputIsTerminal()) {
      const Filled filled = FillFromTerminal(in, display, wait);
      if (filled == Filled::Quiet) return KeyNone;
      more = filled == Filled::Bytes;
    } else {
      display.Present(true);
      if (wait.within && !PipeReady(wait)) return KeyNone;
      more = FillFromPipe(in);
    }
    if (!more) {
      in.decoder.Timeout();
      in.ended = true;
    }
  }
}

bool InsidePaste() { return Input().pasting; }

int NextPipedByte() {
  KeyInput& in = Input();
  if (in.ended) return -1;
  if (in.pos == in.length && !FillFromPipe(in)) {
    in.ended = true;
    return -1;
  }
  return static_cast<std::uint8_t>(in.input[in.pos++]);
}

void EndKeyInput() { Input().ended = true; }
