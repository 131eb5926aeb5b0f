// SPDX-License-Identifier: MIT
#include "viewer/view_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "logbook/log_format.h"
#include "viewer/byte_masks.h"
#include "viewer/view_file.h"
#include "viewer/view_lines.h"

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

// The byte that folds to `capital` other than itself, or `capital` when there is none.
std::uint8_t SmallOf(std::uint8_t capital) {
  for (int c = 0; c < 256; ++c) {
    if (c != capital && Fold[static_cast<std::size_t>(c)] == capital) return static_cast<std::uint8_t>(c);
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

bool MatchesAt(const char* text, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (Fold[static_cast<std::uint8_t>(text[i])] != static_cast<std::uint8_t>(pattern[i])) return false;
  }
  return true;
}

bool IsHeaderAt(std::int64_t start) { return LineStartAt(start) == start && IsDateHeader(LineBytes(start)); }

// The matches in `chunk` (which starts at `offset`) that start before `before`: the first
// one, or with `last` the last one; -1 when there is none. A block of 64 places at a time:
// the places where both probed bytes stand right are looked at closer.
std::int64_t MatchIn(std::string_view pattern, bool headers, const char* bytes, std::size_t length, std::int64_t offset, std::int64_t before,
                     bool last) {
  if (length < pattern.size()) return -1;
  const Probe probe = ProbeFor(pattern);
  const auto firstCapital = static_cast<std::uint8_t>(pattern[probe.first]);
  const auto secondCapital = static_cast<std::uint8_t>(pattern[probe.second]);
  const std::uint8_t firstSmall = SmallOf(firstCapital);
  const std::uint8_t secondSmall = SmallOf(secondCapital);
  // Places a match may start at: [0, places).
  const std::size_t places = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(length - pattern.size() + 1), before - offset));
  std::int64_t found = -1;
  const auto look = [&](std::size_t place) {
    if (!MatchesAt(bytes + place, pattern)) return false;
    const std::int64_t start = offset + static_cast<std::int64_t>(place);
    if (headers && !IsHeaderAt(start)) return false;
    found = start;
    return !last;
  };
  std::size_t place = 0;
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

}  // namespace

std::uint8_t FoldCase(std::uint8_t c) { return Fold[c]; }

Text126 FoldText(std::string_view text) {
  Text126 folded;
  for (char c : text) folded.Append(static_cast<char>(FoldCase(static_cast<std::uint8_t>(c))));
  return folded;
}

std::int64_t FirstMatchIn(std::string_view folded, const char* bytes, std::size_t length, std::int64_t offset,
                          std::int64_t before) {
  return MatchIn(folded, false, bytes, length, offset, before, false);
}

std::int64_t ScanLinesHolding(std::string_view folded, std::int64_t from, void (*onLine)(std::int64_t start)) {
  const auto length = static_cast<std::int64_t>(folded.size());
  const ScanChunk chunk = ReadScanChunk(from, ScanChunkBytes + static_cast<std::size_t>(length) - 1);
  const std::int64_t before = from + std::min<std::int64_t>(static_cast<std::int64_t>(ScanChunkBytes), static_cast<std::int64_t>(chunk.length));
  std::int64_t at = from;
  std::int64_t next = before;
  while (at < before) {
    const std::int64_t offsetInChunk = at - from;
    const std::int64_t match = FirstMatchIn(folded, chunk.bytes + offsetInChunk, chunk.length - static_cast<std::size_t>(offsetInChunk), at, before);
    if (match < 0) break;
    const std::int64_t line = LineStartAt(match);
    onLine(line);
    at = std::max(match + 1, NextLineStart(line));
    next = std::max(next, at);
  }
  return chunk.length == 0 ? TextEnd() : next;
}

void StartSearch(Search& search, std::string_view pattern, bool forward, bool headers, std::int64_t origin) {
  search = Search{};
  search.running = true;
  search.forward = forward;
  search.headers = headers;
  search.pattern = FoldText(headers ? DateHeaderStart : pattern);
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
  if (search.generation != Viewed().generation || search.pattern.Empty()) return stop(SearchResult::NotFound);
  const auto length = static_cast<std::int64_t>(search.pattern.Length());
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
  const ScanChunk bytes = ReadScanChunk(from, static_cast<std::size_t>(before - from + length - 1));
  const std::int64_t match = MatchIn(search.pattern, search.headers, bytes.bytes, bytes.length, from, before, !forward);
  search.covered += before - from;
  search.next = forward ? before : from;
  if (match >= 0) {
    found = match;
    return stop(SearchResult::Found);
  }
  return SearchResult::Working;
}

int SearchPercent(const Search& search) {
  const std::int64_t end = TextEnd();
  if (end <= 0) return 100;
  return static_cast<int>(std::min<std::int64_t>(100, search.covered * 100 / end));
}
