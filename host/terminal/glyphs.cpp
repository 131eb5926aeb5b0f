// SPDX-License-Identifier: MIT
#include "host/terminal/glyphs.h"

#include "host/dos/codepage.h"

namespace {

// Code page 437's shades, frames and blocks (176 to 223) as the VT100 line-drawing
// characters that draw them (double lines as single ones, the blocks as the solid block),
// and as ASCII look-alikes.
constexpr std::uint8_t FirstDrawing = 176;
constexpr std::uint8_t LastDrawing = 223;
constexpr std::string_view DrawingVt100 = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000";
constexpr std::string_view DrawingAscii = "###|++++++|+++++++++-++++++++-+++++++++++++#####";
static_assert(DrawingVt100.size() == LastDrawing - FirstDrawing + 1);
static_assert(DrawingAscii.size() == LastDrawing - FirstDrawing + 1);

bool IsDrawing(std::uint8_t c) { return c >= FirstDrawing && c <= LastDrawing; }

}  // namespace

std::string_view PlainCharacter(std::uint8_t c, bool utf8) {
  if (!utf8 && IsDrawing(c)) return DrawingAscii.substr(c - FirstDrawing, 1);
  return ShownCharacter(c, utf8);
}

Glyph GlyphOf(std::uint8_t c, const TerminalCaps& caps) {
  if (!caps.utf8 && IsDrawing(c) && !caps.enterAlt.Empty()) {
    char vt100 = DrawingVt100[c - FirstDrawing];
    // A terminal without the solid block draws the blocks as its checker board.
    if (vt100 == '0' && caps.altCharacter[static_cast<unsigned char>('0')] == 0) vt100 = 'a';
    const char& shown = caps.altCharacter[static_cast<unsigned char>(vt100)];
    if (shown != 0) return {std::string_view(&shown, 1), true};
  }
  return {PlainCharacter(c, caps.utf8)};
}
