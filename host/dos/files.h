// Text files and devices with DOS's result model. A failed operation leaves its DOS error
// code pending (host/dos/io_result.h); while a code is pending every text-file read and
// write (the console's included) does nothing, until IoResult reads and clears it.
//
// Every write reaches the host at once, a line in one write() call, so that two programs
// appending to one file never mix their lines. A file that was written is stamped with the
// DOS clock when it is closed, as DOS stamps it.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/dos/clock.h"
#include "host/dos/io_result.h"
#include "host/dos/paths.h"
#include "host/dos/printer.h"
#include "host/dos/text.h"

enum class FileMode { Closed, Input, Output };

struct TextFile {
  Text80 name;                 // the DOS name; the file is named with its first 79 characters
  FileMode mode = FileMode::Closed;
  DeviceKind device = DeviceKind::None;
  int fd = -1;                 // a closed file has descriptor -1
  PrinterPort printer;         // the printer behind a file named PRN
  bool written = false;        // stamped at close
  std::time_t writtenAt = 0;   // the DOS clock at the last write (what FileStamp then gives)
  // Read buffer for Input files.
  char buffer[512];
  int bufferLength = 0;
  int bufferPos = 0;
  bool sawEndMark = false;     // a Ctrl-Z was met: the end of the text
};

// Names a closed file (Assign). A name longer than 79 characters keeps its first 79.
void AssignFile(TextFile& file, std::string_view dosName);

// Names a closed file only when the whole of `dosName` fits in a file name (79 characters):
// a longer name would be cut to another file's name, so it leaves code 3 pending (a path DOS
// cannot reach) and gives false.
bool AssignWholeFileName(TextFile& file, std::string_view dosName);

// Opens an existing file for reading (missing: code 2).
void OpenForReading(TextFile& file);
// Creates the file (emptying one that exists) and opens it for writing. "PRN" opens the
// printer, "NUL" the null device.
void CreateFile(TextFile& file);
// Creates the file only when no entry of that name exists (exists: code 5), so that an
// existing file is never emptied.
void CreateNewFile(TextFile& file);
// Opens an existing file for appending (missing: code 2). When any of the last 128 bytes is
// the end-of-file mark 26, the file is first cut at the first such byte among them.
void OpenForAppending(TextFile& file);

// Writes: a text, a number right-aligned in `width` places (never cut), a line with CR LF.
void FileWrite(TextFile& file, std::string_view text);
void FileWriteNumber(TextFile& file, long value, int width);
void FileWriteLine(TextFile& file, std::string_view text = {});

// Reads one line; `line` keeps its first characters, the rest of the line is skipped.
template <std::size_t N>
void FileReadLine(TextFile& file, BoundedText<N>& line);
// True at the end of the file or at an end-of-file mark.
bool FileAtEnd(TextFile& file);

void CloseFile(TextFile& file);

// How the open file's text ends, judged by its last byte alone: nothing at all, a line feed,
// a lone carriage return, or anything else (also when the file cannot be read back).
enum class TextEnding { Empty, LineFeed, CarriageReturn, Other };
TextEnding FileTextEnding(const TextFile& file);

// The date and time of the open file's last write, to even seconds, in local time.
struct FileDateTime {
  DosDate date;
  DosTime time;
};
FileDateTime FileStamp(TextFile& file);

// A file read at any place rather than line by line, so that a file of any size is shown
// without reading all of it. It is never waited on and never written; its size is asked
// again whenever it is wanted, as the file may grow or shrink while it is open.
struct PositionedFile {
  int fd = -1;       // a closed file has descriptor -1
  bool nul = false;  // the NUL device: an empty file
};
// Opens an existing file for reading, with OpenForReading's codes (FileNotFound,
// PathNotFound, TooManyOpenFiles, AccessDenied). A name that maps onto anything but a
// regular file or NUL (a folder, a FIFO, a socket, a device, PRN) is refused at once with
// AccessDenied, and then `notAFile`, when given, is set.
void OpenPositioned(PositionedFile& file, std::string_view dosName, bool* notAFile = nullptr);
// The open file's size now; -1, with DiskReadError pending, when it cannot be read.
std::int64_t PositionedSize(const PositionedFile& file);
// Reads up to `length` bytes from `offset` into `out`. Gives the count read: fewer at the
// end of the file, 0 at or beyond it; -1, with DiskReadError pending, when the read fails.
long ReadPositioned(const PositionedFile& file, std::int64_t offset, char* out, std::size_t length);
void ClosePositioned(PositionedFile& file);

// Reads into `out` up to `capacity` characters of the next line; the rest of it is skipped.
// Returns the number of characters stored.
std::size_t FileReadLineInto(TextFile& file, char* out, std::size_t capacity);

template <std::size_t N>
void FileReadLine(TextFile& file, BoundedText<N>& line) {
  char chars[N];
  std::size_t length = FileReadLineInto(file, chars, N);
  line.Assign(std::string_view(chars, length));
}
