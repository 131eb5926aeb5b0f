// SPDX-License-Identifier: MIT
#include "viewer/view_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "viewer/byte_masks.h"
#include "viewer/view_file.h"

namespace {

// How far a step looks first, before it looks as far as a line may reach.
constexpr std::int64_t ShortLook = 160;

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The first LF or CR in bytes [from, limit), or `limit`. Eight bytes at a time: most bytes
// of a text are above 13, and a word with none at or below 13 holds no line end.
std::size_t FindLineEnd(const char* data, std::size_t from, std::size_t limit) {
  constexpr std::uint64_t Ones = 0x0101010101010101ULL;
  constexpr std::uint64_t Highs = 0x8080808080808080ULL;
  std::size_t i = from;
  while (i + 8 <= limit) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + i, 8);
    // Nonzero when a byte is below 14 (bytes of 128 and more never count).
    if (((word - Ones * 14) & ~word & Highs) != 0) {
      for (std::size_t k = i; k < i + 8; ++k) {
        if (IsLineEnd(data[k])) return k;
      }
    }
    i += 8;
  }
  while (i < limit && !IsLineEnd(data[i])) ++i;
  return i;
}

// The text's end may move back while a step reads (a mark found, a file that shrank): a
// step is done again until it ran on one end.
template <typename Step>
std::int64_t OnSteadyEnd(Step step) {
  for (;;) {
    const std::int64_t end = TextEnd();
    const std::int64_t result = step(end);
    if (TextEnd() == end) return result;
  }
}

}  // namespace

std::size_t LineScan::FeedBlocks(const char* data, std::size_t i, std::size_t n) {
  // A block at a time while nothing in it needs a step of its own: no start in it to be
  // told of, and the byte after it at hand (a CR at its end followed by an LF is no line
  // end of its own).
  while (i + MaskBlockBytes < n) {
    const std::int64_t at = position + static_cast<std::int64_t>(i);
    const std::int64_t blockEnd = at + static_cast<std::int64_t>(MaskBlockBytes);
    const char* block = data + i;
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    TwoMasks(block, '\n', '\r', lf, cr);
    const std::uint64_t nextLf = block[MaskBlockBytes] == '\n' ? std::uint64_t{1} << 63 : 0;
    const std::uint64_t ends = lf | (cr & ~((lf >> 1) | nextLf));
    if (ends != 0) {
      if (onStart != nullptr && notifyFrom <= blockEnd) break;
      starts += BitCount(lf) + (ends == lf ? 0 : BitCount(ends & ~lf));
      lastStart = at + (63 - std::countl_zero(ends)) + 1;
    }
    i += MaskBlockBytes;
  }
  return i;
}

std::size_t LineScan::Feed(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  const auto newStart = [this](std::int64_t start) {
    ++starts;
    lastStart = start;
    if (onStart != nullptr && start >= notifyFrom) notifyFrom = onStart(start, starts);
  };
  if (n > 0 && afterCr) {
    afterCr = false;
    if (data[0] == '\n') {
      lastStart = position + 1;  // the line after the CR starts past its LF instead
      i = 1;
    }
  }
  while (i < n) {
    if (stopAt != 0 && starts >= stopAt) break;
    if (stopAt == 0) i = FeedBlocks(data, i, n);
    if (i >= n) break;
    const std::size_t end = FindLineEnd(data, i, n);
    if (end == n) {
      i = n;
      break;
    }
    if (data[end] == '\n') {
      newStart(position + static_cast<std::int64_t>(end) + 1);
      i = end + 1;
    } else if (end + 1 < n) {
      const std::size_t next = data[end + 1] == '\n' ? end + 2 : end + 1;
      newStart(position + static_cast<std::int64_t>(next));
      i = next;
    } else {
      // A CR that ends the bytes fed: the line after it starts past an LF that may come
      // first in the next bytes, so this start is counted but not told of.
      ++starts;
      lastStart = position + static_cast<std::int64_t>(end) + 1;
      afterCr = true;
      i = n;
    }
  }
  position += static_cast<std::int64_t>(i);
  return i;
}

LineScan ScanFrom(std::int64_t start, std::int64_t number) {
  LineScan scan;
  scan.position = start;
  scan.lastStart = start;
  scan.starts = number;
  return scan;
}

void ScanText(LineScan& scan, std::int64_t until) {
  static char buffer[16 * 1024];
  for (;;) {
    const std::int64_t end = std::min(until, TextEnd());
    if (scan.position >= end) return;
    if (scan.stopAt != 0 && scan.starts >= scan.stopAt && !scan.afterCr) return;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer, end - scan.position));
    const std::size_t got = ReadText(scan.position, buffer, want);
    if (got == 0) return;
    scan.Feed(std::string_view(buffer, got));
  }
}

namespace {

// The longest lines met last: the bytes [start, reach) are known to be in the line at
// `start` and none of them a line end; `next` is the start of the line after it once
// found (-1 before). They hold for the text's end and generation they were found on.
struct KnownLine {
  std::int64_t start = -1;
  std::int64_t reach = -1;
  std::int64_t next = -1;
  std::int64_t end = -1;
  std::uint64_t generation = 0;
};
constexpr int KnownLineCount = 4;
// A line is kept in mind once a step has had to read this much of it.
constexpr std::int64_t LongLineBytes = 64 * 1024;
KnownLine knownLines[KnownLineCount];
int nextKnown = 0;

// How far a step reads at a time once the short look found no line end.
constexpr std::size_t StepBytes = 64 * 1024;
char stepBytes[StepBytes + 1];

bool Holds(const KnownLine& line, std::int64_t end) {
  return line.start >= 0 && line.end == end && line.generation == Viewed().generation;
}

// The line in mind that starts at `start` on this end, or null.
KnownLine* KnownAt(std::int64_t start, std::int64_t end) {
  for (KnownLine& line : knownLines) {
    if (Holds(line, end) && line.start == start) return &line;
  }
  return nullptr;
}

// The start of the line in mind that holds the byte at `q` on this end, or -1; with
// `withEnd` false only where `q` is known to be no line end.
std::int64_t KnownStartOf(std::int64_t q, std::int64_t end, bool withEnd = true) {
  for (const KnownLine& line : knownLines) {
    if (!Holds(line, end) || q < line.start) continue;
    if (q < line.reach || (withEnd && line.next >= 0 && q < line.next)) return line.start;
  }
  return -1;
}

// Keeps in mind what a step found of the line at `start`, when it was long.
void NoteLongLine(std::int64_t start, std::int64_t reach, std::int64_t next, std::int64_t end) {
  if (std::max(reach, next) - start < LongLineBytes) return;
  KnownLine* line = KnownAt(start, end);
  if (line == nullptr) {
    line = &knownLines[nextKnown];
    nextKnown = (nextKnown + 1) % KnownLineCount;
    *line = KnownLine{start, start, -1, end, Viewed().generation};
  }
  line->reach = std::max(line->reach, reach);
  if (next >= 0) line->next = next;
}

}  // namespace

std::int64_t NextLineStart(std::int64_t start) {
  return OnSteadyEnd([start](std::int64_t end) -> std::int64_t {
    if (start >= end) return end;
    std::int64_t at = start;
    if (const KnownLine* known = KnownAt(start, end)) {
      if (known->next >= 0) return known->next;
      at = known->reach;
    }
    // A short look first, as most lines are short; then a chunk at a time, each read with
    // one byte more: the LF of a CR LF that ends the line.
    std::size_t look = ShortLook;
    while (at < end) {
      const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(look), end - at));
      const std::size_t got = ReadText(at, stepBytes, length + 1);
      if (got < length) return end;  // the end moved: done again
      const std::size_t k = FindLineEnd(stepBytes, 0, length);
      if (k < length) {
        const bool crLf = stepBytes[k] == '\r' && k + 1 < got && stepBytes[k + 1] == '\n';
        const std::int64_t next = at + static_cast<std::int64_t>(k) + (crLf ? 2 : 1);
        NoteLongLine(start, at + static_cast<std::int64_t>(k), next, end);
        return next;
      }
      at += static_cast<std::int64_t>(length);
      look = StepBytes;
    }
    NoteLongLine(start, end, end, end);
    return end;
  });
}

std::int64_t LineStartAt(std::int64_t offset) {
  return OnSteadyEnd([offset](std::int64_t end) -> std::int64_t {
    const std::int64_t q = std::min(offset, end - 1);
    if (q <= 0) return 0;
    const std::int64_t known = KnownStartOf(q, end);
    if (known >= 0) return known;
    // The LF of a CR LF belongs with its CR.
    char pair[2];
    if (ReadText(q - 1, pair, 2) < 2) return 0;  // the end moved: done again
    const std::int64_t own = pair[1] == '\n' && pair[0] == '\r' ? q - 1 : q;
    // A short look back first, as most lines are short; then a chunk at a time.
    std::int64_t to = own;  // the bytes before `to` are yet to be looked at
    std::size_t look = ShortLook;
    while (to > 0) {
      const std::int64_t already = KnownStartOf(to - 1, end, false);
      if (already >= 0) {
        NoteLongLine(already, own, -1, end);
        return already;
      }
      const std::int64_t from = std::max<std::int64_t>(0, to - static_cast<std::int64_t>(look));
      const std::size_t length = static_cast<std::size_t>(to - from);
      if (ReadText(from, stepBytes, length) < length) return 0;  // the end moved: done again
      for (std::size_t k = length; k-- > 0;) {
        if (IsLineEnd(stepBytes[k])) {
          const std::int64_t start = from + static_cast<std::int64_t>(k) + 1;
          NoteLongLine(start, own, -1, end);
          return start;
        }
      }
      to = from;
      look = StepBytes;
    }
    NoteLongLine(0, own, -1, end);
    return 0;
  });
}

std::int64_t PreviousLineStart(std::int64_t start) { return start <= 0 ? 0 : LineStartAt(start - 1); }

std::int64_t LastPageTop(int rows) {
  return OnSteadyEnd([rows](std::int64_t end) -> std::int64_t {
    if (end <= 0) return 0;
    std::int64_t top = LineStartAt(end - 1);
    for (int row = 1; row < rows && top > 0; ++row) top = PreviousLineStart(top);
    return top;
  });
}

void ShowLine(std::string_view raw, ShownLine& shown, std::size_t columns) {
  shown.text.Clear();
  columns = std::min(columns, MaxShownColumns);
  for (std::size_t i = 0; i < raw.size() && shown.text.Length() < columns; ++i) {
    const auto mark = [&] { shown.from[shown.text.Length() - 1] = static_cast<std::uint16_t>(i); };
    if (raw[i] == '\t') {
      do {
        shown.text.Append(' ');
        mark();
      } while (shown.text.Length() % 8 != 0 && shown.text.Length() < columns);
    } else {
      shown.text.Append(raw[i]);
      mark();
    }
  }
}

Text80 ScreenLine(std::string_view raw) {
  static ShownLine shown;
  ShowLine(raw, shown, Text80::capacity);
  return Text80(shown.text.View());
}

std::size_t ShownWidth(std::string_view raw) {
  std::size_t width = 0;
  for (char c : raw) width = c == '\t' ? (width / 8 + 1) * 8 : width + 1;
  return width;
}

void ReadLine(std::int64_t start, LineText& line) {
  // A short look first, as most lines are short; the rest of what is shown only when the
  // line goes on.
  std::size_t got = ReadText(start, line.bytes, ShortLook);
  line.length = FindLineEnd(line.bytes, 0, got);
  if (line.length < ShortLook) return;
  got += ReadText(start + static_cast<std::int64_t>(got), line.bytes + got, MaxLineBytes - got);
  line.length = FindLineEnd(line.bytes, ShortLook, got);
}

Text80 LineBytes(std::int64_t start) {
  char bytes[80];
  const std::size_t got = ReadText(start, bytes, sizeof bytes);
  const std::size_t length = FindLineEnd(bytes, 0, got);
  return Text80(std::string_view(bytes, length));
}
