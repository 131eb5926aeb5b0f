// SPDX-License-Identifier: MIT
// The file the viewer shows, read only where it is looked at: through a small cache of
// blocks for what stands on the screen and the lines around it, and in chunks for the
// scans that go through the whole text (the line count, a search). Memory stays the same
// whatever the file's size.
//
// The text is the file up to its end or up to the first end-of-file mark (26), as DOS
// reads a text file. A mark is known only once the part of the file that holds it has been
// read, so the text's end is the one known so far: it moves back when a read meets a mark
// before it or finds the file shorter, and on when the file is found to have grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dos/positioned_file.h"
#include "host/dos/text.h"

constexpr std::int64_t CacheBlockBytes = 64 * 1024;
constexpr int CacheBlocks = 8;
constexpr std::size_t ScanChunkBytes = 1024 * 1024;
constexpr std::size_t ScanSlackBytes = 256;  // room behind a chunk for a match running on

struct CacheBlock {
  std::int64_t offset = -1;  // -1: holds nothing
  std::size_t length = 0;    // bytes read (fewer than a block at the file's end)
  std::uint64_t lastUse = 0;
  char bytes[CacheBlockBytes];
};

struct ViewedFile {
  Text80 name;
  PositionedFile file;
  std::int64_t size = 0;     // the file's size when last asked or read
  std::int64_t markAt = -1;  // the first end-of-file mark found so far, or -1
  // Counts the times the text lost bytes it had (the file shrank): what was worked out from
  // them (the line count, a search) starts again.
  std::uint64_t generation = 0;
  CacheBlock blocks[CacheBlocks];
  std::uint64_t uses = 0;
  char scan[ScanChunkBytes + ScanSlackBytes];  // ReadScanChunk's bytes, reused by each call
};
ViewedFile& Viewed();

// The log the logbook would open by default: LOGDIR's value (its first 40 characters), or
// C:\LOG\ when it has fewer than two characters, followed by MAIN.LOG; under the host
// names LOGDIR is a folder of any length, MAIN.LOG joined to it by a separator.
Text255 DefaultViewName();

// The name of a file the user gives (a word of the command line, or the text after :e):
// under the host name one host path as given, from the working directory (a DOS path stays
// one: HostPathOfArgument); under the DOS name the word as it stands. False when that path
// is too long to be held whole (cut, it would name another file).
bool ViewedNameOf(std::string_view word, Text255& name);

// Opens the file `name` for Viewed(), reading its first and last blocks. `code` is 0 or
// the DOS code of the failure, `hostErr` the host's errno behind it when there was one;
// `notAFile` tells a folder, FIFO, socket or device.
struct OpenResult {
  int code = 0;
  int hostErr = 0;
  bool notAFile = false;
};
OpenResult OpenViewedFile(std::string_view name);

// Tries to open `name` as OpenViewedFile would, and closes it again: Viewed() stays.
OpenResult ProbeViewedFile(std::string_view name);

// Standard input, which is not a terminal, for Viewed(): its text is kept aside as it comes
// (host/dos/piped_text.h) and the keys come from the terminal. `code` and `hostErr` as for a
// file.
OpenResult OpenPipedText();
constexpr std::string_view PipedTextName = "(standard input)";
// True for PipedTextName once OpenPipedText has kept the piped text aside: in the list of
// files (the "-" among the names), OpenViewedFile and ProbeViewedFile then take it, as far
// as it has come.
bool IsPipedText(std::string_view name);

// The host path of the file shown (its name mapped as an open maps it), for a program
// started on it.
std::string ViewedHostPath();

// True when the file's name now stands for another file than the one open (renamed away
// and made again, or replaced): the log rotated.
bool ViewedNameMoved();

// Empties the cache: what is shown next is read from the file again.
void ForgetReadBytes();

// Why an open failed, in the DOS programs' words: "file not found", "path not found", "too
// many open files", "access denied", "not a regular file" or "error N".
Text40 OpenFailureReason(const OpenResult& result);
// The one-line message for a failed open, e.g.
// "ERROR Not able to open C:\LOG\MAIN.LOG (file not found)".
Text255 OpenFailureMessage(std::string_view name, const OpenResult& result);

// Where the text ends, as far as it is known.
std::int64_t TextEnd();

// Copies up to `length` bytes of the text from `offset` into `out` through the cache;
// gives the count, which is short only at the text's end.
std::size_t ReadText(std::int64_t offset, char* out, std::size_t length);

// For the scans through the whole text: up to `length` bytes (at most ScanChunkBytes +
// ScanSlackBytes) from `offset`, read around the
// cache into a buffer of their own that the next call reuses; the scan may change them.
struct ScanChunk {
  char* bytes = nullptr;
  std::size_t length = 0;
};
ScanChunk ReadScanChunk(std::int64_t offset, std::size_t length);

// Asks the file's size again. A file that grew has more text (unless a mark ends it
// before), one that shrank has less and starts a new generation; a change empties the
// cache. True when the text's end moved.
bool RefreshViewedFile();
