// SPDX-License-Identifier: MIT
// Looks and colour codes: how a cell's PC attribute shows on the terminal, the codes that
// set it, and the code that places the cursor.
#pragma once

#include <cstdint>

#include "host/terminal/output_buffer.h"
#include "host/terminal/terminfo.h"

// How a cell's attribute shows on the terminal (its look): on a colour terminal the PC
// attribute itself (0 to 255, every cell in its own PC colours, black included); without
// colours one of the plain, bold, blinking and reverse forms (DefaultLook + their flags).
// DefaultLook alone is the terminal's own colours, which no cell of a colour terminal has.
constexpr std::uint16_t DefaultLook = 256;
std::uint16_t LookOf(std::uint8_t attribute, const TerminalCaps& caps);

// The forms of a look without colours, added to DefaultLook.
constexpr std::uint16_t MonoBold = 1;
constexpr std::uint16_t MonoBlink = 2;
constexpr std::uint16_t MonoReverse = 4;
constexpr bool IsColourLook(int look) { return look >= 0 && look < 256; }
// An erase gives cells the current background where the terminal has bce, else its own
// colours.
constexpr bool CanErase(std::uint16_t look, const TerminalCaps& caps) {
  return look == DefaultLook || (caps.backColourErase && IsColourLook(look));
}
// The colour code from the look `from` (-1: unknown) to `to`: only the colour that changes
// where nothing else has to be undone, else a reset and the whole look.
void AppendLookChange(int from, std::uint16_t to, const TerminalCaps& caps, TerminalOutput& out);
// The full colour code for an attribute.
void AppendAttribute(std::uint8_t attribute, const TerminalCaps& caps, TerminalOutput& out);
// Cursor to (column, row).
void AppendCursorMove(int column, int row, TerminalOutput& out);
