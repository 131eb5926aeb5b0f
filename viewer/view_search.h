// SPDX-License-Identifier: MIT
// Searching the text, a chunk at a time between keys: for a pattern (view_pattern: a
// regular expression or a literal text, with its case rule), or for a date header at the
// start of a line. Forward or backward from where the view stands; a pattern search goes
// round the end of the text once, a date header search stops there. The filter's scan for
// the lines that hold a pattern reads its chunks the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/dos/text.h"
#include "viewer/view_pattern.h"

// One chunk of a forward scan for `pattern` from `from` (and no further than `until`): each
// line that holds a match starting in the chunk is handed to `onLine` (once, in order);
// gives where the next chunk begins (the text's end once it is through).
std::int64_t ScanLinesHolding(const Pattern& pattern, std::int64_t from, void (*onLine)(std::int64_t start),
                              std::int64_t until = INT64_MAX);

// The matches of `pattern` in the bytes of one line, in order, each handed to `onMatch`
// with its offset in the line and its length.
void MatchesInLine(const Pattern& pattern, std::string_view line, void* context, void (*onMatch)(void* context, Match match));

struct Search {
  bool running = false;
  bool forward = true;
  bool headers = false;   // a date header is looked for, not the pattern
  std::int32_t dayFrom = 0;  // headers: only one of this day (yyyymmdd) or a later one
  Pattern pattern;
  std::int64_t origin = 0;
  // The places a match may start that are still to be looked at: from `next` up to `limit`
  // going forward, from `limit` up to `next` going backward (`next` excluded).
  std::int64_t next = 0;
  std::int64_t limit = 0;
  bool wrapped = false;   // gone round the end once
  std::int64_t covered = 0;
  std::uint64_t generation = 0;
  std::size_t foundLength = 0;  // the length of the match found
};

enum class SearchResult { Working, Found, NotFound };

// A forward search finds matches that start at `origin` or after it, then (going round)
// before it; a backward one those that start before `origin`, then at or after it.
void StartSearch(Search& search, const Pattern& pattern, bool forward, bool headers, std::int64_t origin);
// Looks through the next chunk. Found: `found` is where the match starts (for a date
// header, its line) and `foundLength` its length.
SearchResult SearchSome(Search& search, std::int64_t& found);
// The day a date header line gives, as yyyymmdd; 0 when the line is no header.
std::int32_t DayOfHeader(std::string_view line);
// How much of the text the search has looked through, 0 to 100.
int SearchPercent(const Search& search);
