// SPDX-License-Identifier: MIT
// Code page 437 at the host's edges. Inside the programs a character is one byte of code
// page 437; command-line words, environment values and keys come in from the locale's
// character set and are turned into code page 437 (a character the code page lacks becomes
// '?'), and what goes out to the terminal is each byte's screen glyph in that set (a
// look-alike or '?' where the set lacks it). In the C/POSIX locale bytes that form valid
// UTF-8 are taken as UTF-8 (today's terminals send it). Host file names are turned into and
// from UTF-8 in a UTF-8 locale; in any other they pass through unchanged.
#pragma once

#include <cstddef>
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
// its glyph in the set the terminal speaks (NonUtf8Set), one byte that is never a control.
std::string_view ShownCharacter(std::uint8_t c, bool utf8);

// The code page 437 byte for a Unicode code point, or '?' when the code page lacks it.
// Code points below 128 map to themselves.
std::uint8_t Cp437FromCodePoint(char32_t cp);

// The two upper-case rules, one for each meaning.
//
// Letters alone: a to z become A to Z, every other byte is its own upper case. For the
// installer's answers, drive letters, environment names, program and device names, and
// the words of a command.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// DOS file names, through code page 437's file-name table: a to z, and the accented small
// letters to their capitals (129 to 154, 132 to 142, ...) or, where the code page has no
// capital, to the plain letter (130 to 'E', 131 to 'A', ...). Every other byte is its own
// upper case.
std::uint8_t FileNameUpper(std::uint8_t c);

// Host file names (and texts that name them) across the edge: UTF-8 in a UTF-8 locale and
// in the C/POSIX one; in a set of one byte a character its own bytes, a character the set
// or the code page lacks keeping its byte; plain copies in a set of several bytes.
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

// A character set of the host's locale: how each code page 437 glyph is written in it and
// how its bytes are read back. Made once for each name and kept for the program's life.
class HostCharset {
 public:
  enum class Kind { Utf8, Ascii, Other };  // Ascii: the C/POSIX locale's set
  Kind kind() const { return kind_; }
  std::string_view Name() const { return name_; }
  // The bytes of the screen glyph of `c` in this set: the glyph itself where the set has it,
  // else a look-alike or '?'. Outside UTF-8 it is one byte, never a control (0x00 to 0x1F,
  // 0x7F, 0x80 to 0x9F); 0 shows as a blank.
  std::string_view Glyph(std::uint8_t c) const;
  // The code point of a byte of a single-byte set (0 when it has none); the sets of several
  // bytes a character are read through iconv.
  char32_t FromByte(std::uint8_t byte) const { return fromByte_[byte]; }
  bool SingleByte() const { return singleByte_; }
  // Reads the bytes in `in` as one character of the set: 1 when they are one and `cp` is
  // set, 0 when more bytes are needed, -1 when they cannot begin a character.
  int DecodeMultibyte(std::string_view in, char32_t& cp) const;

  explicit HostCharset(std::string_view codeset);  // see CharsetNamed
  ~HostCharset();
  HostCharset(const HostCharset&) = delete;
  HostCharset& operator=(const HostCharset&) = delete;

 private:
  Kind kind_ = Kind::Ascii;
  char name_[40] = {};
  char glyphs_[256][4] = {};
  std::uint8_t glyphLengths_[256] = {};
  char32_t fromByte_[256] = {};
  bool singleByte_ = true;
  void* reader_ = nullptr;  // iconv from the set, for the sets of several bytes a character
};

// The set of that name as iconv names it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968"); one that
// iconv does not know is taken as the C set.
const HostCharset& CharsetNamed(std::string_view codeset);
// The locale's set: UTF-8 when HostIsUtf8, else the codeset of LC_ALL, LC_CTYPE or LANG as
// the C library has it (the C set for C, POSIX and a locale it does not know).
const HostCharset& HostSet();
// Decides the set instead of the locale (tests); an empty name gives the locale's back.
void SetHostCharset(std::string_view codeset);
// The set the terminal speaks outside UTF-8: the locale's, or the C set where the locale is
// UTF-8 (a caller that shows without UTF-8 all the same).
const HostCharset& NonUtf8Set();

// Reads the bytes of a set one at a time, as code points (typed keys, lines of standard
// input, command-line words). Bytes that form no character give '?' each.
class HostTextDecoder {
 public:
  explicit HostTextDecoder(const HostCharset& set) : set_(&set) {}
  // As Utf8Decoder::Feed.
  int Feed(std::uint8_t byte, char32_t (&out)[2]);
  bool Pending() const { return utf8_.Pending() || held_ > 0; }
  void Reset() {
    utf8_.Reset();
    held_ = 0;
  }

 private:
  const HostCharset* set_;
  Utf8Decoder utf8_;
  char bytes_[8] = {};
  std::size_t held_ = 0;
};

// A text of the locale's set (a command-line word, an environment value) in code page 437.
std::string FromLocaleText(std::string_view host);
