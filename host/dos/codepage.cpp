#include "host/dos/codepage.h"

#include <array>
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

}  // namespace

bool HostIsUtf8() {
  if (utf8Override >= 0) return utf8Override == 1;
  static const bool utf8 = [] {
    // The first of these that is set and not empty decides, as setlocale would.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && *value != '\0') return NamesUtf8(value);
    }
    return false;
  }();
  return utf8;
}

void SetHostUtf8(bool utf8) { utf8Override = utf8 ? 1 : 0; }

std::string_view GlyphUtf8(std::uint8_t c) {
  const GlyphTable& t = Glyphs();
  return {t.bytes[c], t.lengths[c]};
}

std::string_view ShownCharacter(std::uint8_t c, bool utf8) {
  if (utf8) return GlyphUtf8(c);
  static const auto bytes = [] {
    std::array<char, 256> shown{};
    for (std::size_t i = 0; i < shown.size(); ++i) {
      shown[i] = i == 0 ? ' ' : (i < 32 || i == 127) ? '?' : static_cast<char>(i);
    }
    return shown;
  }();
  return {&bytes[c], 1};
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

std::string ToHostText(std::string_view cp437) {
  if (!HostIsUtf8()) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);  // the host's own bytes below 128 stay as they are
    } else {
      out.append(GlyphUtf8(byte));
    }
  }
  return out;
}

std::string FromHostText(std::string_view host) {
  if (!HostIsUtf8()) return std::string(host);
  std::string out;
  out.reserve(host.size());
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
