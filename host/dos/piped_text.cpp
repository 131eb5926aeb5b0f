// SPDX-License-Identifier: MIT
#include "host/dos/piped_text.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/dos/write_all.h"

namespace {

struct Piped {
  int pipe = -1;           // the piped text, moved off standard input
  int spool = -1;          // the temporary file, written at its end
  std::int64_t size = 0;
};

Piped& State() {
  static Piped piped;
  return piped;
}

// An unlinked file in `folder`: O_TMPFILE where the file system has it, else a name made
// and removed at once.
int MakeUnlinkedFile(const std::string& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/jotta-view-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  unlink(name.c_str());
  return fd;
}

int CopyThrough(int from, bool positioned) {
  static char buffer[256 * 1024];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = positioned ? pread(from, buffer, sizeof buffer, offset) : read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    offset += got;
    const int failed = WriteStandardOutput(std::string_view(buffer, static_cast<std::size_t>(got)));
    if (failed != 0) return failed;
  }
}

}  // namespace

bool StandardInputHasText() {
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) != 0) return false;
  return S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode);
}

int StartPipedText(PositionedFile& file) {
  Piped& piped = State();
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const int spool = MakeUnlinkedFile(folder);
  if (spool < 0) return errno;
  const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (terminal < 0) {
    const int error = errno;
    close(spool);
    return error;
  }
  const int pipe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (pipe < 0 || dup2(terminal, STDIN_FILENO) < 0) {
    const int error = errno;
    if (pipe >= 0) close(pipe);
    close(terminal);
    close(spool);
    return error;
  }
  close(terminal);
  // A second descriptor of the temporary file for reading: the viewer's own, closed by it.
  const int reader = fcntl(spool, F_DUPFD_CLOEXEC, 3);
  if (reader < 0) return errno;
  piped.pipe = pipe;
  piped.spool = spool;
  piped.size = 0;
  ClosePositioned(file);
  file.fd = reader;
  return 0;
}

bool TakePipedText() {
  Piped& piped = State();
  if (piped.pipe < 0) return false;
  static char buffer[64 * 1024];
  // At most a few MiB at a time, so that keys are answered while a fast writer goes on.
  for (int round = 0; round < 64; ++round) {
    struct pollfd ready {piped.pipe, POLLIN, 0};
    const int count = poll(&ready, 1, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return true;
    const ssize_t got = read(piped.pipe, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    bool ended = got <= 0;
    std::size_t done = 0;
    while (!ended && done < static_cast<std::size_t>(got)) {
      const ssize_t put = pwrite(piped.spool, buffer + done, static_cast<std::size_t>(got) - done,
                                 static_cast<off_t>(piped.size));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ended = true;  // a full disk: what was kept stays shown
        break;
      }
      done += static_cast<std::size_t>(put);
      piped.size += put;
    }
    if (ended) {
      close(piped.pipe);
      piped.pipe = -1;
      return false;
    }
  }
  return true;
}

bool PipedTextComing() { return State().pipe >= 0; }

bool PipedTextKept() { return State().spool >= 0; }

int ReopenPipedText(PositionedFile& file) {
  ClosePositioned(file);
  if (State().spool < 0) return EBADF;
  const int reader = fcntl(State().spool, F_DUPFD_CLOEXEC, 3);
  if (reader < 0) return errno;
  file.fd = reader;
  return 0;
}

int CopyStandardInputThrough() { return CopyThrough(STDIN_FILENO, false); }

int CopyFileThrough(const PositionedFile& file) {
  if (file.nul) return 0;
  return CopyThrough(file.fd, true);
}

std::string_view ErrnoText(int error) { return std::strerror(error); }

