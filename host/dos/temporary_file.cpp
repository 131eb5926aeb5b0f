// SPDX-License-Identifier: MIT
#include "host/dos/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "host/dos/write_all.h"

namespace {

constexpr char kPrefix[] = ".JOTTA-";
constexpr std::size_t kHostLength = 16;

// The temporary file, for the signal handlers: its name in a static buffer, so that a
// handler removes it with nothing but unlink.
char temporaryName[PATH_MAX];
volatile sig_atomic_t temporaryPresent = 0;
char lockName[PATH_MAX];
volatile sig_atomic_t lockPresent = 0;
// How long a lock file may stand before it is taken as left by a holder that is gone.
constexpr std::time_t kLockLifetime = 60;

// Every signal whose default ends the program and that a program can catch.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                                  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
                                  SIGSTKFLT,
#endif
#ifdef SIGPWR
                                  SIGPWR,
#endif
};
constexpr int kLastSignal = 65;
struct sigaction savedHandling[kLastSignal + 1];
bool handlersInstalled = false;

template <typename Each>
void ForEachEndingSignal(Each each) {
  for (int signal : kEndingSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && signal <= kLastSignal; ++signal) each(signal);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&set](int signal) { sigaddset(&set, signal); });
  return set;
}

// Only async-signal-safe calls. The handling that was there before goes on: a handler of
// the program's own (the terminal's, which gives the terminal back), or the default, raised
// again once this returns.
void RemoveTemporaryFirst(int signal, siginfo_t* info, void* context) {
  if (temporaryPresent != 0) unlink(temporaryName);
  temporaryPresent = 0;
  if (lockPresent != 0) unlink(lockName);
  lockPresent = 0;
  const struct sigaction& before = savedHandling[signal];
  sigaction(signal, &before, nullptr);
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    before.sa_sigaction(signal, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
  } else if (before.sa_handler == SIG_DFL) {
    raise(signal);
  }
}

void InstallHandlers() {
  if (handlersInstalled) return;
  ForEachEndingSignal([](int signal) {
    struct sigaction& before = savedHandling[signal];
    sigaction(signal, nullptr, &before);
    // A signal the program was started ignoring stays ignored.
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) return;
    struct sigaction removing {};
    removing.sa_sigaction = RemoveTemporaryFirst;
    removing.sa_flags = SA_SIGINFO;
    removing.sa_mask = EndingSignals();
    sigaction(signal, &removing, nullptr);
  });
  handlersInstalled = true;
}

void RestoreHandlers() {
  if (!handlersInstalled) return;
  ForEachEndingSignal([](int signal) {
    const struct sigaction& before = savedHandling[signal];
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) return;
    sigaction(signal, &before, nullptr);
  });
  handlersInstalled = false;
}

// Holds the ending signals back while the temporary file and its name in the buffer change
// together.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    const sigset_t ending = EndingSignals();
    sigprocmask(SIG_BLOCK, &ending, &saved_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_{};
};

// This machine's name as temporary names carry it: no "-" or "/" in it, at most 16
// characters.
std::string HostPart() {
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "host");
  std::string part;
  for (const char* c = host; *c != '\0' && part.size() < kHostLength; ++c) part += (*c == '-' || *c == '/') ? '_' : *c;
  return part;
}

// Removes the temporary files in `folder` that a process of this machine made and that
// outlived it.
void RemoveStaleTemporaries(const std::string& folder, const std::string& host) {
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  const std::string mine = kPrefix + host + "-";
  while (const dirent* entry = readdir(entries)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(mine)) continue;
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name + mine.size(), &end, 10);
    if (pid <= 0 || end == nullptr || *end != '-' || std::strlen(end) != 7) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(entries), entry->d_name, 0);
  }
  closedir(entries);
}

// A program that ends while its temporary file is there (a failed operation that had to
// succeed) removes it.
void RemoveAtExit() {
  if (temporaryPresent != 0) unlink(temporaryName);
  temporaryPresent = 0;
  if (lockPresent != 0) unlink(lockName);
  lockPresent = 0;
}

void RemovedAtExit() {
  static const bool registered = std::atexit(RemoveAtExit) == 0;
  (void)registered;
}

// Whether the lock file open as `fd` was left by a holder that is gone: a process of this
// machine that no longer runs, or a lock older than its lifetime.
bool LeftByAHolderGone(int fd, const struct stat& info, const std::string& host) {
  char content[128] = {};
  const ssize_t got = pread(fd, content, sizeof content - 1, 0);
  const std::string_view text(content, got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos && text.substr(0, blank) == host) {
    const long pid = std::strtol(content + blank + 1, nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  }
  return std::time(nullptr) - info.st_mtime > kLockLifetime;
}

}  // namespace

int MakeTemporaryBeside(const std::string& target, std::string& name, int flags) {
  const std::string folder = HostFolderOf(target);
  const std::string host = HostPart();
  RemoveStaleTemporaries(folder, host);
  name = folder + "/" + kPrefix + host + "-" + std::to_string(getpid()) + "-XXXXXX";
  if (name.size() >= sizeof temporaryName) {
    errno = ENAMETOOLONG;
    return -1;
  }
  EndingSignalsHeld held;
  std::memcpy(temporaryName, name.c_str(), name.size() + 1);
  const int fd = mkostemp(temporaryName, flags);
  if (fd < 0) return -1;
  name = temporaryName;
  temporaryPresent = 1;
  InstallHandlers();
  RemovedAtExit();
  return fd;
}

int PlaceTemporary(const std::string& target, bool replace) {
  EndingSignalsHeld held;
  int err = 0;
  if (replace) {
    if (rename(temporaryName, target.c_str()) != 0) err = errno;
  } else if (link(temporaryName, target.c_str()) != 0) {
    err = errno;
  }
  if (temporaryPresent != 0 && (err != 0 || !replace)) unlink(temporaryName);
  temporaryPresent = 0;
  if (lockPresent == 0) RestoreHandlers();
  return err;
}

void DropTemporary() {
  EndingSignalsHeld held;
  if (temporaryPresent != 0) unlink(temporaryName);
  temporaryPresent = 0;
  if (lockPresent == 0) RestoreHandlers();
}

bool TakeLockFile(const std::string& path) {
  if (lockPresent != 0 || path.size() >= sizeof lockName) return false;
  const std::string host = HostPart();
  const std::string content = host + " " + std::to_string(getpid()) + "\n";
  const std::time_t deadline = std::time(nullptr) + kLockLifetime + 5;
  long waitedMicroseconds = 200;
  while (std::time(nullptr) <= deadline) {
    {
      EndingSignalsHeld held;
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) {
        std::memcpy(lockName, path.c_str(), path.size() + 1);
        lockPresent = 1;
        InstallHandlers();
        RemovedAtExit();
        (void)WriteAllBytes(fd, content);
        close(fd);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    const int held = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (held >= 0 && fstat(held, &info) == 0 && LeftByAHolderGone(held, info, host)) {
      // Removed only while it is still the lock that was judged.
      struct stat now {};
      if (stat(path.c_str(), &now) == 0 && now.st_ino == info.st_ino && now.st_mtime == info.st_mtime) unlink(path.c_str());
      close(held);
      continue;
    }
    if (held >= 0) close(held);
    timespec pause{0, waitedMicroseconds * 1000};
    nanosleep(&pause, nullptr);
    if (waitedMicroseconds < 20000) waitedMicroseconds *= 2;
  }
  return false;
}

void GiveUpLockFile() {
  EndingSignalsHeld held;
  if (lockPresent != 0) unlink(lockName);
  lockPresent = 0;
  if (temporaryPresent == 0) RestoreHandlers();
}
