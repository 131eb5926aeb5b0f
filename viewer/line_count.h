// SPDX-License-Identifier: MIT
// The count of the text's lines, made a chunk at a time between keys from the start of the
// text on, so that no key waits for it. As it goes it keeps checkpoints (a line start and
// its number, about one in every `spacing` bytes; a fixed number of them, spaced wider as
// the text is longer), so that the number of any line the count has passed, and the start
// of any line number it has reached, are found by reading a little from the checkpoint
// before. A file that grows is counted on; one that shrinks is counted again.
#pragma once

#include <cstdint>

#include "viewer/view_lines.h"

struct Checkpoint {
  std::int64_t start = 0;
  std::int64_t number = 1;
};

constexpr int MaxCheckpoints = 16384;
constexpr std::int64_t FirstCheckpointSpacing = 64 * 1024;

struct LineCount {
  LineScan scan;
  std::uint64_t generation = 0;  // the file's generation the count belongs to
  Checkpoint checkpoints[MaxCheckpoints];
  int checkpointCount = 0;
  std::int64_t spacing = FirstCheckpointSpacing;
  Checkpoint recent;  // the last line whose number was looked up: the next look may start there
};
LineCount& Counted();

// Starts the count afresh, from the start of the text.
void StartCount();
// True once the count has reached the text's end.
bool CountDone();
// Counts on through the next chunk of the text.
void CountSome();
// The lines counted so far: all of them once the count is done.
std::int64_t CountedLines();
// How far the count has gone through the text, 0 to 100.
int CountPercent();
// The 1-based number of the line that starts at `start`, or 0 when the count has not got
// that far.
std::int64_t LineNumberOf(std::int64_t start);
// The start of the line numbered `number` (1-based), or -1 when the count has not reached
// it (or, once done, when the text has fewer lines).
std::int64_t StartOfLine(std::int64_t number);
