// SPDX-License-Identifier: MIT
// What the file layer's own units (files, file_locks, file_replacing, positioned_file)
// share, and no program includes: a text file's state, the one preamble of every open, the
// look at what an open gave, the end-of-file mark, the stamp, the write's lock.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "host/dos/file_locks.h"
#include "host/dos/files.h"

struct FileLayer {
  static FileState& Of(TextFile& file) { return file.state_; }
  static const FileState& Of(const TextFile& file) { return file.state_; }
};
inline FileState& State(TextFile& file) { return FileLayer::Of(file); }
inline const FileState& State(const TextFile& file) { return FileLayer::Of(file); }

// The byte that ends a text where it stands.
inline constexpr char kEndMark = 26;

// The file's times as the file system holds them, or false. Asked of the kernel directly: a
// clock faked by preloading (faketime) also shifts the times that the C library's stat
// gives, but not those that futimens sets, and a file's stamp must read back as it was set.
// `fresh` asks the server itself, past any cache of this machine (a shared folder, where
// another machine may have written since).
bool StoredTimes(int fd, timespec& accessed, timespec& modified, bool fresh = false);

// Everything but the name: the state of a closed file.
void ResetFile(TextFile& file);

// The one preamble of every open: the screen brought up to date, and `dosName` mapped onto
// the host. Gives false, with the code pending, when it maps onto nothing. A name that
// would have to be cut names no file: cut, it would name another one.
bool BeginHostOpen(std::string_view dosName, HostPath& host);
// A text file's open begins so: the file closed (DOS opens a file that is open already only
// after closing it), the preamble, and a device that the name gives opened. Gives true when
// `host.path` is left to open.
bool BeginOpen(TextFile& file, FileMode mode, HostPath& host);
// The mapping alone, for a file that is open already.
bool MapName(const TextFile& file, HostPath& host);

bool IsPipe(mode_t mode);
// open() that never waits: a FIFO nobody writes or reads opens at once or fails.
int OpenNoWait(const std::string& path, int flags);
// Gives `fd`, what an open of `path` gave, back when the open succeeded and its entry may be
// used for `mode`: a folder never; for reading, a regular file only; for writing, no
// read-only file. Otherwise closes it and gives -1 with the code pending. `info` receives
// the entry's status.
int Opened(int fd, const std::string& path, FileMode mode, struct stat& info);
// The open descriptor `fd` becomes the file's.
void Take(TextFile& file, int fd, FileMode mode, const struct stat& info);

// Creates `path` as a new entry (O_EXCL) and commits the folder's new name. Gives false,
// with nothing pending, when an entry of that name exists.
bool CreateEntry(TextFile& file, const std::string& path);

// Where the first end-of-file mark among the file's last bytes stands, or -1.
off_t EndMarkAt(int fd, off_t size);

// DOS stamps a file it wrote from its own clock when it commits or closes it.
void StampWritten(const TextFile& file);

// The lock file that stands in for the lock of `hostPath` where locks may stay local: a
// hidden name beside it.
std::string LockFileOf(const std::string& hostPath);

// Whether the file system of `fd` may keep its locks to this machine.
bool LocksMayStayLocal(int fd);

// Takes the file's lock for one write, unless LockFile holds it already or the file is made
// aside (no other program can reach it).
class WriteLock {
 public:
  explicit WriteLock(TextFile& file) : file_(file), taken_(State(file).regular && !State(file).locked && !State(file).aside) {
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

// Closes a file made aside and never placed: nothing of it ever appears.
void DropAside(TextFile& file);
