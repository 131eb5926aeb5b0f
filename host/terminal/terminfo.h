// SPDX-License-Identifier: MIT
// terminfo: what the terminal of $TERM can do (cursor addressing, colours, attributes, the
// alternate character set) and the sequences its keys send. The one place that reads
// terminfo; everything else asks these capabilities.
#pragma once

#include <string_view>

#include "host/dos/text.h"
#include "host/terminal/keys.h"

// What the renderer may use. The terminals served (xterm, screen and tmux, the Linux
// console, rxvt, vt100 and their kin) all speak the ECMA-48 codes for the cursor and
// attributes; terminfo says which of them a terminal has. `utf8` false: cells go out in the
// locale's own set (NonUtf8Set, host/dos/codepage.h).
struct TerminalCaps {
  enum class Colours { None, Eight, Sixteen };
  bool addressable = true;       // cursor addressing (none: plain text, see plain_rows.h)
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
  // The alternate screen (smcup, rmcup): full-screen work there leaves the user's screen as
  // it was when it is left. Empty where the terminal has none.
  BoundedText<64> enterScreen;
  BoundedText<64> leaveScreen;
  // The terminal's own key sequences.
  KeyTable keys;
  // While keys are read: bracketed paste (turned on and off by pasteOn and pasteOff) and the
  // mouse's reports (mouseOn, mouseOff); empty where the terminal does not offer them. Paste
  // is terminfo's BE and BD where the entry has them (and its PS and PE, if any, are the
  // ESC [ 200 ~ and ESC [ 201 ~ the key decoder knows); else xterm's private mode 2004 for a
  // terminal whose mouse (kmous) speaks xterm's protocol, as every terminal that has such a
  // mouse takes or quietly ignores that mode. The mouse is xterm's reports in SGR form (modes
  // 1000 and 1006) for such a terminal alone.
  BoundedText<24> pasteOn;
  BoundedText<24> pasteOff;
  BoundedText<24> mouseOn;
  BoundedText<24> mouseOff;
};

// True for the terminal types known to speak ECMA-48, so that a clear needs no terminfo.
bool KnownAnsiTerminal(std::string_view term);
// The capabilities of $TERM (loaded on the first call only). A type terminfo does not know
// gets the safe ECMA-48 subset when KnownAnsiTerminal says so, else no cursor addressing.
// Under a host name with NO_COLOR set and not empty, no colours are used.
const TerminalCaps& LoadTerminalCaps();
// The capabilities of a named terminal type from its terminfo entry, keys included; false
// when terminfo has no entry for it.
bool LoadTerminalCapsFor(const char* term, TerminalCaps& caps);
