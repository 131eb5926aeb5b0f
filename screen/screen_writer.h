// SPDX-License-Identifier: MIT
// The installer's screen writer: coloured text, frames and blanked rectangles stored straight
// into the cells of the one screen model (host/terminal/screen_model.h). Each call names its
// own colours; nothing here moves the console's cursor or changes its colours.
//
// Cells are addressed as on the PC's text screen: (column, row) is cell (row - 1) * 80 +
// (column - 1) (CellIndex, at the model's width), and a text runs on into the next row after
// column 80. A store that falls outside the 2,000 cells is dropped, cell by cell, and the
// rest of the text is still written: column 0 of row 1 lies before the first cell, so a text
// starting there loses only its first character; a text running past column 80 of row 25
// loses what lies beyond.
//
// Columns, rows and colours are small unsigned numbers (8 bits) on the PC; here they are
// ints, and a count that the PC works out in 8 bits (the width of a box or a blanked row)
// is cut to 8 bits the same way, so right < left gives what the PC would have drawn.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/dos/text.h"

// The adapter settings that InitScreen chooses. A terminal has no adapter: the video segment
// is B800h (colour) unless JOTTA_VIDEO=MONO (any case) asks for a monochrome screen (B000h), and there
// is never a retrace to wait for, so retraceWait stays false (every store still passes the
// branch that would wait, which does nothing). The terminal's own colour support is the
// console's business and does not change what is stored here.
struct ScreenWriterState {
  std::uint16_t videoSegment = 0xB800;
  bool retraceWait = false;
};
ScreenWriterState& ScreenWriter();

// (background * 16) | foreground, kept to 8 bits: a background of 8 to 15, or a foreground
// above 15, sets the blink bit.
std::uint8_t MakeAttr(unsigned foreground, unsigned background);
// Each character of the text with the attribute into consecutive cells from (column, row).
void WriteCells(int column, int row, std::uint8_t attribute, std::string_view text);
// The first 80 characters of the text, in the given colours.
void WriteAt(int column, int row, unsigned foreground, unsigned background, std::string_view text);
// As WriteAt from column 40 - (length div 2): an 80-character text starts at column 0.
void WriteCentred(int row, unsigned foreground, unsigned background, std::string_view text);
// `count` copies of the character; empty for 0, a single copy for a count above 80.
Text80 Replicate(std::uint8_t count, char character);
// Blanks from left to right (above 80 taken as 80) on each row from top to bottom.
void ClearArea(int left, int top, int right, int bottom, unsigned foreground, unsigned background);
// A frame with its corners at the four given positions. Styles 0 (blanks), 1 (single line),
// 2 (double line), 3 (double sides, single top and bottom), 4 (single sides, double top and
// bottom); any other style draws all six frame characters as the code of its low 8 bits.
void DrawBox(int left, int top, int right, int bottom, unsigned foreground, unsigned background,
             std::uint16_t boxStyle);
// DrawBox, then the inside blanked in the same colours.
void DrawPanel(int left, int top, int right, int bottom, unsigned foreground, unsigned background,
               std::uint16_t boxStyle);
// Chooses the adapter settings (see ScreenWriterState); runs once before the first write.
void InitScreen();
// The two writers the installer never calls: characters only, keeping each cell's
// attribute; and one attribute into `count` consecutive cells, keeping their characters.
void WriteCharacters(int column, int row, std::string_view text);
void WriteAttribute(int column, int row, std::uint8_t attribute, int count);
