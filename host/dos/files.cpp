// SPDX-License-Identifier: MIT
#include "host/dos/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/dos/attributes.h"
#include "host/dos/console_device.h"
#include "host/dos/file_layer.h"
#include "host/dos/printer.h"
#include "host/dos/slow_operation.h"
#include "host/dos/temporary_file.h"
#include "host/dos/write_all.h"

namespace {

// Appending looks for an end-of-file mark among this many last bytes, never more, so that
// opening a large log costs what opening a small one costs.
constexpr off_t kEndMarkWindow = 128;

// DOS opens a file that is open already only after closing it.
void CloseIfOpen(TextFile& file) {
  if (State(file).mode != FileMode::Closed) CloseFile(file);
}

// Maps `dosName` onto the host; gives false, with the code pending, when it maps onto
// nothing. A name that would have to be cut names no file: cut, it would name another one.
bool MapFileName(std::string_view dosName, HostPath& host) {
  if (dosName.size() > FileNameLength) {
    SetIoError(DosCode::PathNotFound);
    return false;
  }
  host = MapDosPath(dosName);
  if (host.error != 0) {
    SetIoError(host.error);
    return false;
  }
  return true;
}

bool OpenDevice(TextFile& file, DeviceKind device, FileMode mode) {
  FileState& state = State(file);
  if (device == DeviceKind::None) return false;
  state.device = device;
  state.mode = mode;
  if (device == DeviceKind::Printer) PrinterOpen(state.printer);
  return true;
}

// Leaves the code of an open of `path` that failed with `err`.
void FailOpen(const std::string& path, int err) {
  // A FIFO nobody reads, or a socket: a write to it would have to wait for ever.
  struct stat entry {};
  if (err == ENXIO && stat(path.c_str(), &entry) == 0 && IsPipe(entry.st_mode)) {
    SetIoError(DosCode::AccessDenied);
    return;
  }
  SetIoErrorFromErrno(err);
}


// Cuts the file at the first end-of-file mark among its last bytes. The cut is no new
// content, so the file keeps the date of its last real write. Looked for without the lock
// (nothing changes when there is no mark); a mark is cut under the lock, found again there,
// so that a line another program appended meanwhile is never cut away.
// Gives false, with the code pending, when the cut failed.
bool CutAtEndMark(TextFile& file, off_t size) {
  FileState& state = State(file);
  if (EndMarkAt(state.fd, size) < 0) return true;
  WriteLock lock(file);
  struct stat info {};
  if (fstat(state.fd, &info) != 0) return true;
  const off_t at = EndMarkAt(state.fd, info.st_size);
  if (at < 0) return true;
  timespec times[2];
  const bool known = StoredTimes(state.fd, times[0], times[1]);
  if (ftruncate(state.fd, at) != 0) {
    SetIoErrorFromErrno(errno);
    return false;
  }
  if (known) futimens(state.fd, times);
  return true;
}

// Writes all of the pieces in one call where the host allows it; an interrupted or short
// write goes on with the rest. Gives 0 or errno; `written` counts the bytes that went out.
int WritePieces(int fd, iovec* pieces, int count, std::size_t& written) {
  while (count > 0) {
    const ssize_t wrote = writev(fd, pieces, count);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;
    auto left = static_cast<std::size_t>(wrote);
    written += left;
    while (count > 0 && left >= pieces->iov_len) {
      left -= pieces->iov_len;
      ++pieces;
      --count;
    }
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
      pieces->iov_len -= left;
    }
  }
  return 0;
}

// After a write that failed part-way: the `written` bytes it left behind are cut off again,
// provided they are still the end of the file (the file's lock is held, so no program of
// ours can have written behind them; another that did keeps its bytes and ours stay).
// A cut that fails leaves them, and the write's code all the same.
void CutBack(int fd, std::size_t written) {
  const off_t end = lseek(fd, 0, SEEK_CUR);
  struct stat info {};
  if (end < 0 || fstat(fd, &info) != 0 || info.st_size != end) return;
  if (ftruncate(fd, end - static_cast<off_t>(written)) != 0) return;
}

void WriteToHost(TextFile& file, iovec* pieces, int count) {
  FileState& state = State(file);
  WriteLock lock(file);
  std::size_t written = 0;
  int err = 0;
  if (state.pipe) {
    SigpipeHeldBack held;
    err = WritePieces(state.fd, pieces, count, written);
  } else {
    err = WritePieces(state.fd, pieces, count, written);
  }
  if (err != 0 && state.regular && written > 0) CutBack(state.fd, written);
  if (written > 0) {
    state.written = true;
    state.writtenAt = ClockNow();
    state.uncommitted = true;
  }
  if (err != 0) SetIoErrorFromErrno(err);
}

void WriteToPrinter(TextFile& file, std::string_view text, bool lineEnd) {
  FileState& state = State(file);
  char line[258];
  if (lineEnd && text.size() + 2 <= sizeof line) {
    if (!text.empty()) std::memcpy(line, text.data(), text.size());
    std::memcpy(line + text.size(), "\r\n", 2);
    text = std::string_view(line, text.size() + 2);
    lineEnd = false;
  }
  BeforeSlowOperation();
  int code = PrinterWrite(state.printer, text);
  if (code == 0 && lineEnd) code = PrinterWrite(state.printer, "\r\n");
  if (code != 0) SetIoError(code);
}

void WriteBytes(TextFile& file, std::string_view text, bool lineEnd) {
  FileState& state = State(file);
  if (IoPending()) return;
  if (state.mode != FileMode::Output) {
    SetIoError(state.mode == FileMode::Closed ? DosCode::FileNotOpen : DosCode::NotOpenForOutput);
    return;
  }
  switch (state.device) {
    case DeviceKind::Nul:
      return;
    case DeviceKind::Printer:
      WriteToPrinter(file, text, lineEnd);
      return;
    case DeviceKind::Console:
      ConsoleDeviceWrite(text, lineEnd);
      return;
    case DeviceKind::Serial:
      SetIoError(DosCode::DriveNotReady);
      return;
    case DeviceKind::None:
      break;
  }
  iovec pieces[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>("\r\n"), 2}};
  iovec* first = text.empty() ? pieces + 1 : pieces;
  const int count = (lineEnd ? 2 : 1) - (text.empty() ? 1 : 0);
  if (count == 0) return;
  WriteToHost(file, first, count);
}

// Refills the read buffer; gives false at the end of the file or on a failed read.
bool Fill(TextFile& file) {
  FileState& state = State(file);
  if (state.sawEndMark) return false;
  state.bufferPos = 0;
  if (state.device == DeviceKind::Console) {
    state.bufferLength = static_cast<int>(ConsoleDeviceReadLine(state.buffer, sizeof state.buffer));
    return state.bufferLength > 0;
  }
  if (state.device == DeviceKind::Serial) {
    state.bufferLength = 0;
    SetIoError(DosCode::DriveNotReady);
    return false;
  }
  for (;;) {
    const ssize_t got = read(state.fd, state.buffer, sizeof state.buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      state.bufferLength = 0;
      SetIoError(DosCode::DiskReadError);
      return false;
    }
    state.bufferLength = static_cast<int>(got);
    return got > 0;
  }
}

// The next byte without taking it, or -1 at the end (a Ctrl-Z is the end too).
int Peek(TextFile& file) {
  FileState& state = State(file);
  if (state.device == DeviceKind::Nul || state.sawEndMark) return -1;
  if (state.bufferPos == state.bufferLength && !Fill(file)) return -1;
  const char c = state.buffer[state.bufferPos];
  if (c == kEndMark) {
    state.sawEndMark = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

bool ReadyForInput(TextFile& file) {
  FileState& state = State(file);
  if (IoPending()) return false;
  if (state.mode != FileMode::Input) {
    SetIoError(state.mode == FileMode::Closed ? DosCode::FileNotOpen : DosCode::NotOpenForInput);
    return false;
  }
  return true;
}

}  // namespace

bool StoredTimes(int fd, timespec& accessed, timespec& modified, bool fresh) {
  struct statx info {};
  const int flags = AT_EMPTY_PATH | (fresh ? AT_STATX_FORCE_SYNC : 0);
  if (syscall(SYS_statx, fd, "", flags, STATX_ATIME | STATX_MTIME, &info) != 0) return false;
  accessed = {info.stx_atime.tv_sec, info.stx_atime.tv_nsec};
  modified = {info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec};
  return true;
}

void ResetFile(TextFile& file) {
  FileState& state = State(file);
  const Text80 name = state.name;
  state = FileState{};
  state.name = name;
}

bool BeginHostOpen(std::string_view dosName, HostPath& host) {
  BeforeSlowOperation();
  return MapFileName(dosName, host);
}

bool BeginOpen(TextFile& file, FileMode mode, HostPath& host) {
  FileState& state = State(file);
  CloseIfOpen(file);
  if (!BeginHostOpen(state.name, host)) return false;
  if (host.device == DeviceKind::None) state.hostPath = host.path;
  if (mode == FileMode::Input && host.device == DeviceKind::Printer) {
    SetIoError(DosCode::AccessDenied);
    return false;
  }
  return !OpenDevice(file, host.device, mode);
}

bool MapName(const TextFile& file, HostPath& host) { return MapFileName(State(file).name, host); }

bool IsPipe(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

int OpenNoWait(const std::string& path, int flags) { return open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666); }

int Opened(int fd, const std::string& path, FileMode mode, struct stat& info) {
  if (fd < 0) {
    FailOpen(path, errno);
    return -1;
  }
  if (fstat(fd, &info) != 0) {
    SetIoErrorFromErrno(errno);
    close(fd);
    return -1;
  }
  const bool refused = S_ISDIR(info.st_mode) || (mode == FileMode::Input && !S_ISREG(info.st_mode)) ||
                       (mode == FileMode::Output && IsReadOnlyOnHost(info));
  if (refused) {
    close(fd);
    SetIoError(DosCode::AccessDenied);
    return -1;
  }
  return fd;
}

void Take(TextFile& file, int fd, FileMode mode, const struct stat& info) {
  FileState& state = State(file);
  state.fd = fd;
  state.mode = mode;
  state.regular = S_ISREG(info.st_mode);
  state.pipe = IsPipe(info.st_mode);
  state.shared = state.regular && mode == FileMode::Output && LocksMayStayLocal(fd);
}

off_t EndMarkAt(int fd, off_t size) {
  if (size == 0) return -1;
  const off_t window = size < kEndMarkWindow ? size : kEndMarkWindow;
  char tail[kEndMarkWindow];
  const off_t start = size - window;
  const ssize_t got = pread(fd, tail, static_cast<std::size_t>(window), start);
  if (got <= 0) return -1;
  const void* mark = std::memchr(tail, kEndMark, static_cast<std::size_t>(got));
  return mark == nullptr ? -1 : start + (static_cast<const char*>(mark) - tail);
}

void StampWritten(const TextFile& file) {
  const FileState& state = State(file);
  const timespec stamp{state.writtenAt, 0};
  const timespec times[2] = {stamp, stamp};
  futimens(state.fd, times);
}

// Closes a file made aside and never placed: nothing of it ever appears.
void DropAside(TextFile& file) {
  FileState& state = State(file);
  close(state.fd);
  if (!state.asidePath.empty()) DropTemporary();
  ResetFile(file);
}

namespace {

// The replacement's way into place at its close: stamped, on stable storage, renamed over
// its name. After a failed write (the code is pending) or a failed step, it is removed and
// the old file stays whole.
void PlaceReplacement(TextFile& file) {
  FileState& state = State(file);
  if (!IoPending()) {
    if (state.written) StampWritten(file);
    if (fsync(state.fd) != 0 && errno != EINVAL) SetIoErrorFromErrno(errno);
  }
  if (IoPending()) {
    DropAside(file);
    return;
  }
  const int closed = close(state.fd) == 0 ? 0 : errno;
  state.fd = -1;
  const int err = closed != 0 && closed != EINTR ? closed : 0;
  if (err != 0) {
    DropTemporary();
    SetIoErrorFromErrno(err);
  } else if (const int placed = PlaceTemporary(state.hostPath, true); placed != 0) {
    SetIoErrorFromErrno(placed);
  } else {
    SyncFolderOf(state.hostPath);
  }
  ResetFile(file);
}

}  // namespace

bool CreateEntry(TextFile& file, const std::string& path) {
  const int fd = OpenNoWait(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
  if (fd < 0) {
    const int err = NameTakenOr(errno, path);
    if (err == EEXIST) return false;
    SetIoErrorFromErrno(err);
    return true;
  }
  struct stat info {};
  fstat(fd, &info);
  Take(file, fd, FileMode::Output, info);
  SyncFolderOf(path);
  return true;
}

void AssignFile(TextFile& file, std::string_view dosName) {
  CloseIfOpen(file);
  ResetFile(file);
  State(file).name.Assign(dosName);
}

bool AssignWholeFileName(TextFile& file, std::string_view dosName) {
  if (dosName.size() > FileNameLength) {
    SetIoError(DosCode::PathNotFound);
    return false;
  }
  AssignFile(file, dosName);
  return true;
}

void OpenForReading(TextFile& file) {
  HostPath host;
  if (!BeginOpen(file, FileMode::Input, host)) return;
  struct stat info {};
  const int fd = Opened(OpenNoWait(host.path, O_RDONLY), host.path, FileMode::Input, info);
  if (fd >= 0) Take(file, fd, FileMode::Input, info);
}

void CreateFile(TextFile& file) {
  HostPath host;
  if (!BeginOpen(file, FileMode::Output, host)) return;
  // An entry that is there is opened as it stands and emptied only once it passed the tests
  // (a read-only file is refused whole); only a missing one is created. One that appeared
  // in between, or a link to a missing file, is opened by a plain create.
  int fd = OpenNoWait(host.path, O_WRONLY | O_APPEND);
  if (fd < 0 && errno == ENOENT) {
    if (CreateEntry(file, host.path)) return;
    fd = OpenNoWait(host.path, O_WRONLY | O_APPEND | O_CREAT);
  }
  struct stat info {};
  fd = Opened(fd, host.path, FileMode::Output, info);
  if (fd < 0) return;
  if (S_ISREG(info.st_mode) && info.st_size > 0 && ftruncate(fd, 0) != 0) {
    SetIoErrorFromErrno(errno);
    close(fd);
    return;
  }
  Take(file, fd, FileMode::Output, info);
}

void CreateNewFile(TextFile& file) {
  HostPath host;
  if (!BeginOpen(file, FileMode::Output, host)) return;
  if (!CreateEntry(file, host.path)) SetIoError(DosCode::AccessDenied);
}

void CreateNewFileMarked(TextFile& file, std::time_t mark) {
  HostPath host;
  if (!BeginOpen(file, FileMode::Output, host)) return;
  FileState& state = State(file);
  LockFileTrouble trouble;
  const bool guarded = TakeLockFile(LockFileOf(host.path), trouble, kLockFileGrace, kLockFileHeldWait) == LockFileResult::Taken;
  if (!CreateEntry(file, host.path)) {
    SetIoError(DosCode::AccessDenied);
  } else if (state.fd >= 0) {
    const timespec times[2] = {{mark, 0}, {mark, 0}};
    futimens(state.fd, times);
  }
  if (guarded) GiveUpLockFile();
}

// A code left pending by an earlier failure stays pending (the first failure is kept), but it
// neither stops this open nor undoes it, as it stops no create either.
void OpenForAppending(TextFile& file) {
  HostPath host;
  if (!BeginOpen(file, FileMode::Output, host)) return;
  // Read access is for finding the end mark and how the text ends. Where the host refuses
  // it (a file that allows writing alone, and a user who is not root), the file is opened
  // for writing alone and appended to as it stands: an end mark in it stays where it is,
  // and FileTextEnding cannot tell how the text ends.
  bool readable = true;
  int fd = OpenNoWait(host.path, O_RDWR | O_APPEND);
  if (fd < 0 && errno == EACCES) {
    readable = false;
    fd = OpenNoWait(host.path, O_WRONLY | O_APPEND);
  }
  struct stat info {};
  fd = Opened(fd, host.path, FileMode::Output, info);
  if (fd < 0) return;
  if (readable && !S_ISREG(info.st_mode)) {
    // A FIFO opened for reading too would be its own reader, and what is written would
    // vanish; for writing alone it opens only while someone reads it.
    close(fd);
    fd = Opened(OpenNoWait(host.path, O_WRONLY | O_APPEND), host.path, FileMode::Output, info);
    if (fd < 0) return;
    readable = false;
  }
  Take(file, fd, FileMode::Output, info);
  if (readable && !CutAtEndMark(file, info.st_size)) {
    close(State(file).fd);
    ResetFile(file);
  }
}

void CommitFile(TextFile& file) {
  FileState& state = State(file);
  if (state.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
    return;
  }
  // A file made aside is committed when it is placed.
  if (!state.uncommitted || !state.regular || state.aside) return;
  StampWritten(file);
  if (fdatasync(state.fd) != 0 && errno != EINVAL) SetIoErrorFromErrno(errno);
  state.uncommitted = false;
}

bool FileStillNamed(const TextFile& file) {
  const FileState& state = State(file);
  if (state.fd < 0 || !state.regular || state.aside || state.hostPath.empty()) return true;
  struct stat named {};
  struct stat open {};
  // A descriptor that can no longer be looked at (on some shared folders, once the name it
  // was made under is gone) is taken for one that lost its name: the file is looked for by
  // its name again.
  if (fstat(state.fd, &open) != 0) return false;
  if (stat(state.hostPath.c_str(), &named) != 0) return errno != ENOENT && errno != ENOTDIR;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void FileWrite(TextFile& file, std::string_view text) { WriteBytes(file, text, false); }

void FileWriteNumber(TextFile& file, long value, int width) {
  Text255 text;
  AppendNumber(text, value, width);
  WriteBytes(file, text, false);
}

void FileWriteLine(TextFile& file, std::string_view text) { WriteBytes(file, text, true); }

std::size_t FileReadLineInto(TextFile& file, char* out, std::size_t capacity) {
  FileState& state = State(file);
  if (!ReadyForInput(file)) return 0;
  std::size_t length = 0;
  for (;;) {
    const int c = Peek(file);
    if (c < 0) break;
    ++state.bufferPos;
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek(file) == '\n') ++state.bufferPos;
      break;
    }
    if (length < capacity) out[length++] = static_cast<char>(c);
  }
  return length;
}

bool FileAtEnd(TextFile& file) {
  if (!ReadyForInput(file)) return true;
  return Peek(file) < 0;
}

void CloseFile(TextFile& file) {
  FileState& state = State(file);
  if (state.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
    return;
  }
  if (state.device == DeviceKind::Printer) PrinterClose(state.printer);
  if (state.aside && state.replaces) {
    PlaceReplacement(file);
    return;
  }
  if (state.aside) {
    DropAside(file);
    return;
  }
  if (state.fd >= 0) {
    // DOS commits a file to the disk when it closes it.
    if (state.uncommitted && state.regular) {
      StampWritten(file);
      if (fsync(state.fd) != 0 && errno != EINVAL) SetIoErrorFromErrno(errno);
    }
    // The close gives up the file's own locks; the lock file goes first.
    if (state.lockFile) GiveUpLockFile();
    if (close(state.fd) != 0 && errno != EINTR) SetIoErrorFromErrno(errno);
  }
  ResetFile(file);
}

TextEnding FileTextEnding(const TextFile& file) {
  char last = 0;
  const long got = FileTail(file, &last, 1);
  if (got == 0) return TextEnding::Empty;
  if (got < 0) return TextEnding::Other;
  if (last == '\n') return TextEnding::LineFeed;
  if (last == '\r') return TextEnding::CarriageReturn;
  return TextEnding::Other;
}

long FileTail(const TextFile& file, char* out, std::size_t capacity) {
  const FileState& state = State(file);
  if (state.fd < 0 || state.device != DeviceKind::None) return -1;
  struct statx info {};
  const int flags = AT_EMPTY_PATH | (state.shared ? AT_STATX_FORCE_SYNC : 0);
  if (syscall(SYS_statx, state.fd, "", flags, STATX_SIZE, &info) != 0) return -1;
  if (info.stx_size == 0) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(info.stx_size, capacity));
  const off_t from = static_cast<off_t>(info.stx_size - want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t read = pread(state.fd, out + got, want - got, from + static_cast<off_t>(got));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return -1;
    got += static_cast<std::size_t>(read);
  }
  return static_cast<long>(got);
}

FileDateTime FileStamp(TextFile& file) {
  FileState& state = State(file);
  std::time_t moment = ClockNow();
  if (state.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
  } else if (state.uncommitted) {
    moment = state.writtenAt;
  } else if (state.fd >= 0 && state.device == DeviceKind::None) {
    // Only a file has a last write of its own. A device (the printer's host file or spooler
    // pipe merely stands in for one) gets the present moment, as DOS gives for a device.
    timespec accessed{};
    timespec modified{};
    if (StoredTimes(state.fd, accessed, modified, state.shared)) {
      moment = modified.tv_sec;
    } else {
      SetIoErrorFromErrno(errno);
    }
  }
  FileDateTime stamp{DateOf(moment), TimeOf(moment)};
  stamp.time.second &= ~1;
  stamp.time.hundredths = 0;
  return stamp;
}
