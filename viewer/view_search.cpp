#include "viewer/view_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "viewer/view_file.h"
#include "viewer/view_lines.h"

namespace {

constexpr std::string_view HeaderStart = "===== ";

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

// Which bytes of a text must be folded before it is compared with a pattern: a to z when
// the pattern holds a capital A to Z, the accented small letters when it holds their
// capitals. Any other byte of the text matches only itself.
struct Folding {
  bool ascii = false;
  bool accented = false;
};

Folding FoldingFor(std::string_view pattern) {
  Folding folding;
  for (char c : pattern) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 'A' && byte <= 'Z') folding.ascii = true;
    for (int small = 128; small < 256; ++small) {
      if (small != byte && Fold[static_cast<std::size_t>(small)] == byte) folding.accented = true;
    }
  }
  return folding;
}

void FoldChunk(ScanChunk chunk, Folding folding) {
  auto* const bytes = reinterpret_cast<unsigned char*>(chunk.bytes);
  const std::size_t length = chunk.length;
  if (folding.ascii) {
    // Eight bytes at a time: in each byte below 128 that is a to z, bit 5 is cleared.
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t Highs = 0x8080808080808080ULL;
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + i, 8);
      const std::uint64_t fromA = (word & Low7) + Ones * (0x80 - 'a');        // high bit: at least a
      const std::uint64_t pastZ = (word & Low7) + Ones * (0x80 - 'z' - 1);    // high bit: past z
      const std::uint64_t small = fromA & ~pastZ & ~word & Highs;
      word ^= small >> 2;
      std::memcpy(bytes + i, &word, 8);
    }
    for (; i < length; ++i) {
      if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<unsigned char>(bytes[i] - 32);
    }
  }
  if (folding.accented) {
    for (std::size_t i = 0; i < length; ++i) {
      if (bytes[i] >= 128) bytes[i] = Fold[bytes[i]];
    }
  }
}

bool IsHeaderAt(std::int64_t start) { return LineStartAt(start) == start && IsDateHeader(LineBytes(start)); }

// The matches in `bytes` (which start at `offset`) that start before `before`: the first
// one, or with `last` the last one; -1 when there is none.
std::int64_t MatchIn(const Search& search, ScanChunk chunk, std::int64_t offset, std::int64_t before, bool last) {
  const std::string_view pattern = search.pattern;
  FoldChunk(chunk, FoldingFor(pattern));
  std::int64_t found = -1;
  const char* at = chunk.bytes;
  const char* end = chunk.bytes + chunk.length;
  while (at < end) {
    const void* match = ::memmem(at, static_cast<std::size_t>(end - at), pattern.data(), pattern.size());
    if (match == nullptr) break;
    const char* place = static_cast<const char*>(match);
    const std::int64_t start = offset + (place - chunk.bytes);
    if (start >= before) break;
    if (!search.headers || IsHeaderAt(start)) {
      found = start;
      if (!last) break;
    }
    at = place + 1;
  }
  return found;
}

}  // namespace

std::uint8_t FoldCase(std::uint8_t c) { return Fold[c]; }

void StartSearch(Search& search, std::string_view pattern, bool forward, bool headers, std::int64_t origin) {
  search = Search{};
  search.running = true;
  search.forward = forward;
  search.headers = headers;
  for (char c : headers ? HeaderStart : pattern) search.pattern.Append(static_cast<char>(FoldCase(static_cast<std::uint8_t>(c))));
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
  const std::int64_t match = MatchIn(search, bytes, from, before, !forward);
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
