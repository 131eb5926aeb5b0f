// SPDX-License-Identifier: MIT
// A pattern as typed at "/", "?" or "&": a regular expression in the extended syntax (PCRE2,
// compiled once and run by its JIT), or a literal text when it holds none of the special
// characters \ ^ $ . | ? * + ( ) [ ] { } or when Ctrl-R asked for one; the literal goes
// through the search's own fast scan. Case: under the smart rule (the default) a pattern
// without a capital letter takes no notice of case and one with a capital does; blind
// takes none ever; exact always does.
//
// A Pattern is a plain value (it may be copied); its compiled form is kept aside, a few
// at a time, and made again when a pattern not among them is matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/dos/text.h"

// The capital of a code page 437 letter (a to z and the accented letters that have a
// capital in it); any other byte is itself. A case-blind literal compares bytes so folded.
std::uint8_t FoldCase(std::uint8_t c);
// A text with each byte folded so.
Text126 FoldText(std::string_view text);

enum class CaseRule : std::uint8_t { Smart, Blind, Exact };

struct Pattern {
  Text126 text;          // as typed
  bool regex = false;    // a regular expression, not a literal text
  bool blind = false;    // case makes no difference
  bool literalAsked = false;  // Ctrl-R: taken literally whatever it holds
  Text126 literal;       // a literal's bytes, case folded when blind
};

// The pattern for `text` under `rule`; `literal` (Ctrl-R) takes every character as itself.
Pattern MakePattern(std::string_view text, CaseRule rule, bool literal = false);
// Empty when the pattern can be matched, else what is wrong with it ("missing closing
// parenthesis at 3").
Text80 PatternError(const Pattern& pattern);

// A match: where it starts in the bytes and how many it spans.
struct Match {
  std::size_t at = 0;
  std::size_t length = 0;
};
// The first match in `bytes` that starts in [from, before), or the last one with `last`;
// false when there is none. `bytes` is whole lines (a line end or the text's end ends the
// last), or a line and bytes after it for a literal; a regex's ^ and $ match at each line's
// start and end. `lineGoesOn`: the last line is cut (a line longer than a chunk), so the
// bytes' end is no line end.
bool FindMatch(const Pattern& pattern, std::string_view bytes, std::size_t from, std::size_t before, bool last, Match& match,
               bool lineGoesOn = false);

// How far a match of a literal reaches past the place it starts at (its length): the scans
// read that much beyond their places. 0 for a regular expression, whose scans read whole
// lines instead.
std::size_t PatternReach(const Pattern& pattern);
