#include "host/dos/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

#include "host/dos/printer.h"
#include "host/dos/slow_operation.h"

namespace {

constexpr char kEndMark = 26;
// Appending looks for an end-of-file mark among this many last bytes, never more, so that
// opening a large log costs what opening a small one costs.
constexpr off_t kEndMarkWindow = 128;

void FailWithErrno(int err) { SetIoError(DosErrorFromErrno(err)); }

// The file's times as the file system holds them. Asked of the kernel directly: a clock
// faked by preloading (faketime) also shifts the times that the C library's stat gives, but
// not those that futimens sets, and a file's stamp must read back as it was set.
bool StoredTimes(int fd, timespec& accessed, timespec& modified) {
  struct statx info {};
  if (syscall(SYS_statx, fd, "", AT_EMPTY_PATH, STATX_ATIME | STATX_MTIME, &info) != 0) return false;
  accessed = {info.stx_atime.tv_sec, info.stx_atime.tv_nsec};
  modified = {info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec};
  return true;
}

void ResetFile(TextFile& file) {
  file.mode = FileMode::Closed;
  file.device = DeviceKind::None;
  file.fd = -1;
  file.printer = PrinterPort{};
  file.written = false;
  file.writtenAt = 0;
  file.bufferLength = 0;
  file.bufferPos = 0;
  file.sawEndMark = false;
}

// DOS opens a file that is open already only after closing it.
void CloseIfOpen(TextFile& file) {
  if (file.mode != FileMode::Closed) CloseFile(file);
}

// Maps the file's name onto the host; gives false, with the code pending, when it maps onto
// nothing.
bool MapName(TextFile& file, HostPath& host) {
  host = MapDosPath(file.name.View().substr(0, 79));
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

// Opens with `flags`; a folder in the file's place is refused as DOS refuses it. `size`, when
// given, receives the file's size.
bool OpenHost(TextFile& file, const std::string& path, int flags, FileMode mode, off_t* size = nullptr) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    FailWithErrno(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    SetIoError(DosCode::AccessDenied);
    return false;
  }
  file.fd = fd;
  file.mode = mode;
  if (size != nullptr) *size = info.st_size;
  return true;
}

void CreateWith(TextFile& file, int flags) {
  CloseIfOpen(file);
  BeforeSlowOperation();
  HostPath host;
  if (!MapName(file, host)) return;
  if (OpenDevice(file, host.device, FileMode::Output)) return;
  OpenHost(file, host.path, O_WRONLY | O_CREAT | O_APPEND | flags, FileMode::Output);
}

// Cuts the file at the first end-of-file mark among its last bytes. The cut is no new
// content, so the file keeps the date of its last real write.
void CutAtEndMark(int fd, off_t size) {
  if (size == 0) return;
  const off_t window = size < kEndMarkWindow ? size : kEndMarkWindow;
  char tail[kEndMarkWindow];
  const off_t start = size - window;
  const ssize_t got = pread(fd, tail, static_cast<std::size_t>(window), start);
  if (got <= 0) return;
  const void* mark = std::memchr(tail, kEndMark, static_cast<std::size_t>(got));
  if (mark == nullptr) return;
  const off_t at = start + (static_cast<const char*>(mark) - tail);
  timespec times[2];
  const bool known = StoredTimes(fd, times[0], times[1]);
  if (ftruncate(fd, at) != 0) {
    FailWithErrno(errno);
    return;
  }
  if (known) futimens(fd, times);
}

// Writes all of the pieces in one call where the host allows it; an interrupted or short
// write goes on with the rest.
bool WriteAll(int fd, iovec* pieces, int count) {
  while (count > 0) {
    const ssize_t wrote = writev(fd, pieces, count);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      FailWithErrno(errno);
      return false;
    }
    if (wrote == 0) {
      SetIoError(DosCode::DiskWriteError);
      return false;
    }
    auto left = static_cast<std::size_t>(wrote);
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
  return true;
}

void WriteBytes(TextFile& file, std::string_view text, bool lineEnd) {
  if (IoPending()) return;
  if (file.mode != FileMode::Output) {
    SetIoError(file.mode == FileMode::Closed ? DosCode::FileNotOpen : DosCode::NotOpenForOutput);
    return;
  }
  if (file.device == DeviceKind::Nul) return;
  if (file.device == DeviceKind::Printer) {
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
    return;
  }
  iovec pieces[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>("\r\n"), 2}};
  iovec* first = text.empty() ? pieces + 1 : pieces;
  const int count = (lineEnd ? 2 : 1) - (text.empty() ? 1 : 0);
  if (count == 0) return;
  file.written = true;
  file.writtenAt = ClockNow();
  WriteAll(file.fd, first, count);
}

// Refills the read buffer; gives false at the end of the file or on a failed read.
bool Fill(TextFile& file) {
  if (file.sawEndMark) return false;
  for (;;) {
    const ssize_t got = read(file.fd, file.buffer, sizeof file.buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetIoError(DosCode::DiskReadError);
      return false;
    }
    file.bufferLength = static_cast<int>(got);
    file.bufferPos = 0;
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

}  // namespace

void AssignFile(TextFile& file, std::string_view dosName) {
  CloseIfOpen(file);
  ResetFile(file);
  file.name.Assign(dosName.substr(0, 79));
}

bool AssignWholeFileName(TextFile& file, std::string_view dosName) {
  if (dosName.size() > 79) {
    SetIoError(DosCode::PathNotFound);
    return false;
  }
  AssignFile(file, dosName);
  return true;
}

void OpenForReading(TextFile& file) {
  CloseIfOpen(file);
  BeforeSlowOperation();
  HostPath host;
  if (!MapName(file, host)) return;
  if (host.device == DeviceKind::Printer) {
    SetIoError(DosCode::AccessDenied);
    return;
  }
  if (OpenDevice(file, host.device, FileMode::Input)) return;
  if (OpenHost(file, host.path, O_RDONLY, FileMode::Input)) {
    file.bufferLength = 0;
    file.bufferPos = 0;
    file.sawEndMark = false;
  }
}

void CreateFile(TextFile& file) { CreateWith(file, O_TRUNC); }

void CreateNewFile(TextFile& file) { CreateWith(file, O_EXCL); }

namespace {

// OpenForAppending with no code pending: every code it leaves is its own.
void OpenForAppendingAfresh(TextFile& file) {
  HostPath host;
  if (!MapName(file, host)) return;
  if (OpenDevice(file, host.device, FileMode::Output)) return;
  // Read access is for finding the end mark; a file that allows writing alone is appended
  // to as it is.
  off_t size = 0;
  if (!OpenHost(file, host.path, O_RDWR | O_APPEND, FileMode::Output, &size)) {
    const int code = IoResult();
    if (code != DosCode::AccessDenied) {
      SetIoError(code);
      return;
    }
    OpenHost(file, host.path, O_WRONLY | O_APPEND, FileMode::Output);
    return;
  }
  CutAtEndMark(file.fd, size);
  if (IoPending()) {
    close(file.fd);
    ResetFile(file);
  }
}

}  // namespace

void OpenForAppending(TextFile& file) {
  CloseIfOpen(file);
  BeforeSlowOperation();
  // A code left pending by an earlier failure stays pending (the first failure is kept),
  // but it neither stops this open nor undoes it, as it stops no create either.
  const int earlier = IoResult();
  OpenForAppendingAfresh(file);
  if (earlier != 0) {
    (void)IoResult();
    SetIoError(earlier);
  }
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
  if (file.fd >= 0) {
    if (file.written) {
      // DOS stamps a written file from its own clock when it is closed.
      const timespec stamp{ClockNow(), 0};
      const timespec times[2] = {stamp, stamp};
      futimens(file.fd, times);
    }
    if (close(file.fd) != 0 && errno != EINTR) FailWithErrno(errno);
  }
  const Text80 name = file.name;
  ResetFile(file);
  file.name = name;
}

TextEnding FileTextEnding(const TextFile& file) {
  if (file.fd < 0 || file.device != DeviceKind::None) return TextEnding::Other;
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return TextEnding::Other;
  if (info.st_size == 0) return TextEnding::Empty;
  char last = 0;
  if (pread(file.fd, &last, 1, info.st_size - 1) != 1) return TextEnding::Other;
  if (last == '\n') return TextEnding::LineFeed;
  if (last == '\r') return TextEnding::CarriageReturn;
  return TextEnding::Other;
}

FileDateTime FileStamp(TextFile& file) {
  std::time_t moment = ClockNow();
  if (file.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
  } else if (file.written) {
    moment = file.writtenAt;
  } else if (file.fd >= 0 && file.device == DeviceKind::None) {
    // Only a file has a last write of its own. A device (the printer's host file or spooler
    // pipe merely stands in for one) gets the present moment, as DOS gives for a device.
    timespec accessed{};
    timespec modified{};
    if (StoredTimes(file.fd, accessed, modified)) {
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

void OpenPositioned(PositionedFile& file, std::string_view dosName, bool* notAFile) {
  ClosePositioned(file);
  BeforeSlowOperation();
  if (notAFile != nullptr) *notAFile = false;
  const auto refuse = [notAFile] {
    if (notAFile != nullptr) *notAFile = true;
    SetIoError(DosCode::AccessDenied);
  };
  const HostPath host = MapDosPath(dosName.substr(0, 79));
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
