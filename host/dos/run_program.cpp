// SPDX-License-Identifier: MIT
// RunProgram: DOS's "load and execute" on the host. The DOS path names a host executable,
// which is started directly (posix_spawn, never a shell) with the command tail as its one
// argument, and waited for.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/dos/codepage.h"
#include "host/dos/console_services.h"
#include "host/dos/paths.h"
#include "host/dos/io_result.h"
#include "host/dos/run_program.h"
#include "host/dos/spawn.h"


namespace {

// The most a DOS command tail can hold.
constexpr std::size_t MaxTail = 126;

void CallChildHook(bool before) {
  if (const ChildHook hook = RegisteredConsoleServices().aroundChild) hook(before);
}

// While the child runs, the terminal's interrupt and quit keys are the child's business:
// the parent ignores them (as system() does) and holds SIGCHLD back, and afterwards every
// disposition and the mask are as they were before.
class ParentSignalsAside {
 public:
  ParentSignalsAside() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, &savedMask_);
  }
  ~ParentSignalsAside() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  }
  ParentSignalsAside(const ParentSignalsAside&) = delete;
  ParentSignalsAside& operator=(const ParentSignalsAside&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
  sigset_t savedMask_{};
};

// Starts `program` with argv {program, argument}, the default disposition for every signal
// and nothing blocked, and waits for it. Gives 0 or the spawn's errno.
int SpawnAndWait(const std::string& program, const std::string& argument) {
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t child = -1;
  const int err = SpawnWithDefaultSignals(child, program.c_str(), nullptr, argv);
  if (err != 0) return err;

  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  return 0;
}

}  // namespace

int RunProgram(std::string_view file, std::string_view tail) {
  // A longer tail would reach the program cut: a COPY would then write to a destination
  // nobody named. Nothing is started.
  if (tail.size() > MaxTail) return DosCode::BadFormat;

  HostPath program = MapDosPath(file);
  // Tested before the terminal is handed over, so that a program that is not there costs the
  // screen nothing.
  if (program.error != 0 || program.device != DeviceKind::None || !IsExecutableFile(program.path)) {
    return DosCode::FileNotFound;
  }
  std::string argument = ToHostText(tail);

  int err = 0;
  CallChildHook(true);
  {
    ParentSignalsAside aside;
    err = SpawnAndWait(program.path, argument);
  }
  CallChildHook(false);
  return err == 0 ? 0 : DosErrorFromErrno(err, HostOperation::Start);
}
