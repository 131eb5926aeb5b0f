// SPDX-License-Identifier: MIT
// Writing to host descriptors: every byte of a buffer, a pipe whose reader has gone failing
// the write (EPIPE) instead of ending the program, and a folder's entries put on stable
// storage.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>

// Writes all of `bytes` to `fd`, going on after an interrupted or short write. Gives 0, or
// the errno of the write that failed (EIO for a write that took nothing).
int WriteAllBytes(int fd, std::string_view bytes);
// WriteAllBytes to standard output. A pipe or socket whose reader has gone fails the write
// (EPIPE) and the program goes on: what it reads and records never depends on who reads
// what it shows.
int WriteStandardOutput(std::string_view bytes);
int WriteStandardError(std::string_view bytes);

// Whether standard output is a terminal: asked once, since the descriptor stays what it is
// for the life of the program. The one answer every room asks.
bool StandardOutputIsTerminal();

// While one of these lives, SIGPIPE is held back, and a SIGPIPE that a write raised in the
// meantime is taken off again when it ends, so that a write to a pipe nobody reads fails
// with EPIPE and the program goes on.
class SigpipeHeldBack {
 public:
  SigpipeHeldBack();
  ~SigpipeHeldBack();
  SigpipeHeldBack(const SigpipeHeldBack&) = delete;
  SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

 private:
  sigset_t saved_{};
  bool wasPending_ = false;
};

// The host folder that holds `hostPath`: "." for a bare name, "/" for one in the root.
std::string HostFolderOf(const std::string& hostPath);

// Puts the entries of the folder that holds `hostPath` on stable storage (a new name in it
// survives a power cut). Gives 0 or errno.
int SyncFolderOf(const std::string& hostPath);

// What a failed link() or exclusive create of `path` meant: some shared folders (sshfs)
// give EPERM where the name is taken, so EPERM with an entry now under the name is EEXIST.
// Any other errno is given back as it is.
int NameTakenOr(int err, const std::string& path);
