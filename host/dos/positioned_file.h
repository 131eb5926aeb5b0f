// SPDX-License-Identifier: MIT
// A file read at any place rather than line by line, so that a file of any size is shown
// without reading all of it. It is never waited on and never written; its size is asked
// again whenever it is wanted, as the file may grow or shrink while it is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/dos/io_result.h"

struct PositionedFile {
  int fd = -1;       // a closed file has descriptor -1
  bool nul = false;  // the NUL device: an empty file
};
// Opens an existing file for reading, with OpenForReading's codes (FileNotFound,
// PathNotFound, TooManyOpenFiles, AccessDenied; PathNotFound too for a name longer than
// LongestReadName). A name that maps onto anything but a
// regular file or NUL (a folder, a FIFO, a socket, a device, PRN) is refused at once with
// AccessDenied, and then `notAFile`, when given, is set.
void OpenPositioned(PositionedFile& file, std::string_view dosName, bool* notAFile = nullptr);
// Under the host names a host path read by position may hold as many characters as a name
// the programs keep (Text255); any other name, a file name's FileNameLength (files.h).
inline constexpr std::size_t HostPathNameLength = 255;
std::size_t LongestReadName(std::string_view name);
// The open file's size now; -1, with DiskReadError pending, when it cannot be read.
std::int64_t PositionedSize(const PositionedFile& file);
// Reads up to `length` bytes from `offset` into `out`. Gives the count read: fewer at the
// end of the file, 0 at or beyond it; -1, with DiskReadError pending, when the read fails.
long ReadPositioned(const PositionedFile& file, std::int64_t offset, char* out, std::size_t length);
void ClosePositioned(PositionedFile& file);
// True when `dosName` now names another file than the open one (it was renamed away and a
// new one made in its place, or replaced), as `tail -F` asks; false while nothing stands
// under the name, or it is still the same file.
bool PositionedNameMoved(const PositionedFile& file, std::string_view dosName);
