// Code page 437 at the host's edges. Inside the programs a character is one byte of code
// page 437; when the locale's character set is UTF-8, command-line words, environment values,
// keys and host file names come in as UTF-8 and are turned into code page 437 (a character
// the code page lacks becomes '?'), and what goes out to the terminal or into a host file
// name is turned back into UTF-8, each byte as its screen glyph. In any other locale bytes
// pass through unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True when LC_ALL, else LC_CTYPE, else LANG names a UTF-8 character set. Read once.
bool HostIsUtf8();
// Decides the character set instead of the locale (for a caller that knows better, such as
// a test of either case).
void SetHostUtf8(bool utf8);

// The UTF-8 form of the screen glyph of a code page 437 byte (0 to 31 and 127 included:
// 1 is U+263A, 127 is U+2302; 0 shows as a blank).
std::string_view GlyphUtf8(std::uint8_t c);

// How a code page 437 byte shows on the host's terminal: its glyph in a UTF-8 locale; else
// the byte itself, a blank for 0, and '?' for a control byte, which must never reach the
// terminal as itself.
std::string_view ShownCharacter(std::uint8_t c, bool utf8);

// The code page 437 byte for a Unicode code point, or '?' when the code page lacks it.
// Code points below 128 map to themselves.
std::uint8_t Cp437FromCodePoint(char32_t cp);

// Whole texts across the edge, as the locale says (plain copies outside UTF-8).
std::string ToHostText(std::string_view cp437);
std::string FromHostText(std::string_view host);

// Decodes UTF-8 one byte at a time, for typed keys. Broken sequences give '?' each.
class Utf8Decoder {
 public:
  // Feeds one byte; gives how many code points it finished (0, 1 or 2: a broken sequence
  // gives '?' and then whatever the byte itself finishes) and stores them in `out`.
  int Feed(std::uint8_t byte, char32_t (&out)[2]);
  bool Pending() const { return needed_ != 0; }
  void Reset() { needed_ = 0; }

 private:
  char32_t value_ = 0;
  char32_t minimum_ = 0;
  int needed_ = 0;
};
