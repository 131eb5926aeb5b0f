// SPDX-License-Identifier: MIT
#include "viewer/view_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "viewer/byte_masks.h"

namespace {

constexpr std::array<std::uint8_t, 256> FoldTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 'A');
  // The small letters of code page 437 that have a capital in it: ç ü é ä å æ ö ñ.
  constexpr std::uint8_t pairs[][2] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                       {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& pair : pairs) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<std::uint8_t, 256> Fold = FoldTable();

constexpr std::array<std::uint8_t, 256> SameTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
  return table;
}

// The table of a literal that minds case: every byte is itself.
constexpr std::array<std::uint8_t, 256> Same = SameTable();

using ByteTable = std::array<std::uint8_t, 256>;

// How often a byte (case folded) stands in a log's text, roughly: blanks, digits and the
// common letters of English often, the rest seldom. A search looks first for the pattern's
// two least common bytes, so that few places need a closer look.
int Commonness(std::uint8_t c) {
  constexpr std::string_view Letters = "ETAOINSRHLDCUMFPGWYBVKXJQZ";
  if (c == ' ') return 100;
  if (c >= '0' && c <= '9') return 80;
  const std::size_t letter = Letters.find(static_cast<char>(c));
  if (letter != std::string_view::npos) return 70 - static_cast<int>(letter) * 2;
  if (c == '.' || c == ',' || c == ':' || c == '-' || c == '/') return 30;
  return c < 128 ? 10 : 5;
}

// The byte that `fold` takes to `capital` other than itself, or `capital` when there is none.
std::uint8_t SmallOf(const ByteTable& fold, std::uint8_t capital) {
  for (int c = 0; c < 256; ++c) {
    if (c != capital && fold[static_cast<std::size_t>(c)] == capital) return static_cast<std::uint8_t>(c);
  }
  return capital;
}

// What a search looks for first: the places of the pattern's two least common bytes
// (`second` the same as `first` for a pattern of one byte), each in both its cases.
struct Probe {
  std::size_t first = 0;
  std::size_t second = 0;
};

Probe ProbeFor(std::string_view pattern) {
  Probe probe;
  const auto rank = [&pattern](std::size_t i) { return Commonness(static_cast<std::uint8_t>(pattern[i])); };
  for (std::size_t i = 1; i < pattern.size(); ++i) {
    if (rank(i) < rank(probe.first)) probe.first = i;
  }
  // The second: the least common byte other than the first one's, else another place of it.
  probe.second = probe.first;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i == probe.first) continue;
    const bool other = pattern[i] != pattern[probe.first];
    const bool secondOther = pattern[probe.second] != pattern[probe.first];
    if (probe.second == probe.first || (other && !secondOther) || (other == secondOther && rank(i) < rank(probe.second))) {
      probe.second = i;
    }
  }
  return probe;
}

bool MatchesAt(const ByteTable& fold, const char* text, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (fold[static_cast<std::uint8_t>(text[i])] != static_cast<std::uint8_t>(pattern[i])) return false;
  }
  return true;
}

// The matches of a literal (folded by `fold`) in `bytes` that start in [from, before): the
// first one, or with `last` the last one; -1 when there is none. A block of 64 places at a
// time: the places where both probed bytes stand right are looked at closer.
std::int64_t LiteralIn(const ByteTable& fold, std::string_view pattern, const char* bytes, std::size_t length, std::size_t from, std::size_t before,
                       bool last) {
  if (length < pattern.size() || pattern.empty()) return -1;
  const Probe probe = ProbeFor(pattern);
  const auto firstCapital = static_cast<std::uint8_t>(pattern[probe.first]);
  const auto secondCapital = static_cast<std::uint8_t>(pattern[probe.second]);
  const std::uint8_t firstSmall = SmallOf(fold, firstCapital);
  const std::uint8_t secondSmall = SmallOf(fold, secondCapital);
  // Places a match may start at: [0, places).
  const std::size_t places = std::min(length - pattern.size() + 1, before);
  std::int64_t found = -1;
  const auto look = [&](std::size_t place) {
    if (!MatchesAt(fold, bytes + place, pattern)) return false;
    found = static_cast<std::int64_t>(place);
    return !last;
  };
  std::size_t place = from;
  // A block's loads reach `second` bytes past its places: they stay inside the chunk.
  const std::size_t reach = std::max(probe.first, probe.second);
  while (place + MaskBlockBytes <= places && place + reach + MaskBlockBytes <= length) {
    std::uint64_t hits = PairMask(bytes + place + probe.first, firstCapital, firstSmall,
                                  bytes + place + probe.second, secondCapital, secondSmall);
    while (hits != 0) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(hits));
      hits &= hits - 1;
      if (look(place + bit)) return found;
    }
    place += MaskBlockBytes;
  }
  for (; place < places; ++place) {
    if (look(place)) return found;
  }
  return found;
}

// A compiled regular expression, kept for the pattern it was made from.
struct Compiled {
  Text126 text;
  bool blind = false;
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  Text80 error;
  std::uint64_t lastUse = 0;
};

constexpr int CompiledKept = 4;  // the search's, the filter's and a few before them

struct CompiledSet {
  Compiled kept[CompiledKept];
  std::uint64_t uses = 0;
};

CompiledSet& Kept() {
  static CompiledSet set;
  return set;
}

Compiled& CompiledFor(const Pattern& pattern) {
  CompiledSet& set = Kept();
  Compiled* victim = &set.kept[0];
  for (Compiled& compiled : set.kept) {
    if (compiled.lastUse > 0 && compiled.text == pattern.text && compiled.blind == pattern.blind) {
      compiled.lastUse = ++set.uses;
      return compiled;
    }
    if (compiled.lastUse < victim->lastUse) victim = &compiled;
  }
  pcre2_match_data_free(victim->data);
  pcre2_code_free(victim->code);
  *victim = Compiled{};
  victim->text = pattern.text;
  victim->blind = pattern.blind;
  victim->lastUse = ++set.uses;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
  int code = 0;
  PCRE2_SIZE offset = 0;
  const std::string_view text = pattern.text.View();
  victim->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               PCRE2_MULTILINE | (pattern.blind ? PCRE2_CASELESS : 0u), &code, &offset, context);
  pcre2_compile_context_free(context);
  if (victim->code == nullptr) {
    PCRE2_UCHAR words[120];
    pcre2_get_error_message(code, words, sizeof words);
    victim->error.Assign(reinterpret_cast<const char*>(words));
    return *victim;
  }
  (void)pcre2_jit_compile(victim->code, PCRE2_JIT_COMPLETE);  // without the JIT it still matches
  victim->data = pcre2_match_data_create_from_pattern(victim->code, nullptr);
  return *victim;
}

bool IsSpecial(char c) { return std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos; }

bool HasCapital(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (Fold[byte] == byte && SmallOf(Fold, byte) != byte) return true;
  }
  return false;
}

// The next match from `at` in the subject; false when none.
bool RegexFrom(Compiled& compiled, std::string_view bytes, std::size_t at, bool lineGoesOn, Match& match) {
  const int result = pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(bytes.data()), bytes.size(), at,
                                 lineGoesOn ? PCRE2_NOTEOL : 0u, compiled.data, nullptr);
  if (result < 0) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(compiled.data);
  match.at = ovector[0];
  match.length = ovector[1] > ovector[0] ? ovector[1] - ovector[0] : 0;
  return true;
}

}  // namespace

std::uint8_t FoldCase(std::uint8_t c) { return Fold[c]; }

Text126 FoldText(std::string_view text) {
  Text126 folded;
  for (char c : text) folded.Append(static_cast<char>(FoldCase(static_cast<std::uint8_t>(c))));
  return folded;
}

Pattern MakePattern(std::string_view text, CaseRule rule, bool literal) {
  Pattern pattern;
  pattern.text.Assign(text);
  pattern.blind = rule == CaseRule::Blind || (rule == CaseRule::Smart && !HasCapital(text));
  pattern.literalAsked = literal;
  pattern.regex = !literal && std::any_of(text.begin(), text.end(), IsSpecial);
  pattern.literal = pattern.blind ? FoldText(text) : Text126(text);
  return pattern;
}

Text80 PatternError(const Pattern& pattern) {
  if (!pattern.regex) return {};
  return CompiledFor(pattern).error;
}

bool FindMatch(const Pattern& pattern, std::string_view bytes, std::size_t from, std::size_t before, bool last, Match& match,
               bool lineGoesOn) {
  before = std::min(before, bytes.size());
  if (from >= before) return false;
  if (!pattern.regex) {
    const std::int64_t at = LiteralIn(pattern.blind ? Fold : Same, pattern.literal, bytes.data(), bytes.size(), from, before, last);
    if (at < 0) return false;
    match = Match{static_cast<std::size_t>(at), pattern.literal.Length()};
    return true;
  }
  Compiled& compiled = CompiledFor(pattern);
  if (compiled.code == nullptr) return false;
  Match found;
  bool any = false;
  std::size_t at = from;
  while (at < before && RegexFrom(compiled, bytes, at, lineGoesOn, found) && found.at < before) {
    match = found;
    any = true;
    if (!last) break;
    at = found.at + std::max<std::size_t>(1, found.length);
  }
  return any;
}

std::size_t PatternReach(const Pattern& pattern) {
  return pattern.regex ? 0 : pattern.literal.Length();
}
