// SPDX-License-Identifier: MIT
#include "viewer/view_search.h"

#include <algorithm>

#include "logbook/log_format.h"
#include "viewer/view_file.h"
#include "viewer/view_lines.h"

namespace {

// A date header begins its line at `start`, of the day `dayFrom` or later (0: any day).
bool IsHeaderAt(std::int64_t start, std::int32_t dayFrom) {
  if (LineStartAt(start) != start) return false;
  const Text80 line = LineBytes(start);
  return dayFrom == 0 ? IsDateHeader(line) : DayOfHeader(line) >= dayFrom;
}

// The bytes a chunk's matches are looked for in: those of the places [from, before) and,
// for a literal, as many behind them as it is long; for a regular expression the whole
// lines that hold them, so that ^ and $ see each line's start and end.
// A line longer than a chunk is read in part: from a little before the places, and on as
// far as the chunk reaches past them (`lineGoesOn` when it stops within the line).
struct Places {
  ScanChunk chunk;
  std::int64_t start = 0;  // where chunk.bytes stand in the text
  std::size_t from = 0;    // the places, in the chunk
  std::size_t before = 0;
  bool lineGoesOn = false;
};

Places ReadPlaces(const Pattern& pattern, std::int64_t from, std::int64_t before) {
  Places places;
  std::int64_t start = from;
  std::int64_t stop = before + static_cast<std::int64_t>(PatternReach(pattern)) - 1;
  if (pattern.regex) {
    constexpr auto lookBack = static_cast<std::int64_t>(ScanSlackBytes / 2);
    start = std::max(LineStartAt(from), from - lookBack);
    const std::int64_t lineEnd = before > from ? NextLineStart(LineStartAt(before - 1)) : before;
    stop = std::min(lineEnd, start + static_cast<std::int64_t>(ScanChunkBytes + ScanSlackBytes));
    places.lineGoesOn = stop < lineEnd;
  }
  places.chunk = ReadScanChunk(start, static_cast<std::size_t>(std::max<std::int64_t>(0, stop - start)));
  places.start = start;
  places.from = static_cast<std::size_t>(from - start);
  places.before = static_cast<std::size_t>(std::max<std::int64_t>(0, before - start));
  return places;
}

// The first (or with `last` the last) match among the places, for a date header only one
// that begins its line; false when none.
bool FindAmong(const Pattern& pattern, bool headers, std::int32_t dayFrom, const Places& places, bool last, Match& match) {
  const std::string_view bytes(places.chunk.bytes, places.chunk.length);
  if (!headers) return FindMatch(pattern, bytes, places.from, places.before, last, match, places.lineGoesOn);
  bool any = false;
  Match found;
  for (std::size_t at = places.from; FindMatch(pattern, bytes, at, places.before, false, found); at = found.at + 1) {
    if (!IsHeaderAt(places.start + static_cast<std::int64_t>(found.at), dayFrom)) continue;
    match = found;
    any = true;
    if (!last) break;
  }
  return any;
}

}  // namespace

std::int64_t ScanLinesHolding(const Pattern& pattern, std::int64_t from, void (*onLine)(std::int64_t start), std::int64_t until) {
  const std::int64_t end = TextEnd();
  if (from >= end) return end;
  const std::int64_t limit = std::min({end, from + static_cast<std::int64_t>(ScanChunkBytes), std::max(until, from + 1)});
  const Places places = ReadPlaces(pattern, from, limit);
  if (places.chunk.length == 0) return TextEnd();
  const std::string_view bytes(places.chunk.bytes, places.chunk.length);
  const std::int64_t before = places.start + static_cast<std::int64_t>(std::min(places.before, bytes.size()));
  std::int64_t next = before;
  Match match;
  for (std::size_t at = places.from; FindMatch(pattern, bytes, at, places.before, false, match, places.lineGoesOn);) {
    const std::int64_t line = LineStartAt(places.start + static_cast<std::int64_t>(match.at));
    onLine(line);
    const std::int64_t after = std::max(places.start + static_cast<std::int64_t>(match.at) + 1, NextLineStart(line));
    next = std::max(next, after);
    at = static_cast<std::size_t>(after - places.start);
  }
  return next;
}

void MatchesInLine(const Pattern& pattern, std::string_view line, void* context, void (*onMatch)(void* context, Match match)) {
  Match match;
  for (std::size_t at = 0; at < line.size() && FindMatch(pattern, line, at, line.size(), false, match);) {
    onMatch(context, match);
    at = match.at + std::max<std::size_t>(1, match.length);
  }
}

void StartSearch(Search& search, const Pattern& pattern, bool forward, bool headers, std::int64_t origin) {
  search = Search{};
  search.running = true;
  search.forward = forward;
  search.headers = headers;
  search.pattern = headers ? MakePattern(DateHeaderStart, CaseRule::Exact, true) : pattern;
  search.origin = std::clamp<std::int64_t>(origin, 0, TextEnd());
  search.next = search.origin;
  search.limit = forward ? TextEnd() : 0;
  search.generation = Viewed().generation;
}

SearchResult SearchSome(Search& search, std::int64_t& found) {
  if (!search.running) return SearchResult::NotFound;
  const auto stop = [&search](SearchResult result) {
    search.running = false;
    return result;
  };
  if (search.generation != Viewed().generation || search.pattern.text.Empty()) return stop(SearchResult::NotFound);
  const std::int64_t end = TextEnd();
  const std::int64_t chunk = static_cast<std::int64_t>(ScanChunkBytes);
  const bool forward = search.forward;
  // The places still to be looked at, [low, high); this chunk takes the end of them nearer
  // `next`.
  const std::int64_t low = forward ? search.next : search.limit;
  const std::int64_t high = std::min(forward ? search.limit : search.next, end);
  if (low >= high) {
    const bool nothingBeyond = forward ? search.origin == 0 : search.origin >= end;
    if (search.headers || search.wrapped || nothingBeyond) return stop(SearchResult::NotFound);
    search.wrapped = true;
    search.next = forward ? 0 : end;
    search.limit = search.origin;
    return SearchResult::Working;
  }
  const std::int64_t from = forward ? low : std::max(low, high - chunk);
  const std::int64_t before = forward ? std::min(high, low + chunk) : high;
  const Places places = ReadPlaces(search.pattern, from, before);
  Match match;
  const bool any = FindAmong(search.pattern, search.headers, search.dayFrom, places, !forward, match);
  search.covered += before - from;
  search.next = forward ? before : from;
  if (any) {
    found = places.start + static_cast<std::int64_t>(match.at);
    search.foundLength = match.length;
    return stop(SearchResult::Found);
  }
  return SearchResult::Working;
}

std::int32_t DayOfHeader(std::string_view line) {
  DosDate date{};
  if (!ReadDateHeader(line, date)) return 0;
  return date.year * 10000 + date.month * 100 + date.day;
}

int SearchPercent(const Search& search) {
  const std::int64_t end = TextEnd();
  if (end <= 0) return 100;
  return static_cast<int>(std::min<std::int64_t>(100, search.covered * 100 / end));
}
