// SPDX-License-Identifier: MIT
// Text files and devices with DOS's result model: naming, opening, reading and writing
// lines, committing and closing, a file's stamp and how its text ends. A failed operation
// leaves its DOS error code pending (host/dos/io_result.h); while a code is pending every
// text-file read and write (the console's included) does nothing, until IoResult reads and
// clears it. Beside this unit: file_locks.h (a file's exclusive lock), file_replacing.h
// (files made aside and put in place whole), positioned_file.h (reads at any place).
//
// Every write reaches the host at once, a line in one write() call under the file's
// exclusive lock (file_locks.h), so that programs appending to one file never mix their
// lines. A line reaches the file whole or not at all: a write that fails part-way (a full
// disk, a size limit) cuts the file back to where the line began when nobody wrote behind
// it since. A written file is stamped with the DOS clock and put on stable storage when it
// is committed (CommitFile) or closed, as DOS does.
//
// A host file with no write permission bit for anyone is read-only: opening it for writing
// fails with 5, whoever runs the program. A host entry that is neither a regular file nor a
// DOS device (a FIFO, a socket, another character device) is never waited on: opening it for
// reading fails with 5, and so does a write to it that would have to wait.
#pragma once

#include <string>
#include <string_view>

#include "host/dos/clock.h"
#include "host/dos/io_result.h"
#include "host/dos/paths.h"
#include "host/dos/printer.h"
#include "host/dos/text.h"

enum class FileMode { Closed, Input, Output };

// The most characters a file name holds; a longer name fails every open with code 3 rather
// than name another file.
inline constexpr std::size_t FileNameLength = 79;

// What the file layer keeps of a text file. Only the layer's own units look inside
// (host/dos/file_layer.h); the programs go through the calls below.
struct FileState {
  Text80 name;                 // the DOS name, one character past FileNameLength kept
  FileMode mode = FileMode::Closed;
  DeviceKind device = DeviceKind::None;
  int fd = -1;                 // a closed file has descriptor -1
  bool regular = false;        // fd is a regular file (cut back, locked, stamped, synced)
  bool pipe = false;           // fd is a FIFO or a socket: never waited on
  PrinterPort printer;         // the printer behind a file named PRN
  bool written = false;        // written since it was opened
  std::time_t writtenAt = 0;   // the DOS clock at the last write (its stamp, what FileStamp gives)
  bool uncommitted = false;    // written since it was last put on stable storage
  bool locked = false;         // LockFile holds the file's lock
  bool shared = false;         // on a file system whose locks may stay on this machine
  bool lockFile = false;       // LockFile holds a lock file beside it too
  bool aside = false;          // made by CreateFileAside and not placed yet
  bool replaces = false;       // made aside to be renamed over its name when it is closed
  std::string asidePath;       // the host name of a file made aside, where it has one
  std::string hostPath;        // the host name it was opened by (empty for a device)
  // Read buffer for Input files.
  char buffer[512];
  int bufferLength = 0;
  int bufferPos = 0;
  bool sawEndMark = false;     // a Ctrl-Z was met: the end of the text
};

// A DOS text file: named by AssignFile, then opened, read or written, closed.
class TextFile {
 public:
  FileMode Mode() const { return state_.mode; }
  // The DOS name it was given.
  const Text80& Name() const { return state_.name; }

 private:
  friend struct FileLayer;
  FileState state_;
};

// Names a closed file (Assign). A name longer than FileNameLength fails when opened (3).
void AssignFile(TextFile& file, std::string_view dosName);

// Names a closed file only when the whole of `dosName` fits in a file name: a longer name
// leaves code 3 pending at once (a path DOS cannot reach) and gives false.
bool AssignWholeFileName(TextFile& file, std::string_view dosName);

// Opens an existing file for reading (missing: code 2).
void OpenForReading(TextFile& file);
// Creates the file (emptying one that exists) and opens it for writing. "PRN" opens the
// printer, "NUL" the null device.
void CreateFile(TextFile& file);
// Creates the file only when no entry of that name exists (exists: code 5), so that an
// existing file is never emptied.
void CreateNewFile(TextFile& file);
// CreateNewFile's create, the file stamped `mark` at once, under the lock file beside its
// name (file_locks.h): a program that looks at the file under LockFileBeside finds it
// marked or not made yet.
void CreateNewFileMarked(TextFile& file, std::time_t mark);
// Opens an existing file for appending (missing: code 2). When any of the last 128 bytes is
// the end-of-file mark 26, the file is first cut at the first such byte among them.
void OpenForAppending(TextFile& file);

// Stamps the file and puts what was written to it on stable storage now (DOS's commit).
void CommitFile(TextFile& file);

// Whether the open file is still the one its host name names: false when another file was
// renamed over that name since the open (an editor's save, a rotation) or the name is gone.
// A device, and a file made aside, are always still theirs.
bool FileStillNamed(const TextFile& file);

// Writes: a text, a number right-aligned in `width` places (never cut), a line with CR LF.
void FileWrite(TextFile& file, std::string_view text);
void FileWriteNumber(TextFile& file, long value, int width);
void FileWriteLine(TextFile& file, std::string_view text = {});

// Reads one line; `line` keeps its first characters, the rest of the line is skipped.
template <std::size_t N>
void FileReadLine(TextFile& file, BoundedText<N>& line);
// True at the end of the file or at an end-of-file mark.
bool FileAtEnd(TextFile& file);

// Commits a file that was written, then closes it.
void CloseFile(TextFile& file);

// How the open file's text ends, judged by its last byte alone: nothing at all, a line feed,
// a lone carriage return, or anything else (also when the file cannot be read back).
enum class TextEnding { Empty, LineFeed, CarriageReturn, Other };
TextEnding FileTextEnding(const TextFile& file);

// Reads the last bytes of the open file's text, up to `capacity` of them, into `out` (asked
// of the server itself on a shared folder, where another machine may have written). Gives
// how many it read: 0 for an empty file; -1 when the file cannot be read back (a device, a
// file opened for writing alone, a failed read).
long FileTail(const TextFile& file, char* out, std::size_t capacity);

// The date and time of the open file's last write, to even seconds, in local time: the file
// system's stamp, read anew at each call (another program may have written the file since),
// or the DOS clock at this program's last write while that is not committed yet.
struct FileDateTime {
  DosDate date;
  DosTime time;
};
FileDateTime FileStamp(TextFile& file);

// Reads into `out` up to `capacity` characters of the next line; the rest of it is skipped.
// Returns the number of characters stored.
std::size_t FileReadLineInto(TextFile& file, char* out, std::size_t capacity);

template <std::size_t N>
void FileReadLine(TextFile& file, BoundedText<N>& line) {
  char chars[N];
  std::size_t length = FileReadLineInto(file, chars, N);
  line.Assign(std::string_view(chars, length));
}
