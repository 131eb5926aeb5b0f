// SPDX-License-Identifier: MIT
#include "host/dos/codepage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The screen glyph of every byte of code page 437, as Unicode code points. Byte 0 shows as
// a blank.
constexpr char32_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct GlyphTable {
  char bytes[256][4];
  std::uint8_t lengths[256];
};

std::size_t EncodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

const GlyphTable& Glyphs() {
  static const GlyphTable table = [] {
    GlyphTable t{};
    for (int i = 0; i < 256; ++i) {
      t.lengths[i] = static_cast<std::uint8_t>(EncodeUtf8(kGlyphs[i], t.bytes[i]));
    }
    return t;
  }();
  return table;
}

int utf8Override = -1;  // -1: ask the locale

bool NamesUtf8(const char* value) {
  if (value == nullptr) return false;
  for (const char* p = value; *p != '\0'; ++p) {
    if ((p[0] == 'U' || p[0] == 'u') && (p[1] == 'T' || p[1] == 't') && (p[2] == 'F' || p[2] == 'f')) {
      const char* q = p + 3;
      if (*q == '-' || *q == '_') ++q;
      if (q[0] == '8') return true;
    }
  }
  return false;
}

// The codeset the C library gives the locale of LC_ALL, LC_CTYPE or LANG; for a locale it
// does not have, the codeset its name says ("de_DE.ISO-8859-1@euro"); else the C set's.
std::string LocaleCodeset() {
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr)); locale != nullptr) {
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    std::string name = codeset != nullptr ? codeset : "";
    ::freelocale(locale);
    if (!name.empty()) return name;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view text = value;
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
    text = text.substr(0, text.find('@'));
    if (!text.empty()) return std::string(text);
    break;
  }
  return "ANSI_X3.4-1968";
}

}  // namespace

bool HostIsUtf8() {
  if (utf8Override >= 0) return utf8Override == 1;
  static const bool utf8 = [] {
    // The first of these that is set and not empty decides, as setlocale would.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      // A name that does not say its codeset may still name a UTF-8 locale ("en_US" made so).
      if (value != nullptr && *value != '\0') return NamesUtf8(value) || NamesUtf8(LocaleCodeset().c_str());
    }
    return false;
  }();
  return utf8;
}

namespace {
std::string& CharsetOverride() {
  static std::string name;
  return name;
}
}  // namespace

void SetHostUtf8(bool utf8) {
  CharsetOverride().clear();
  utf8Override = utf8 ? 1 : 0;
}

std::string_view GlyphUtf8(std::uint8_t c) {
  const GlyphTable& t = Glyphs();
  return {t.bytes[c], t.lengths[c]};
}

std::string_view ShownCharacter(std::uint8_t c, bool utf8) {
  if (utf8) return GlyphUtf8(c);
  return NonUtf8Set().Glyph(c);
}

std::uint8_t FileNameUpper(std::uint8_t c) {
  if (c < 128) return static_cast<std::uint8_t>(AsciiUpper(static_cast<char>(c)));
  if (c > 164) return c;
  // Bytes 128 to 164: their upper case in DOS's file-name table.
  static constexpr std::uint8_t kUpper[37] = {
      128, 154, 'E', 'A', 142, 'A', 143, 128,  // 128 to 135: Ç ü é â ä à å ç
      'E', 'E', 'E', 'I', 'I', 'I', 142, 143,  // 136 to 143: ê ë è ï î ì Ä Å
      144, 146, 146, 'O', 153, 'O', 'U', 'U',  // 144 to 151: É æ Æ ô ö ò û ù
      'Y', 153, 154, 155, 156, 157, 158, 159,  // 152 to 159: ÿ Ö Ü ¢ £ ¥ ₧ ƒ
      'A', 'I', 'O', 'U', 165,                 // 160 to 164: á í ó ú ñ
  };
  return kUpper[c - 128];
}

std::uint8_t Cp437FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<std::uint8_t>(cp);
  // Only the upper half maps back: a glyph of a control byte typed or named on the host
  // must never turn into that control byte.
  for (int i = 128; i < 256; ++i) {
    if (kGlyphs[i] == cp) return static_cast<std::uint8_t>(i);
  }
  return '?';
}

// Host file names follow the locale as typed text does: UTF-8 in a UTF-8 locale and in the
// C/POSIX one (whose typed bytes are taken as UTF-8), the set's own bytes in a set of one
// byte a character. A character that such a set lacks keeps its byte, so that the name
// still names one file; a set of several bytes a character passes names unchanged.
std::string ToHostText(std::string_view cp437) {
  const HostCharset& set = HostSet();
  const bool utf8 = HostIsUtf8() || set.kind() != HostCharset::Kind::Other;
  if (!utf8 && !set.SingleByte()) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);  // the host's own bytes below 128 stay as they are
    } else if (utf8) {
      out.append(GlyphUtf8(byte));
    } else {
      char mapped = c;
      for (int b = 0x80; b < 0x100; ++b) {
        if (set.FromByte(static_cast<std::uint8_t>(b)) == kGlyphs[byte]) {
          mapped = static_cast<char>(b);
          break;
        }
      }
      out.push_back(mapped);
    }
  }
  return out;
}

std::string FromHostText(std::string_view host) {
  const HostCharset& set = HostSet();
  const bool utf8 = HostIsUtf8() || set.kind() != HostCharset::Kind::Other;
  if (!utf8 && !set.SingleByte()) return std::string(host);
  std::string out;
  out.reserve(host.size());
  if (!utf8) {
    for (char c : host) {
      auto byte = static_cast<std::uint8_t>(c);
      const char32_t cp = byte < 0x80 ? byte : set.FromByte(byte);
      const std::uint8_t mapped = cp != 0 ? Cp437FromCodePoint(cp) : '?';
      // What the code page lacks keeps its byte, as ToHostText keeps it.
      out.push_back(mapped == '?' && cp != U'?' ? c : static_cast<char>(mapped));
    }
    return out;
  }
  Utf8Decoder decoder;
  char32_t cps[2];
  for (char c : host) {
    int n = decoder.Feed(static_cast<std::uint8_t>(c), cps);
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(Cp437FromCodePoint(cps[i])));
  }
  if (decoder.Pending()) out.push_back('?');
  return out;
}

int Utf8Decoder::Feed(std::uint8_t byte, char32_t (&out)[2]) {
  int count = 0;
  if (needed_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      value_ = (value_ << 6) | (byte & 0x3F);
      if (--needed_ > 0) return 0;
      // Overlong forms and surrogates are broken too.
      bool valid = value_ >= minimum_ && value_ <= 0x10FFFF && (value_ < 0xD800 || value_ > 0xDFFF);
      out[0] = valid ? value_ : U'?';
      return 1;
    }
    needed_ = 0;
    out[count++] = U'?';
  }
  if (byte < 0x80) {
    out[count++] = byte;
  } else if ((byte & 0xE0) == 0xC0) {
    value_ = byte & 0x1Fu;
    needed_ = 1;
    minimum_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    value_ = byte & 0x0Fu;
    needed_ = 2;
    minimum_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    value_ = byte & 0x07u;
    needed_ = 3;
    minimum_ = 0x10000;
  } else {
    out[count++] = U'?';
  }
  return count;
}

// ---------------------------------------------------------------------------------------
// The locale's character set

namespace {

// Look-alikes for glyphs a set lacks, by code page 437 byte: the letter without its accent,
// the sign nearest in ASCII; '~' where there is none.
constexpr std::string_view LowLookAlikes = " ~~~~***o~o~~~~*><|!~~_|^v><~~^v";  // 0 to 31
constexpr std::string_view HighLookAlikes =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao~--~~!<>"  // 128 to 175
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 176 to 223 (frames: see the glyphs)
    "aBGpSsutFTOd8fen=+><||/=o..Vn2# ";                 // 224 to 255
static_assert(LowLookAlikes.size() == 32);
static_assert(HighLookAlikes.size() == 128);

// A byte that may stand for a glyph on a terminal outside UTF-8: printable, no control.
bool ShowableByte(unsigned char byte) { return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0; }

iconv_t OpenIconv(const char* to, const char* from) { return ::iconv_open(to, from); }
bool Opened(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }  // NOLINT: iconv's failure value

// `text` converted whole by `cd`; false when it cannot be.
bool Convert(iconv_t cd, std::string_view text, std::string& out) {
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[8];
  const std::size_t length = std::min(text.size(), sizeof in);
  std::memcpy(in, text.data(), length);
  char buffer[16];
  char* inPointer = in;
  std::size_t inLeft = length;
  char* outPointer = buffer;
  std::size_t outLeft = sizeof buffer;
  if (::iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
    return false;
  }
  // The shift back to the initial state, for a set with shift states.
  if (::iconv(cd, nullptr, nullptr, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) return false;
  out.assign(buffer, static_cast<std::size_t>(outPointer - buffer));
  return true;
}

char32_t FromUtf32Le(const char* bytes) {
  const auto b = [bytes](int i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

}  // namespace

std::string_view HostCharset::Glyph(std::uint8_t c) const {
  if (kind_ == Kind::Utf8) return GlyphUtf8(c);
  return {glyphs_[c], glyphLengths_[c]};
}

HostCharset::HostCharset(std::string_view codeset) {
  const std::size_t length = std::min(codeset.size(), sizeof name_ - 1);
  std::memcpy(name_, codeset.data(), length);
  if (NamesUtf8(name_)) {
    kind_ = Kind::Utf8;  // its glyphs are GlyphUtf8's own, not copied
    return;
  }
  iconv_t out = OpenIconv(name_, "UTF-8");
  iconv_t in = OpenIconv("UTF-32LE", name_);
  if (!Opened(out) || !Opened(in)) {
    if (Opened(out)) ::iconv_close(out);
    if (Opened(in)) ::iconv_close(in);
    out = OpenIconv("ANSI_X3.4-1968", "UTF-8");
    in = OpenIconv("UTF-32LE", "ANSI_X3.4-1968");
  }
  std::string translitName = std::string(name_[0] != '\0' && Opened(out) ? name_ : "ANSI_X3.4-1968") + "//TRANSLIT";
  iconv_t lookAlike = OpenIconv(translitName.c_str(), "UTF-8");

  // The bytes of the upper half as characters: none of them one alone is the C set.
  bool anyUpper = false;
  std::string text;
  for (int byte = 0; byte < 256; ++byte) {
    const char one = static_cast<char>(byte);
    if (Opened(in) && Convert(in, std::string_view(&one, 1), text) && text.size() == 4) {
      fromByte_[byte] = FromUtf32Le(text.data());
      if (byte >= 0x80) anyUpper = true;
    } else if (byte >= 0x80 && Opened(in)) {
      // A byte that only begins a character: a set of several bytes a character.
      ::iconv(in, nullptr, nullptr, nullptr, nullptr);
      char* inPointer = const_cast<char*>(&one);
      std::size_t inLeft = 1;
      char buffer[8];
      char* outPointer = buffer;
      std::size_t outLeft = sizeof buffer;
      if (::iconv(in, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) && errno == EINVAL) {
        singleByte_ = false;
        anyUpper = true;
      }
    }
  }
  kind_ = anyUpper ? Kind::Other : Kind::Ascii;

  for (int c = 0; c < 256; ++c) {
    char& glyph = glyphs_[c][0];
    glyphLengths_[c] = 1;
    if (c == 0 || (c >= 32 && c < 127)) {
      glyph = c == 0 ? ' ' : static_cast<char>(c);
      continue;
    }
    const std::string_view utf8 = GlyphUtf8(static_cast<std::uint8_t>(c));
    if (Opened(out) && Convert(out, utf8, text) && text.size() == 1 && ShowableByte(static_cast<unsigned char>(text[0]))) {
      glyph = text[0];
      continue;
    }
    const char own = c < 32 ? LowLookAlikes[static_cast<std::size_t>(c)] : c == 127 ? '^' : HighLookAlikes[static_cast<std::size_t>(c - 128)];
    if (own != '~') {
      glyph = own;
      continue;
    }
    if (Opened(lookAlike) && Convert(lookAlike, utf8, text) && text.size() == 1 && text[0] != '?' &&
        ShowableByte(static_cast<unsigned char>(text[0]))) {
      glyph = text[0];
      continue;
    }
    glyph = '?';
  }
  if (Opened(out)) ::iconv_close(out);
  if (Opened(lookAlike)) ::iconv_close(lookAlike);
  if (Opened(in) && !singleByte_) {
    reader_ = in;
  } else if (Opened(in)) {
    ::iconv_close(in);
  }
}

HostCharset::~HostCharset() {
  if (reader_ != nullptr) ::iconv_close(static_cast<iconv_t>(reader_));
}

int HostCharset::DecodeMultibyte(std::string_view in, char32_t& cp) const {
  if (reader_ == nullptr) return -1;
  const auto cd = static_cast<iconv_t>(reader_);
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char bytes[8];
  const std::size_t length = std::min(in.size(), sizeof bytes);
  std::memcpy(bytes, in.data(), length);
  char* inPointer = bytes;
  std::size_t inLeft = length;
  char buffer[8];
  char* outPointer = buffer;
  std::size_t outLeft = sizeof buffer;
  const std::size_t result = ::iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
  if (result == static_cast<std::size_t>(-1) && errno == EINVAL) return 0;
  if (inLeft != 0 || outPointer - buffer < 4) return -1;
  cp = FromUtf32Le(buffer);
  return 1;
}

const HostCharset& CharsetNamed(std::string_view codeset) {
  // Never destroyed: the terminal is drawn on its way out too, after static destruction.
  static HostCharset* sets[32] = {};
  for (HostCharset* set : sets) {
    if (set != nullptr && set->Name() == codeset.substr(0, 39)) return *set;
  }
  for (HostCharset*& set : sets) {
    if (set == nullptr) {
      set = new HostCharset(codeset);
      return *set;
    }
  }
  // Far more sets than a program meets: the last place takes the one asked for (the one it
  // held stays, for whoever holds it).
  sets[31] = new HostCharset(codeset);
  return *sets[31];
}

const HostCharset& HostSet() {
  if (!CharsetOverride().empty()) return CharsetNamed(CharsetOverride());
  if (HostIsUtf8()) return CharsetNamed("UTF-8");
  static const std::string codeset = LocaleCodeset();
  if (NamesUtf8(codeset.c_str())) return CharsetNamed("ANSI_X3.4-1968");
  return CharsetNamed(codeset);
}

void SetHostCharset(std::string_view codeset) {
  CharsetOverride() = std::string(codeset);
  utf8Override = codeset.empty() ? -1 : NamesUtf8(CharsetOverride().c_str()) ? 1 : 0;
}

const HostCharset& NonUtf8Set() {
  const HostCharset& set = HostSet();
  return set.kind() == HostCharset::Kind::Utf8 ? CharsetNamed("ANSI_X3.4-1968") : set;
}

int HostTextDecoder::Feed(std::uint8_t byte, char32_t (&out)[2]) {
  if (set_->kind() != HostCharset::Kind::Other) return utf8_.Feed(byte, out);
  if (held_ == 0 && byte < 0x80) {
    out[0] = byte;
    return 1;
  }
  if (set_->SingleByte()) {
    const char32_t cp = set_->FromByte(byte);
    out[0] = cp != 0 ? cp : U'?';
    return 1;
  }
  bytes_[held_++] = static_cast<char>(byte);
  char32_t cp = 0;
  const int result = set_->DecodeMultibyte(std::string_view(bytes_, held_), cp);
  if (result == 0 && held_ < sizeof bytes_) return 0;
  const bool after = held_ > 1;
  held_ = 0;
  if (result == 1) {
    out[0] = cp;
    return 1;
  }
  out[0] = U'?';
  if (after && byte < 0x80) {
    // The byte that broke a character is one of its own.
    out[1] = byte;
    return 2;
  }
  return 1;
}

std::string FromLocaleText(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  HostTextDecoder decoder(HostSet());
  char32_t cps[2];
  for (char c : host) {
    const int n = decoder.Feed(static_cast<std::uint8_t>(c), cps);
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(Cp437FromCodePoint(cps[i])));
  }
  if (decoder.Pending()) out.push_back('?');
  return out;
}
