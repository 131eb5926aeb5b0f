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
  // A block at a time while nothing in it needs a step of its own: no piece break in it or
  // at its end, no start to be told of, and the byte after it at hand (a CR at its end
  // followed by an LF is no line end of its own).
  while (i + MaskBlockBytes < n) {
    const std::int64_t at = position + static_cast<std::int64_t>(i);
    const std::int64_t blockEnd = at + static_cast<std::int64_t>(MaskBlockBytes);
    if (blockEnd >= PieceBreak(lastStart)) break;
    if (onStart != nullptr && notifyFrom <= blockEnd) break;
    const char* block = data + i;
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    TwoMasks(block, '\n', '\r', lf, cr);
    const std::uint64_t nextLf = block[MaskBlockBytes] == '\n' ? std::uint64_t{1} << 63 : 0;
    const std::uint64_t ends = lf | (cr & ~((lf >> 1) | nextLf));
    if (ends != 0) {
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
    const std::int64_t pieceBreak = PieceBreak(lastStart);
    const std::size_t limit = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), pieceBreak - position));
    const std::size_t end = FindLineEnd(data, i, limit);
    if (end == limit) {
      if (position + static_cast<std::int64_t>(limit) == pieceBreak) {
        newStart(pieceBreak);
        i = limit;
        continue;
      }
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
      newStart(position + static_cast<std::int64_t>(end) + 1);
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

// The next line start from the bytes of the line at `start` that `bytes` holds (`got` of
// them, the line's part of them `inLine`), or -1 when no line end is among them.
std::int64_t EndIn(std::int64_t start, const char* bytes, std::size_t got, std::size_t inLine) {
  const std::size_t at = FindLineEnd(bytes, 0, inLine);
  if (at == inLine) return -1;
  if (bytes[at] == '\r' && at + 1 < got && bytes[at + 1] == '\n') return start + static_cast<std::int64_t>(at) + 2;
  return start + static_cast<std::int64_t>(at) + 1;
}

}  // namespace

std::int64_t NextLineStart(std::int64_t start) {
  return OnSteadyEnd([start](std::int64_t end) -> std::int64_t {
    if (start >= end) return end;
    const std::int64_t pieceBreak = PieceBreak(start);
    const std::int64_t limit = std::min(end, pieceBreak);
    // A short look first, as most lines are short; then the whole of what the line may hold,
    // and one byte more: the LF of a CR LF that ends it.
    char bytes[2 * PieceBytes + 1];
    for (std::int64_t look : {std::int64_t{ShortLook}, limit - start}) {
      const std::int64_t length = std::min(look, limit - start);
      const std::size_t got = ReadText(start, bytes, static_cast<std::size_t>(length + 1));
      const std::int64_t next = EndIn(start, bytes, got, std::min(got, static_cast<std::size_t>(length)));
      if (next >= 0) return next;
      if (length == limit - start) break;
    }
    return pieceBreak < end ? pieceBreak : end;
  });
}

std::int64_t LineStartAt(std::int64_t offset) {
  return OnSteadyEnd([offset](std::int64_t end) -> std::int64_t {
    const std::int64_t q = std::min(offset, end - 1);
    if (q <= 0) return 0;
    // A short look back first, as most lines are short; then as far as 3 * PieceBytes.
    char bytes[3 * PieceBytes + 1];
    std::int64_t from = 0;
    std::int64_t own = q;
    std::int64_t natural = -1;
    for (std::int64_t look : {std::int64_t{ShortLook}, 3 * PieceBytes}) {
      from = std::max<std::int64_t>(0, q - look);
      const std::size_t got = ReadText(from, bytes, static_cast<std::size_t>(q - from + 1));
      if (got < static_cast<std::size_t>(q - from + 1)) return 0;  // the end moved: done again
      const auto at = [&](std::int64_t position) { return bytes[position - from]; };
      // The LF of a CR LF belongs with its CR.
      own = at(q) == '\n' && q > from && at(q - 1) == '\r' ? q - 1 : q;
      for (std::int64_t k = own - 1; k >= from && natural < 0; --k) {
        if (IsLineEnd(at(k))) natural = k + 1;
      }
      if (natural >= 0 || from == 0) break;
    }
    if (natural < 0) {
      // No line end within 3 * PieceBytes: the line began further back, and every
      // multiple of PieceBytes near here is one of its piece starts.
      if (from > 0) return own / PieceBytes * PieceBytes;
      natural = 0;
    }
    const std::int64_t firstBreak = PieceBreak(natural);
    if (own < firstBreak) return natural;
    return firstBreak + (own - firstBreak) / PieceBytes * PieceBytes;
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
  const std::size_t room = static_cast<std::size_t>(std::min<std::int64_t>(PieceBreak(start) - start, MaxLineBytes));
  const std::size_t got = ReadText(start, line.bytes, room);
  line.length = FindLineEnd(line.bytes, 0, got);
}

Text80 LineBytes(std::int64_t start) {
  char bytes[80];
  const std::size_t got = ReadText(start, bytes, sizeof bytes);
  const std::size_t length = FindLineEnd(bytes, 0, got);
  return Text80(std::string_view(bytes, length));
}
