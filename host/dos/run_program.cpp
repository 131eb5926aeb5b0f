// SPDX-License-Identifier: MIT
// RunProgram: DOS's "load and execute" on the host. The DOS path names a host executable,
// which is started directly (posix_spawn, never a shell) with the command tail as its one
// argument, and waited for.
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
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
#include "host/dos/write_all.h"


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
    sigaction(SIGPIPE, &ignore, &savedPipe_);  // a child that stops reading its input
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, &savedMask_);
  }
  ~ParentSignalsAside() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
    sigaction(SIGPIPE, &savedPipe_, nullptr);
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  }
  ParentSignalsAside(const ParentSignalsAside&) = delete;
  ParentSignalsAside& operator=(const ParentSignalsAside&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
  struct sigaction savedPipe_ {};
  sigset_t savedMask_{};
};

void WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
}

// Starts `program` with argv {program, argument}, the default disposition for every signal
// and nothing blocked, and waits for it. Gives 0 or the spawn's errno.
int SpawnAndWait(const std::string& program, const std::string& argument) {
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t child = -1;
  const int err = SpawnWithDefaultSignals(child, program.c_str(), nullptr, argv);
  if (err != 0) return err;
  WaitFor(child);
  return 0;
}

}  // namespace

std::string FindHostProgram(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos) return IsExecutableFile(std::string(name)) ? std::string(name) : std::string{};
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + std::string(name);
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

int RunHostWords(const std::vector<std::string>& words, ProgramFeed feed, void* context) {
  if (words.empty()) return DosCode::FileNotFound;
  const std::string program = FindHostProgram(words[0]);
  if (program.empty()) return DosCode::FileNotFound;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int pipeEnds[2] = {-1, -1};
  if (feed != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) return DosErrorFromErrno(errno, HostOperation::Start);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (feed != nullptr) posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);

  int err = 0;
  CallChildHook(true);
  {
    ParentSignalsAside aside;
    pid_t child = -1;
    err = SpawnWithDefaultSignals(child, program.c_str(), &actions, argv.data());
    if (feed != nullptr) {
      close(pipeEnds[0]);
      char bytes[64 * 1024];
      for (std::size_t got = err == 0 ? feed(context, bytes, sizeof bytes) : 0; got > 0; got = feed(context, bytes, sizeof bytes)) {
        if (WriteAllBytes(pipeEnds[1], std::string_view(bytes, got)) != 0) break;  // the command stopped reading
      }
      close(pipeEnds[1]);
    }
    if (err == 0) WaitFor(child);
  }
  CallChildHook(false);
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? 0 : DosErrorFromErrno(err, HostOperation::Start);
}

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
