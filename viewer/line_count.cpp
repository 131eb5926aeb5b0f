// SPDX-License-Identifier: MIT
#include "viewer/line_count.h"

#include <algorithm>

#include "viewer/view_file.h"

namespace {

std::int64_t NoteCheckpoint(std::int64_t start, std::int64_t number) {
  LineCount& count = Counted();
  if (count.checkpointCount == MaxCheckpoints) {
    // Every other one goes, and they are kept twice as far apart from here on.
    for (int i = 0; i < MaxCheckpoints / 2; ++i) count.checkpoints[i] = count.checkpoints[2 * i];
    count.checkpointCount = MaxCheckpoints / 2;
    count.spacing *= 2;
  }
  count.checkpoints[count.checkpointCount++] = Checkpoint{start, number};
  return (start / count.spacing + 1) * count.spacing;
}

void RestartIfStale() {
  LineCount& count = Counted();
  if (count.generation != Viewed().generation || count.scan.position > TextEnd()) StartCount();
}

// The checkpoint (or the line last looked up) nearest before the line wanted.
template <typename Before>
Checkpoint NearestBefore(Before before) {
  const LineCount& count = Counted();
  const Checkpoint* first = count.checkpoints;
  const Checkpoint* last = count.checkpoints + count.checkpointCount;
  const Checkpoint* after = std::partition_point(first, last, before);
  Checkpoint nearest = after == first ? Checkpoint{} : *(after - 1);
  if (before(count.recent) && count.recent.start > nearest.start) nearest = count.recent;
  return nearest;
}

// Scans on from `from` up to `until`, stopping at line `stopAt` (0: never), and keeps where
// it ended as the line last looked up unless that start may still move past an LF.
LineScan ScanOn(Checkpoint from, std::int64_t until, std::int64_t stopAt) {
  LineScan scan = ScanFrom(from.start, from.number);
  scan.stopAt = stopAt;
  ScanText(scan, until);
  // A start just past a CR is sure only once the byte after it is known not to be an LF.
  if (!scan.afterCr) Counted().recent = Checkpoint{scan.lastStart, scan.starts};
  return scan;
}

}  // namespace

LineCount& Counted() {
  static LineCount count;
  return count;
}

void StartCount() {
  LineCount& count = Counted();
  count.scan = LineScan{};
  count.scan.onStart = NoteCheckpoint;
  count.scan.notifyFrom = FirstCheckpointSpacing;
  count.generation = Viewed().generation;
  count.checkpoints[0] = Checkpoint{};
  count.checkpointCount = 1;
  count.spacing = FirstCheckpointSpacing;
  count.recent = Checkpoint{};
}

bool CountDone() {
  RestartIfStale();
  return Counted().scan.position >= TextEnd();
}

void CountSome() {
  RestartIfStale();
  LineScan& scan = Counted().scan;
  const ScanChunk chunk = ReadScanChunk(scan.position, ScanChunkBytes);
  if (Counted().generation != Viewed().generation) return;  // the file shrank under the read
  scan.Feed(std::string_view(chunk.bytes, chunk.length));
}

std::int64_t CountedLines() {
  RestartIfStale();
  return Counted().scan.Lines(TextEnd());
}

int CountPercent() {
  const std::int64_t end = TextEnd();
  if (end <= 0 || CountDone()) return 100;
  return static_cast<int>(Counted().scan.position * 100 / end);
}

std::int64_t LineNumberOf(std::int64_t start) {
  RestartIfStale();
  LineCount& count = Counted();
  if (start > count.scan.lastStart) return 0;
  if (start == count.scan.lastStart) return count.scan.starts;
  return ScanOn(NearestBefore([start](const Checkpoint& c) { return c.start <= start; }), start, 0).starts;
}

std::int64_t StartOfLine(std::int64_t number) {
  RestartIfStale();
  LineCount& count = Counted();
  if (number < 1 || number > CountedLines()) return -1;
  // A start just found after a CR may still move past an LF that follows it.
  if (number == count.scan.starts) return count.scan.afterCr && !CountDone() ? -1 : count.scan.lastStart;
  return ScanOn(NearestBefore([number](const Checkpoint& c) { return c.number <= number; }), TextEnd(), number).lastStart;
}
