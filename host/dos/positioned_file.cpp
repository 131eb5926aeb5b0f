// SPDX-License-Identifier: MIT
#include "host/dos/positioned_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos/file_layer.h"
#include "host/dos/io_result.h"
#include "host/dos/paths.h"
#include "host/dos/program_face.h"

// Opens regular files read-only by DOS name and reads them by byte offset, so no read depends on
// where an earlier one stopped. OpenPositioned fills the PositionedFile that the size and read
// calls take; NUL gets a flag instead of a descriptor and reads as an empty file. Failures are
// left as the pending code, where the first one stays until IoResult clears it.
std::size_t LongestReadName(std::string_view name) {
  return HostFace() && name.starts_with('/') ? HostPathNameLength : FileNameLength;
}

void OpenPositioned(PositionedFile& file, std::string_view dosName, bool* notAFile) {
  ClosePositioned(file);
  if (notAFile != nullptr) *notAFile = false;
  const auto refuse = [notAFile] {
    if (notAFile != nullptr) *notAFile = true;
    SetIoError(DosCode::AccessDenied);
  };
  HostPath host;
  if (!BeginHostOpen(dosName, host, LongestReadName(dosName))) return;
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
    SetIoErrorFromErrno(errno);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    refuse();
    return;
  }
  // O_NONBLOCK keeps this from waiting for a writer should a FIFO have taken the name since the
  // stat.
  const int fd = open(host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    SetIoErrorFromErrno(errno);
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
  // pread may give less than asked, so the loop goes on until `length` or the end of the file.
  // With 100 bytes in the file, offset 90 and length 20, it gets 10, then 0, and returns 10 with
  // no error set.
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

// Compares device and inode, so a file rewritten in place has not moved, while another file
// renamed over it has. False also covers a name that can't be looked up now; no code is left
// pending.
bool PositionedNameMoved(const PositionedFile& file, std::string_view dosName) {
  if (file.fd < 0) return false;
  const HostPath host = MapDosPath(dosName);
  if (host.error != 0 || host.device != DeviceKind::None) return false;
  struct stat named {};
  struct stat open {};
  if (stat(host.path.c_str(), &named) != 0 || fstat(file.fd, &open) != 0) return false;
  return named.st_dev != open.st_dev || named.st_ino != open.st_ino;
}
