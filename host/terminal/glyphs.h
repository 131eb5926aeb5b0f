// SPDX-License-Identifier: MIT
// Glyphs: how a code page 437 byte goes out to the terminal: its UTF-8 glyph, a line-drawing
// character of the terminal's alternate set, or its glyph in the locale's own set (a
// look-alike or '?' where the set has none; never a control byte).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/terminal/terminfo.h"

struct Glyph {
  std::string_view bytes;
  bool alt = false;  // in the alternate character set (between enterAlt and leaveAlt)
};

// The glyph of `c` on a terminal with `caps`.
Glyph GlyphOf(std::uint8_t c, const TerminalCaps& caps);
// How a code page 437 byte shows as plain text: its glyph in UTF-8; else frames and blocks
// as ASCII look-alikes and every other byte as ShownCharacter has it (in the locale's set).
std::string_view PlainCharacter(std::uint8_t c, bool utf8);
