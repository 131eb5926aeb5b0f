// SPDX-License-Identifier: MIT
// Code page 437 at the host's edges, fed any bytes, read both as code page 437 text and as
// host text, under a UTF-8 locale and under any other.
//
// Properties: outside UTF-8 both directions copy; under UTF-8, code page 437 text survives
// the way out to the host and back unchanged, what goes out is valid UTF-8, and text taken
// in never gains a byte below 128 that the host text did not hold (so no glyph turns into a
// control character); the byte-at-a-time decoder gives exactly the code points of valid
// UTF-8, and never more code points than bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos/codepage.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Strict UTF-8 decoding: false for any broken, overlong, surrogate or too large form.
bool DecodeStrict(std::string_view text, std::vector<char32_t>& points) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    int extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      value = lead & 0x1Fu;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      value = lead & 0x0Fu;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      value = lead & 0x07u;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;  // cut short
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3Fu);
    }
    if (extra > 0 && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
      return false;
    }
    points.push_back(value);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::size_t CountAscii(std::string_view text, char c) {
  std::size_t count = 0;
  for (char t : text) count += t == c ? 1 : 0;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  SetHostUtf8(false);
  const std::string cOut = ToHostText(bytes);
  const std::string cIn = FromHostText(bytes);

  SetHostUtf8(true);
  FuzzCheck(cOut == ToHostText(bytes), "the C set names files as UTF-8 does, on the way out");
  FuzzCheck(cIn == FromHostText(bytes), "the C set names files as UTF-8 does, on the way in");
  const std::string out = ToHostText(bytes);
  std::vector<char32_t> points;
  FuzzCheck(DecodeStrict(out, points), "what goes out is valid UTF-8");
  FuzzCheck(points.size() == size, "one character out for every byte");
  FuzzCheck(FromHostText(out) == bytes, "code page 437 text comes back unchanged");

  const std::string in = FromHostText(bytes);
  FuzzCheck(in.size() <= size, "never more characters in than bytes");
  for (int c = 0; c < 0x80; ++c) {
    if (c == '?') continue;
    FuzzCheck(CountAscii(in, static_cast<char>(c)) == CountAscii(bytes, static_cast<char>(c)),
              "a byte below 128 comes in only as itself");
  }

  Utf8Decoder decoder;
  std::vector<char32_t> decoded;
  for (std::uint8_t byte : std::basic_string_view<std::uint8_t>(data, size)) {
    char32_t got[2];
    const int n = decoder.Feed(byte, got);
    FuzzCheck(n >= 0 && n <= 2, "a byte finishes at most two code points");
    for (int k = 0; k < n; ++k) {
      FuzzCheck(got[k] <= 0x10FFFF && (got[k] < 0xD800 || got[k] > 0xDFFF), "a code point is a character");
      decoded.push_back(got[k]);
    }
  }
  FuzzCheck(decoded.size() <= size, "never more code points than bytes");
  std::vector<char32_t> strict;
  if (DecodeStrict(bytes, strict)) {
    FuzzCheck(!decoder.Pending(), "valid UTF-8 leaves nothing held");
    FuzzCheck(decoded == strict, "valid UTF-8 decodes to its own code points");
  }
  return 0;
}
