// SPDX-License-Identifier: MIT
// The printer device: a host file named by JOTTA_PRN, else a pipe into lp, else absent.
#include "host/dos/printer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/dos/io_result.h"
#include "host/dos/spawn.h"
#include "host/dos/write_all.h"


namespace {

// The first executable `name` in a folder of PATH, or "" when there is none.
std::string FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view folders = path;
  while (true) {
    std::size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
    candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

// Starts the spooler reading from a pipe; gives the pipe's write end, or -1. The spooler's
// own messages ("request id is ...") would land on the installer's screen, so they go to
// /dev/null.
int StartSpooler(const std::string& spooler, int& childPid) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(spooler.c_str()), nullptr};
  pid_t pid = -1;
  int err = SpawnWithDefaultSignals(pid, spooler.c_str(), &actions, argv);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (err != 0) {
    close(ends[1]);
    return -1;
  }
  childPid = pid;
  return ends[1];
}

// Writes the bytes; gives 0 or errno. A spooler that has gone away must fail the write, not
// kill the program.
int WriteToPrinter(int fd, std::string_view bytes) {
  SigpipeHeldBack held;
  return WriteAllBytes(fd, bytes);
}

}  // namespace

void PrinterOpen(PrinterPort& port) {
  port = PrinterPort{};
  const char* target = std::getenv("JOTTA_PRN");
  if (target != nullptr && *target != '\0') {
    // A file that cannot be opened is a printer that is not ready: every write says so. A
    // FIFO nobody reads is one too: opened without waiting, it fails (ENXIO), and a reader
    // that stops taking the lines fails the write instead of holding the program.
    port.fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    return;
  }
  std::string spooler = FindOnPath("lp");
  if (!spooler.empty()) port.fd = StartSpooler(spooler, port.spoolerPid);
}

int PrinterWrite(PrinterPort& port, std::string_view bytes) {
  if (port.fd < 0) return DosCode::DriveNotReady;
  int err = WriteToPrinter(port.fd, bytes);
  return err == 0 ? 0 : DosErrorFromErrno(err, HostOperation::Printer);
}

void PrinterClose(PrinterPort& port) {
  if (port.fd >= 0) close(port.fd);
  if (port.spoolerPid > 0) {
    int status = 0;
    while (waitpid(port.spoolerPid, &status, 0) == -1 && errno == EINTR) {
    }
  }
  port = PrinterPort{};
}
