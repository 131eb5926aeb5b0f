// SPDX-License-Identifier: MIT
#include "host/dos/file_replacing.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/dos/attributes.h"
#include "host/dos/file_layer.h"
#include "host/dos/temporary_file.h"
#include "host/dos/write_all.h"

namespace {

// Opens a hidden file beside `target` as `file`, made aside, with `mode`'s permission bits.
// Gives false, with the code pending, when it cannot be made.
bool MakeAside(TextFile& file, const std::string& target, mode_t mode) {
  FileState& state = State(file);
  std::string temporary;
  const int fd = MakeTemporaryBeside(target, temporary, O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    SetIoErrorFromErrno(errno);
    return false;
  }
  fchmod(fd, mode);
  struct stat info {};
  fstat(fd, &info);
  Take(file, fd, FileMode::Output, info);
  state.aside = true;
  state.asidePath = std::move(temporary);
  return true;
}

// A replacement belongs to whom the file it replaces belonged (an installation run by root
// leaves a user's AUTOEXEC.BAT the user's); where that cannot be given, to its maker.
void KeepOwner(TextFile& file, const struct stat& existing) {
  FileState& state = State(file);
  struct stat made {};
  if (fstat(state.fd, &made) != 0 || (made.st_uid == existing.st_uid && made.st_gid == existing.st_gid)) return;
  if (fchown(state.fd, existing.st_uid, existing.st_gid) == 0) fchmod(state.fd, existing.st_mode & 0777);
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
    SetIoErrorFromErrno(errno);
    return false;
  }
  if (S_ISDIR(existing.st_mode) || IsReadOnlyOnHost(existing)) {
    SetIoError(DosCode::AccessDenied);
    return false;
  }
  // A file with more than one name (a hard link) is written in place, as editors do, so
  // that every name keeps it; it is synced at its close.
  plain = !S_ISREG(existing.st_mode) || existing.st_nlink > 1;
  char* real = realpath(host.path.c_str(), nullptr);
  if (real != nullptr) {
    host.path = real;
    std::free(real);
  }
  return true;
}

}  // namespace

void CreateReplacing(TextFile& file) {
  FileState& state = State(file);
  HostPath host;
  struct stat existing {};
  bool plain = false;
  if (!BeginReplacing(file, host, existing, plain)) return;
  if (plain) {
    CreateFile(file);
    return;
  }
  state.hostPath = host.path;
  const mode_t mode = existing.st_mode != 0 ? existing.st_mode & 0777 : 0666 & ~CurrentUmask();
  if (!MakeAside(file, host.path, mode)) return;
  if (existing.st_mode != 0) KeepOwner(file, existing);
  state.replaces = true;
}

void OpenForAppendingReplacing(TextFile& file) {
  FileState& state = State(file);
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
  state.hostPath = host.path;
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
    const int err = got < 0 ? errno : got == 0 ? EIO : WriteAllBytes(state.fd, std::string_view(buffer, static_cast<std::size_t>(got)));
    if (err != 0) {
      SetIoErrorFromErrno(err);
      DropAside(file);
      made = false;
    }
    at += got > 0 ? got : 0;
  }
  close(old);
  if (made) state.replaces = true;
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
    SetIoErrorFromErrno(err);
    return;
  }
  struct stat info {};
  fstat(fd, &info);
  Take(file, fd, FileMode::Output, info);
  State(file).aside = true;
}

void PlaceFile(TextFile& file) {
  FileState& state = State(file);
  if (state.mode == FileMode::Closed) {
    SetIoError(DosCode::FileNotOpen);
    return;
  }
  if (!state.aside) return;
  HostPath host;
  if (IoPending() || !MapName(file, host)) {
    DropAside(file);
    return;
  }
  // What was written is on stable storage, and stamped, before the name appears.
  if (state.written) StampWritten(file);
  if (fdatasync(state.fd) != 0 && errno != EINVAL) {
    SetIoErrorFromErrno(errno);
    DropAside(file);
    return;
  }
  int linked = 0;
  if (state.asidePath.empty()) {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", state.fd);
    linked = linkat(AT_FDCWD, self, AT_FDCWD, host.path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : NameTakenOr(errno, host.path);
  } else {
    linked = PlaceTemporary(host.path, false);
    state.asidePath.clear();
  }
  if (linked != 0) {
    // EEXIST, the name made meanwhile, is code 5.
    SetIoErrorFromErrno(linked);
    DropAside(file);
    return;
  }
  state.aside = false;
  state.uncommitted = false;
  SyncFolderOf(host.path);
}
