// SPDX-License-Identifier: MIT
#include "host/dos/program_start.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace {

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
  // One look at all three: a closed descriptor is reported as POLLNVAL.
  pollfd handles[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  if (poll(handles, 3, 0) > 0) {
    for (const pollfd& handle : handles) {
      if ((handle.revents & POLLNVAL) != 0) OpenOnNull(handle.fd);
    }
  }
  signal(SIGXFSZ, SIG_IGN);
}
