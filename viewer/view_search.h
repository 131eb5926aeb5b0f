// SPDX-License-Identifier: MIT
// Searching the text, a chunk at a time between keys: for a typed text, without regard to
// case in code page 437 (a to z and the accented letters that have a capital in it), or for
// a date header at the start of a line. Forward or backward from where the view stands; a
// text search goes round the end of the text once, a date header search stops there.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/dos/text.h"

// The capital of a code page 437 letter; any other byte is itself.
std::uint8_t FoldCase(std::uint8_t c);
// A text with each byte folded so.
Text126 FoldText(std::string_view text);
// The first match of a folded text in `length` bytes that stand at `offset` of the text,
// among those that start before `before`; -1 when there is none.
std::int64_t FirstMatchIn(std::string_view folded, const char* bytes, std::size_t length, std::int64_t offset,
                          std::int64_t before);

// One chunk of a forward scan for a folded text from `from`: each line that holds a match
// starting in the chunk is handed to `onLine` (once, in order); gives where the next chunk
// begins (the text's end once it is through).
std::int64_t ScanLinesHolding(std::string_view folded, std::int64_t from, void (*onLine)(std::int64_t start));

struct Search {
  bool running = false;
  bool forward = true;
  bool headers = false;   // a date header is looked for, not the pattern
  Text126 pattern;        // case folded
  std::int64_t origin = 0;
  // The places a match may start that are still to be looked at: from `next` up to `limit`
  // going forward, from `limit` up to `next` going backward (`next` excluded).
  std::int64_t next = 0;
  std::int64_t limit = 0;
  bool wrapped = false;   // gone round the end once
  std::int64_t covered = 0;
  std::uint64_t generation = 0;
};

enum class SearchResult { Working, Found, NotFound };

// A forward search finds matches that start at `origin` or after it, then (going round)
// before it; a backward one those that start before `origin`, then at or after it.
void StartSearch(Search& search, std::string_view pattern, bool forward, bool headers, std::int64_t origin);
// Looks through the next chunk. Found: `found` is where the match starts (for a date
// header, its line).
SearchResult SearchSome(Search& search, std::int64_t& found);
// How much of the text the search has looked through, 0 to 100.
int SearchPercent(const Search& search);
