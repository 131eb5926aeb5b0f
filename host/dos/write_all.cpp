// SPDX-License-Identifier: MIT
#include "host/dos/write_all.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

// Sends whole buffers to descriptors and gives failures back as errno values. Standard output goes
// through the same loop, with SIGPIPE blocked around it only for a pipe or socket, so files and
// terminals skip the extra signal calls. The path helpers at the end serve code that creates
// names: one syncs the parent folder, another interprets a failed create.
int WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Nothing was taken and no errno is set; going on would retry the same bytes, perhaps forever.
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

namespace {

// Whether standard output is a pipe or a socket, the only outputs whose reader can go. Asked
// once: the descriptor stays what it is for the life of the program.
bool OutputMayLoseItsReader() {
  static const bool mayLose = [] {
    struct stat info {};
    return fstat(STDOUT_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
  }();
  return mayLose;
}

}  // namespace

bool StandardOutputIsTerminal() {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

int WriteStandardOutput(std::string_view bytes) {
  if (!OutputMayLoseItsReader()) return WriteAllBytes(STDOUT_FILENO, bytes);
  SigpipeHeldBack held;
  return WriteAllBytes(STDOUT_FILENO, bytes);
}

int WriteStandardError(std::string_view bytes) { return WriteAllBytes(STDERR_FILENO, bytes); }

namespace {

sigset_t PipeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace

SigpipeHeldBack::SigpipeHeldBack() {
  const sigset_t pipeSignal = PipeSignal();
  sigprocmask(SIG_BLOCK, &pipeSignal, &saved_);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE already pending here is not ours, so the destructor must leave it pending.
  wasPending_ = sigismember(&pending, SIGPIPE) == 1;
}

SigpipeHeldBack::~SigpipeHeldBack() {
  if (!wasPending_) {
    const sigset_t pipeSignal = PipeSignal();
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
      timespec noWait{};
      // The zero timeout takes the signal without waiting. This must come before the mask is
      // restored, or the pending SIGPIPE would be delivered then.
      while (sigtimedwait(&pipeSignal, nullptr, &noWait) == -1 && errno == EINTR) {
      }
    }
  }
  sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

std::string HostFolderOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

int SyncFolderOf(const std::string& hostPath) {
  const std::string folder = HostFolderOf(hostPath);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  // EINVAL means the file system cannot sync a folder, which counts as success.
  if (fsync(fd) != 0 && errno != EINVAL) err = errno;
  close(fd);
  return err;
}

int NameTakenOr(int err, const std::string& path) {
  struct stat entry {};
  // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
  if (err == EPERM && lstat(path.c_str(), &entry) == 0) return EEXIST;
  return err;
}
