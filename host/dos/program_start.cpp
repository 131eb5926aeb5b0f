#include "host/dos/program_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Opens /dev/null as descriptor `fd`. The descriptors below it are open already, so open
// gives `fd` itself; dup2 makes sure. Inherited by programs started later, as DOS's are.
void OpenOnNull(int fd) {
  const int null = open("/dev/null", O_RDWR);
  if (null < 0 || null == fd) return;
  dup2(null, fd);
  close(null);
}

}  // namespace

void StartDosProgram() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!IsOpen(fd)) OpenOnNull(fd);
  }
  signal(SIGXFSZ, SIG_IGN);
}
