// SPDX-License-Identifier: MIT
#include "host/dos/files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/dos/attributes.h"
#include "host/dos/console_device.h"
#include "host/dos/printer.h"
#include "host/dos/program_face.h"
#include "host/dos/slow_operation.h"
#include "host/dos/temporary_file.h"
#include "host/dos/write_all.h"

namespace {

constexpr char kEndMark = 26;
// Appending looks for an end-of-file mark among this many last bytes, never more, so that
// opening a large log costs what opening a small one costs.
constexpr off_t kEndMarkWindow = 128;

void FailWithErrno(int err) { SetIoErrorFromErrno(err); }

// The file's times as the file system holds them. Asked of the kernel directly: a clock
// faked by preloading (faketime) also shifts the times that the C library's stat gives, but
// not those that futimens sets, and a file's stamp must read back as it was set.
// `fresh` asks the server itself, past any cache of this machine (a shared folder, where
// another machine may have written since).
bool StoredTimes(int fd, timespec& accessed, timespec& modified, bool fresh = false) {
  struct statx info {};
  const int flags = AT_EMPTY_PATH | (fresh ? AT_STATX_FORCE_SYNC : 0);
  if (syscall(SYS_statx, fd, "", flags, STATX_ATIME | STATX_MTIME, &info) != 0) return false;
  accessed = {info.stx_atime.tv_sec, info.stx_atime.tv_nsec};
  modified = {info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec};
  return true;
}

// Everything but the name: the state of a closed file.
void ResetFile(TextFile& file) {
  file.mode = FileMode::Closed;
  file.device = DeviceKind::None;
  file.fd = -1;
  file.regular = false;
  file.pipe = false;
  file.printer = PrinterPort{};
  file.written = false;
  file.writtenAt = 0;
  file.uncommitted = false;
  file.locked = false;
  file.shared = false;
  file.lockFile = false;
  file.aside = false;
  file.replaces = false;
  file.asidePath.clear();
  file.hostPath.clear();
  file.bufferLength = 0;
  file.bufferPos = 0;
  file.sawEndMark = false;
}

// DOS opens a file that is open already only after closing it.
void CloseIfOpen(TextFile& file) {
  if (file.mode != FileMode::Closed) CloseFile(file);
}

// Maps the file's name onto the host; gives false, with the code pending, when it maps onto
// nothing. A name that would have to be cut names no file: cut, it would name another one.
bool MapName(TextFile& file, HostPath& host) {
  if (file.name.Length() > FileNameLength) {
    SetIoError(DosCode::PathNotFound);
    return false;
  }
  host = MapDosPath(file.name);
  if (host.error != 0) {
    SetIoError(host.error);
    return false;
  }
  return true;
}

bool OpenDevice(TextFile& file, DeviceKind device, FileMode mode) {
  if (device == DeviceKind::None) return false;
  file.device = device;
  file.mode = mode;
  if (device == DeviceKind::Printer) PrinterOpen(file.printer);
  return true;
}

// The start every open shares: the file closed, the screen brought up to date, the name
// mapped and a device it names opened. Gives true when `host.path` is left to open.
bool BeginOpen(TextFile& file, FileMode mode, HostPath& host) {
  CloseIfOpen(file);
  BeforeSlowOperation();
  if (!MapName(file, host)) return false;
  if (host.device == DeviceKind::None) file.hostPath = host.path;
  if (mode == FileMode::Input && host.device == DeviceKind::Printer) {
    SetIoError(DosCode::AccessDenied);
    return false;
  }
  return !OpenDevice(file, host.device, mode);
}

bool IsPipe(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// open() that never waits: a FIFO nobody writes or reads opens at once or fails.
int OpenNoWait(const std::string& path, int flags) { return open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666); }

// Leaves the code of an open of `path` that failed with `err`.
void FailOpen(const std::string& path, int err) {
  // A FIFO nobody reads, or a socket: a write to it would have to wait for ever.
  struct stat entry {};
  if (err == ENXIO && stat(path.c_str(), &entry) == 0 && IsPipe(entry.st_mode)) {
    SetIoError(DosCode::AccessDenied);
    return;
  }
  FailWithErrno(err);
}

// Gives `fd`, what an open of `path` gave, back when the open succeeded and its entry may be
// used for `mode`: a folder never; for reading, a regular file only; for writing, no
// read-only file. Otherwise closes it and gives -1 with the code pending. `info` receives
// the entry's status.
int Opened(int fd, const std::string& path, FileMode mode, struct stat& info) {
  if (fd < 0) {
    FailOpen(path, errno);
    return -1;
  }
  if (fstat(fd, &info) != 0) {
    FailWithErrno(errno);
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

// Whether the file system of `fd` may keep its locks to this machine: FUSE (sshfs, bindfs,
// and others that take no locks of their own), SMB/CIFS, NFS (mounted nolock or local_lock),
// 9P. A local disk's locks are the kernel's own and always hold.
bool LocksMayStayLocal(int fd) {
  constexpr long kFuse = 0x65735546;
  constexpr long kNfs = 0x6969;
  constexpr long kSmb = 0x517B;
  constexpr long kSmb2 = 0xFE534D42;
  constexpr long kCifs = 0xFF534D42;
  constexpr long kNinePee = 0x01021997;
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  const long type = static_cast<long>(info.f_type);
  return type == kFuse || type == kNfs || type == kSmb || type == kSmb2 || type == kCifs || type == kNinePee;
}

void Take(TextFile& file, int fd, FileMode mode, const struct stat& info) {
  file.fd = fd;
  file.mode = mode;
  file.regular = S_ISREG(info.st_mode);
  file.pipe = IsPipe(info.st_mode);
  file.shared = file.regular && mode == FileMode::Output && LocksMayStayLocal(fd);
}

// The lock file that stands in for the lock of `hostPath` where locks may stay local: a
// hidden name beside it.
std::string LockFileOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  const std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  return HostFolderOf(hostPath) + "/." + base + ".LCK";
}

// Creates `path` as a new entry (O_EXCL) and commits the folder's new name. Gives false,
// with nothing pending, when an entry of that name exists.
bool CreateEntry(TextFile& file, const std::string& path) {
  const int fd = OpenNoWait(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    FailWithErrno(errno);
    return true;
  }
  struct stat info {};
  fstat(fd, &info);
  Take(file, fd, FileMode::Output, info);
  SyncFolderOf(path);
  return true;
}

// Takes the file's lock for one write, unless LockFile holds it already or the file is made
// aside (no other program can reach it).
class WriteLock {
 public:
  explicit WriteLock(TextFile& file) : file_(file), taken_(file.regular && !file.locked && !file.aside) {
    if (taken_) LockFile(file_);
  }
  ~WriteLock() {
    if (taken_) UnlockFile(file_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  TextFile& file_;
  bool taken_;
};

// Where the first end-of-file mark among the file's last bytes stands, or -1.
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

// Cuts the file at the first end-of-file mark among its last bytes. The cut is no new
// content, so the file keeps the date of its last real write. Looked for without the lock
// (nothing changes when there is no mark); a mark is cut under the lock, found again there,
// so that a line another program appended meanwhile is never cut away.
// Gives false, with the code pending, when the cut failed.
bool CutAtEndMark(TextFile& file, off_t size) {
  if (EndMarkAt(file.fd, size) < 0) return true;
  WriteLock lock(file);
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return true;
  const off_t at = EndMarkAt(file.fd, info.st_size);
  if (at < 0) return true;
  timespec times[2];
  const bool known = StoredTimes(file.fd, times[0], times[1]);
  if (ftruncate(file.fd, at) != 0) {
    FailWithErrno(errno);
    return false;
  }
  if (known) futimens(file.fd, times);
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
  WriteLock lock(file);
  std::size_t written = 0;
  int err = 0;
  if (file.pipe) {
    SigpipeHeldBack held;
    err = WritePieces(file.fd, pieces, count, written);
  } else {
    err = WritePieces(file.fd, pieces, count, written);
  }
  if (err != 0 && file.regular && written > 0) CutBack(file.fd, written);
  if (written > 0) {
    file.written = true;
    file.writtenAt = ClockNow();
    file.uncommitted = true;
  }
  if (err != 0) FailWithErrno(err);
}

void WriteToPrinter(TextFile& file, std::string_view text, bool lineEnd) {
  char line[258];
  if (lineEnd && text.size() + 2 <= sizeof line) {
    if (!text.empty()) std::memcpy(line, text.data(), text.size());
    std::memcpy(line + text.size(), "\r\n", 2);
    text = std::string_view(line, text.size() + 2);
    lineEnd = false;
  }
  BeforeSlowOperation();
  int code = PrinterWrite(file.printer, text);
  if (code == 0 && lineEnd) code = PrinterWrite(file.printer, "\r\n");
  if (code != 0) SetIoError(code);
}

void WriteBytes(TextFile& file, std::string_view text, bool lineEnd) {
  if (IoPending()) return;
  if (file.mode != FileMode::Output) {
    SetIoError(file.mode == FileMode::Closed ? DosCode::FileNotOpen : DosCode::NotOpenForOutput);
    return;
  }
  switch (file.device) {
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
  if (file.sawEndMark) return false;
  file.bufferPos = 0;
  if (file.device == DeviceKind::Console) {
    file.bufferLength = static_cast<int>(ConsoleDeviceReadLine(file.buffer, sizeof file.buffer));
    return file.bufferLength > 0;
  }
  if (file.device == DeviceKind::Serial) {
    file.bufferLength = 0;
    SetIoError(DosCode::DriveNotReady);
    return false;
  }
  for (;;) {
    const ssize_t got = read(file.fd, file.buffer, sizeof file.buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      file.bufferLength = 0;
      SetIoError(DosCode::DiskReadError);
      return false;
    }
    file.bufferLength = static_cast<int>(got);
    return got > 0;
  }
}

// The next byte without taking it, or -1 at the end (a Ctrl-Z is the end too).
int Peek(TextFile& file) {
  if (file.device == DeviceKind::Nul || file.sawEndMark) return -1;
  if (file.bufferPos == file.bufferLength && !Fill(file)) return -1;
  const char c = file.buffer[file.bufferPos];
  if (c == kEndMark) {
    file.sawEndMark = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

bool ReadyForInput(TextFile& file) {
  if (IoPending()) return false;
  if (file.mode != FileMode::Input) {
    SetIoError(file.mode == FileMode::Closed ? DosCode::FileNotOpen : DosCode::NotOpenForInput);
    return false;
  }
  return true;
}

// DOS stamps a file it wrote from its own clock when it commits or closes it.
void StampWritten(const TextFile& file) {
  const timespec stamp{file.writtenAt, 0};
  const timespec times[2] = {stamp, stamp};
  futimens(file.fd, times);
}

// Closes a file made aside and never placed: nothing of it ever appears.
void DropAside(TextFile& file) {
  close(file.fd);
  if (!file.asidePath.empty()) DropTemporary();
  ResetFile(file);
}

// Opens a hidden file beside `target` as `file`, made aside, with `mode`'s permission bits.
// Gives false, with the code pending, when it cannot be made.
bool MakeAside(TextFile& file, const std::string& target, mode_t mode) {
  std::string temporary;
  const int fd = MakeTemporaryBeside(target, temporary, O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    FailWithErrno(errno);
    return false;
  }
  fchmod(fd, mode);
  struct stat info {};
  fstat(fd, &info);
  Take(file, fd, FileMode::Output, info);
  file.aside = true;
  file.asidePath = std::move(temporary);
  return true;
}

// A replacement belongs to whom the file it replaces belonged (an installation run by root
// leaves a user's AUTOEXEC.BAT the user's); where that cannot be given, to its maker.
void KeepOwner(TextFile& file, const struct stat& existing) {
  struct stat made {};
  if (fstat(file.fd, &made) != 0 || (made.st_uid == existing.st_uid && made.st_gid == existing.st_gid)) return;
  if (fchown(file.fd, existing.st_uid, existing.st_gid) == 0) fchmod(file.fd, existing.st_mode & 0777);
}

// The replacement's way into place at its close: stamped, on stable storage, renamed over
// its name. After a failed write (the code is pending) or a failed step, it is removed and
// the old file stays whole.
void PlaceReplacement(TextFile& file) {
  if (!IoPending()) {
    if (file.written) StampWritten(file);
    if (fsync(file.fd) != 0 && errno != EINVAL) FailWithErrno(errno);
  }
  if (IoPending()) {
    DropAside(file);
    return;
  }
  const int closed = close(file.fd) == 0 ? 0 : errno;
  file.fd = -1;
  const int err = closed != 0 && closed != EINTR ? closed : 0;
  if (err != 0) {
    DropTemporary();
    FailWithErrno(err);
  } else if (const int placed = PlaceTemporary(file.hostPath, true); placed != 0) {
    FailWithErrno(placed);
  } else {
    SyncFolderOf(file.hostPath);
  }
  ResetFile(file);
}

// Begins an open for output that replaces the file's entry: `host` is where the replacement
// goes (a symbolic link is followed to its file), or false with the code pending when the
// open cannot begin or the entry may not be replaced (a folder, a read-only file), and false
// with nothing pending for a device, which is there already. `existing` receives the
// entry's status, with st_mode 0 when there is none; `plain` is set for an entry that is no
// file (a FIFO, a device), which is written in place.
bool BeginReplacing(TextFile& file, HostPath& host, struct stat& existing, bool& plain) {
  plain = false;
  existing = {};
  if (!BeginOpen(file, FileMode::Output, host)) return false;
  if (stat(host.path.c_str(), &existing) != 0) {
    existing.st_mode = 0;
    if (errno == ENOENT) return true;
    FailWithErrno(errno);
    return false;
  }
  if (S_ISDIR(existing.st_mode) || IsReadOnlyOnHost(existing)) {
    SetIoError(DosCode::AccessDenied);
    return false;
  }
  plain = !S_ISREG(existing.st_mode);
  char* real = realpath(host.path.c_str(), nullptr);
  if (real != nullptr) {
    host.path = real;
    std::free(real);
  }
  return true;
}

}  // namespace

void AssignFile(TextFile& file, std::string_view dosName) {
  CloseIfOpen(file);
  ResetFile(file);
  file.name.Assign(dosName);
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
    FailWithErrno(errno);
    close(fd);
    return;
  }
  Take(file, fd, FileMode::Output, info);
}

void CreateReplacing(TextFile& file) {
  HostPath host;
  struct stat existing {};
  bool plain = false;
  if (!BeginReplacing(file, host, existing, plain)) return;
  if (plain) {
    CreateFile(file);
    return;
  }
  file.hostPath = host.path;
  const mode_t mode = existing.st_mode != 0 ? existing.st_mode & 0777 : 0666 & ~CurrentUmask();
  if (!MakeAside(file, host.path, mode)) return;
  if (existing.st_mode != 0) KeepOwner(file, existing);
  file.replaces = true;
}

void OpenForAppendingReplacing(TextFile& file) {
  HostPath host;
  struct stat existing {};
  bool plain = false;
  if (!BeginReplacing(file, host, existing, plain)) return;
  const int old = plain || existing.st_mode == 0 ? -1 : OpenNoWait(host.path, O_RDONLY);
  if (old < 0) {
    // Missing (code 2), no file, or one that cannot be read (the user may write it alone):
    // appended to in place.
    OpenForAppending(file);
    return;
  }
  file.hostPath = host.path;
  bool made = MakeAside(file, host.path, existing.st_mode & 0777);
  if (made) KeepOwner(file, existing);
  // The old text, cut at the first end-of-file mark among its last bytes.
  const off_t markAt = EndMarkAt(old, existing.st_size);
  const off_t keep = markAt >= 0 ? markAt : existing.st_size;
  static char buffer[65536];
  for (off_t at = 0; made && at < keep;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(keep - at, sizeof buffer));
    const ssize_t got = pread(old, buffer, want, at);
    if (got < 0 && errno == EINTR) continue;
    const int err = got < 0 ? errno : got == 0 ? EIO : WriteAllBytes(file.fd, std::string_view(buffer, static_cast<std::size_t>(got)));
    if (err != 0) {
      FailWithErrno(err);
      DropAside(file);
      made = false;
    }
    at += got > 0 ? got : 0;
  }
  close(old);
  if (made) file.replaces = true;
}

void CreateNewFile(TextFile& file) {
  HostPath host;
  if (!BeginOpen(file, FileMode::Output, host)) return;
  if (!CreateEntry(file, host.path)) SetIoError(DosCode::AccessDenied);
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
    close(file.fd);
    ResetFile(file);
  }
}

void CreateFileAside(TextFile& file) {
  HostPath host;
  // A device is there already: there is nothing to place.
  if (!BeginOpen(file, FileMode::Output, host)) return;
  const std::string folder = HostFolderOf(host.path);
  // An unnamed file is given its name through /proc (linkat of /proc/self/fd/N), so it is
  // made only where /proc is there.
  int fd = -1;
  int err = EOPNOTSUPP;
  if (access("/proc/self/fd", F_OK) == 0) {
    fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_APPEND | O_CLOEXEC, 0666);
    err = fd < 0 ? errno : 0;
  }
  if (fd < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
    // A file system without unnamed files: a hidden name in the same folder stands in, with
    // the permissions a file created by name gets.
    MakeAside(file, host.path, 0666 & ~CurrentUmask());
    return;
  }
  if (fd < 0) {
    FailWithErrno(err);
    return;
  }
  struct stat info {};
  fstat(fd, &info);
  Take(file, fd, FileMode::Output, info);
  file.aside = true;
}

void PlaceFile(TextFile& file) {
  if (file.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
    return;
  }
  if (!file.aside) return;
  HostPath host;
  if (IoPending() || !MapName(file, host)) {
    DropAside(file);
    return;
  }
  // What was written is on stable storage, and stamped, before the name appears.
  if (file.written) StampWritten(file);
  if (fdatasync(file.fd) != 0 && errno != EINVAL) {
    FailWithErrno(errno);
    DropAside(file);
    return;
  }
  int linked = 0;
  if (file.asidePath.empty()) {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd);
    linked = linkat(AT_FDCWD, self, AT_FDCWD, host.path.c_str(), AT_SYMLINK_FOLLOW);
  } else {
    linked = PlaceTemporary(host.path, false);
    file.asidePath.clear();
    errno = linked;
  }
  if (linked != 0) {
    // EEXIST, the name made meanwhile, is code 5.
    FailWithErrno(errno);
    DropAside(file);
    return;
  }
  file.aside = false;
  file.uncommitted = false;
  SyncFolderOf(host.path);
}

// The file's own lock (flock, which NFS forwards to the server); on a file system whose locks
// may stay local, a POSIX lock of the whole file beside it (NFS and SMB clients forward it),
// and a lock file, which holds wherever a file can be made; and the lock file wherever the
// file's own lock cannot be had (ENOLCK, EOPNOTSUPP). Each is taken in that order by every
// program, so none waits for another that waits for it.
void LockFile(TextFile& file) {
  if (file.fd < 0 || !file.regular || file.locked) return;
  bool own = true;
  while (flock(file.fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    own = false;
    break;
  }
  if (file.shared) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(file.fd, F_OFD_SETLKW, &whole) != 0 && errno == EINTR) {
    }
  }
  if ((file.shared || !own) && !file.hostPath.empty()) file.lockFile = TakeLockFile(LockFileOf(file.hostPath));
  file.locked = true;
}

void UnlockFile(TextFile& file) {
  if (!file.locked) return;
  if (file.lockFile) GiveUpLockFile();
  file.lockFile = false;
  if (file.shared) {
    struct flock whole {};
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    fcntl(file.fd, F_OFD_SETLK, &whole);
  }
  flock(file.fd, LOCK_UN);
  file.locked = false;
}

void CommitFile(TextFile& file) {
  if (file.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
    return;
  }
  // A file made aside is committed when it is placed.
  if (!file.uncommitted || !file.regular || file.aside) return;
  StampWritten(file);
  if (fdatasync(file.fd) != 0 && errno != EINVAL) FailWithErrno(errno);
  file.uncommitted = false;
}

bool FileStillNamed(const TextFile& file) {
  if (file.fd < 0 || !file.regular || file.aside || file.hostPath.empty()) return true;
  struct stat named {};
  struct stat open {};
  if (fstat(file.fd, &open) != 0) return true;
  if (stat(file.hostPath.c_str(), &named) != 0) return errno != ENOENT && errno != ENOTDIR;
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
  if (!ReadyForInput(file)) return 0;
  std::size_t length = 0;
  for (;;) {
    const int c = Peek(file);
    if (c < 0) break;
    ++file.bufferPos;
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek(file) == '\n') ++file.bufferPos;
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
  if (file.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
    return;
  }
  if (file.device == DeviceKind::Printer) PrinterClose(file.printer);
  if (file.aside && file.replaces) {
    PlaceReplacement(file);
    return;
  }
  if (file.aside) {
    DropAside(file);
    return;
  }
  if (file.fd >= 0) {
    // DOS commits a file to the disk when it closes it.
    if (file.uncommitted && file.regular) {
      StampWritten(file);
      if (fsync(file.fd) != 0 && errno != EINVAL) FailWithErrno(errno);
    }
    // The close gives up the file's own locks; the lock file goes first.
    if (file.lockFile) GiveUpLockFile();
    if (close(file.fd) != 0 && errno != EINTR) FailWithErrno(errno);
  }
  ResetFile(file);
}

TextEnding FileTextEnding(const TextFile& file) {
  if (file.fd < 0 || file.device != DeviceKind::None) return TextEnding::Other;
  // Asked of the server itself on a shared folder, where another machine may have written.
  struct statx info {};
  const int flags = AT_EMPTY_PATH | (file.shared ? AT_STATX_FORCE_SYNC : 0);
  if (syscall(SYS_statx, file.fd, "", flags, STATX_SIZE, &info) != 0) return TextEnding::Other;
  if (info.stx_size == 0) return TextEnding::Empty;
  char last = 0;
  if (pread(file.fd, &last, 1, static_cast<off_t>(info.stx_size) - 1) != 1) return TextEnding::Other;
  if (last == '\n') return TextEnding::LineFeed;
  if (last == '\r') return TextEnding::CarriageReturn;
  return TextEnding::Other;
}

FileDateTime FileStamp(TextFile& file) {
  std::time_t moment = ClockNow();
  if (file.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
  } else if (file.uncommitted) {
    moment = file.writtenAt;
  } else if (file.fd >= 0 && file.device == DeviceKind::None) {
    // Only a file has a last write of its own. A device (the printer's host file or spooler
    // pipe merely stands in for one) gets the present moment, as DOS gives for a device.
    timespec accessed{};
    timespec modified{};
    if (StoredTimes(file.fd, accessed, modified, file.shared)) {
      moment = modified.tv_sec;
    } else {
      FailWithErrno(errno);
    }
  }
  FileDateTime stamp{DateOf(moment), TimeOf(moment)};
  stamp.time.second &= ~1;
  stamp.time.hundredths = 0;
  return stamp;
}

std::size_t LongestReadName(std::string_view name) {
  return HostFace() && name.starts_with('/') ? HostPathNameLength : FileNameLength;
}

void OpenPositioned(PositionedFile& file, std::string_view dosName, bool* notAFile) {
  ClosePositioned(file);
  BeforeSlowOperation();
  if (notAFile != nullptr) *notAFile = false;
  const auto refuse = [notAFile] {
    if (notAFile != nullptr) *notAFile = true;
    SetIoError(DosCode::AccessDenied);
  };
  // A name that would have to be cut names no file: cut, it would name another one.
  if (dosName.size() > LongestReadName(dosName)) {
    SetIoError(DosCode::PathNotFound);
    return;
  }
  const HostPath host = MapDosPath(dosName);
  if (host.error != 0) {
    SetIoError(host.error);
    return;
  }
  if (host.device == DeviceKind::Nul) {
    file.nul = true;
    return;
  }
  if (host.device != DeviceKind::None) {
    refuse();
    return;
  }
  // Looked at before the open: opening a FIFO would wait for a writer, and a socket cannot
  // be opened at all.
  struct stat info {};
  if (stat(host.path.c_str(), &info) != 0) {
    FailWithErrno(errno);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    refuse();
    return;
  }
  const int fd = open(host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    FailWithErrno(errno);
    return;
  }
  // The entry may have been replaced between the look and the open.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    refuse();
    return;
  }
  file.fd = fd;
}

std::int64_t PositionedSize(const PositionedFile& file) {
  if (file.nul) return 0;
  struct stat info {};
  if (file.fd < 0 || fstat(file.fd, &info) != 0) {
    SetIoError(DosCode::DiskReadError);
    return -1;
  }
  return info.st_size;
}

long ReadPositioned(const PositionedFile& file, std::int64_t offset, char* out, std::size_t length) {
  if (file.nul) return 0;
  if (file.fd < 0 || offset < 0) {
    SetIoError(DosCode::DiskReadError);
    return -1;
  }
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = pread(file.fd, out + done, length - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetIoError(DosCode::DiskReadError);
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

void ClosePositioned(PositionedFile& file) {
  if (file.fd >= 0) close(file.fd);
  file = PositionedFile{};
}
