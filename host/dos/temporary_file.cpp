// SPDX-License-Identifier: MIT
#include "host/dos/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>

#include "host/dos/write_all.h"

namespace {

constexpr char kPrefix[] = ".JOTTA-";
constexpr std::size_t kHostLength = HOST_NAME_MAX;

// The temporary file, for the signal handlers: its name in a static buffer, so that a
// handler removes it with nothing but unlink.
char temporaryName[PATH_MAX];
volatile sig_atomic_t temporaryPresent = 0;
char lockName[PATH_MAX];
// What the lock file this program holds says, its maker and token: it is removed only while
// it still says so.
char lockContent[256];
std::size_t lockContentLength = 0;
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

// Removes the lock file this program holds, once it has read there its own maker and token:
// one that another program took meanwhile (judged abandoned) is left to that one. Only
// async-signal-safe calls.
void RemoveOwnLockFile() {
  if (lockPresent == 0) return;
  lockPresent = 0;
  const int fd = open(lockName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char content[sizeof lockContent];
  const ssize_t got = read(fd, content, sizeof content);
  close(fd);
  if (got == static_cast<ssize_t>(lockContentLength) && std::memcmp(content, lockContent, lockContentLength) == 0) unlink(lockName);
}

// Only async-signal-safe calls. The handling that was there before goes on: a handler of
// the program's own (the terminal's, which gives the terminal back), or the default, raised
// again once this returns.
void RemoveTemporaryFirst(int signal, siginfo_t* info, void* context) {
  if (temporaryPresent != 0) unlink(temporaryName);
  temporaryPresent = 0;
  RemoveOwnLockFile();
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

// This machine's name as temporary names carry it, whole: no "-" or "/" in it (a name cut
// short would let replicas named alike take each other's files for their own).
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
  RemoveOwnLockFile();
}

void RemovedAtExit() {
  static const bool registered = std::atexit(RemoveAtExit) == 0;
  (void)registered;
}

// This machine's full name, for the lock file's maker.
std::string FullHostName() {
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "host");
  for (char* c = host; *c != '\0'; ++c) {
    if (*c == ' ' || *c == '\n') *c = '_';
  }
  return host;
}

// This boot of the machine: a process id of another boot names no process of this one.
std::string BootId() {
  char id[64] = {};
  const int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  ssize_t got = fd < 0 ? -1 : read(fd, id, sizeof id - 1);
  if (fd >= 0) close(fd);
  while (got > 0 && (id[got - 1] == '\n' || id[got - 1] == ' ')) id[--got] = '\0';
  return got > 0 ? std::string(id) : std::string("-");
}

// A random token, so that two makers of one name and pid (replicas of one image, a pid
// used again) are told apart.
std::string RandomToken() {
  unsigned char bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long mixed = static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(getpid()) << 32);
    std::memcpy(bytes, &mixed, sizeof bytes);
  }
  char text[17];
  for (std::size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  return text;
}

// What a lock file found in the way is, judged from what it says: "host boot pid token".
enum class LockJudgement { Held, Abandoned, Unjudged };

LockJudgement Judge(std::string_view content, std::time_t age, const std::string& host, const std::string& boot) {
  if (age > kLockLifetime) return LockJudgement::Abandoned;
  std::string_view fields[4];
  std::size_t count = 0;
  while (!content.empty() && count < 4) {
    const std::size_t blank = content.find_first_of(" \n");
    fields[count++] = content.substr(0, blank);
    content.remove_prefix(blank == std::string_view::npos ? content.size() : blank + 1);
  }
  if (count < 4) return LockJudgement::Unjudged;
  if (fields[0] != host) return LockJudgement::Held;
  if (fields[1] != boot) return LockJudgement::Abandoned;
  char* end = nullptr;
  const std::string pidText(fields[2]);
  const long pid = std::strtol(pidText.c_str(), &end, 10);
  if (pid <= 0 || end == nullptr || *end != '\0') return LockJudgement::Unjudged;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return LockJudgement::Abandoned;
  return LockJudgement::Held;
}

long MillisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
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
    err = NameTakenOr(errno, target);
    // Without hard links (FAT, SMB), a rename that never replaces stands in, where the file
    // system has one.
    if (err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS) {
      if (renameat2(AT_FDCWD, temporaryName, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        temporaryPresent = 0;
        err = 0;
      } else if (errno == EEXIST) {
        err = EEXIST;
      }
    }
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

LockFileResult TakeLockFile(const std::string& path, LockFileTrouble& trouble, long troublePatienceMilliseconds,
                            long heldPatienceMilliseconds) {
  trouble = LockFileTrouble{};
  trouble.path = path;
  if (lockPresent != 0 || path.size() >= sizeof lockName) return LockFileResult::NotPossible;
  const std::string host = FullHostName();
  const std::string boot = BootId();
  const std::string content = host + " " + boot + " " + std::to_string(getpid()) + " " + RandomToken() + "\n";
  if (content.size() > sizeof lockContent) return LockFileResult::NotPossible;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  long pauseMicroseconds = 200;
  // The troubled lock file last seen (its inode) and since when, in milliseconds of the
  // wait: the grace is counted for that one lock file, not across holders that come and go.
  ino_t troubledInode = 0;
  long troubledSince = -1;
  for (;;) {
    {
      EndingSignalsHeld held;
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) {
        std::memcpy(lockName, path.c_str(), path.size() + 1);
        std::memcpy(lockContent, content.data(), content.size());
        lockContentLength = content.size();
        lockPresent = 1;
        InstallHandlers();
        RemovedAtExit();
        (void)WriteAllBytes(fd, content);
        close(fd);
        return LockFileResult::Taken;
      }
      if (NameTakenOr(errno, path) != EEXIST) return LockFileResult::NotPossible;
    }
    // The lock file in the way: read, judged, removed where its holder is gone.
    bool troubled = false;
    struct stat info {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) continue;  // given up that moment
    if (fd < 0) {
      troubled = true;
      trouble.what = "cannot be read";
      trouble.maker.clear();
      trouble.age = lstat(path.c_str(), &info) == 0 ? std::time(nullptr) - info.st_mtime : -1;
    } else {
      char text[256] = {};
      const ssize_t got = pread(fd, text, sizeof text - 1, 0);
      const bool looked = fstat(fd, &info) == 0;
      close(fd);
      std::string_view said(text, got > 0 ? static_cast<std::size_t>(got) : 0);
      if (!said.empty() && said.back() == '\n') said.remove_suffix(1);
      trouble.maker.assign(said);
      trouble.age = looked ? std::time(nullptr) - info.st_mtime : -1;
      // One that cannot be looked at is being given up (on some shared folders a file
      // removed cannot be looked at through a descriptor still open): tried again.
      if (!looked) continue;
      const LockJudgement judgement = Judge(said, trouble.age, host, boot);
      if (judgement == LockJudgement::Abandoned) {
        // Removed only while it is still the lock that was judged.
        struct stat now {};
        if (lstat(path.c_str(), &now) != 0) continue;
        if (now.st_dev == info.st_dev && now.st_ino == info.st_ino && now.st_mtime == info.st_mtime) {
          if (unlink(path.c_str()) == 0 || errno == ENOENT) continue;
          troubled = true;
          trouble.what = "cannot be removed";
        }
      } else if (judgement == LockJudgement::Unjudged) {
        troubled = true;
        trouble.what = said.empty() ? "is empty" : "cannot be judged";
      } else {
        trouble.what = "is held";
      }
    }
    const long waited = MillisecondsSince(start);
    if (!troubled) {
      troubledSince = -1;
    } else if (troubledSince < 0 || info.st_ino != troubledInode) {
      troubledSince = waited;
      troubledInode = info.st_ino;
    }
    const bool graceOver = troubled && waited - troubledSince >= troublePatienceMilliseconds;
    if (graceOver || waited >= heldPatienceMilliseconds) return LockFileResult::InTheWay;
    // Growing pauses: a holder keeps it for one entry, a few milliseconds.
    const timespec pause{0, pauseMicroseconds * 1000};
    nanosleep(&pause, nullptr);
    pauseMicroseconds = std::min(pauseMicroseconds * 2, 50000L);
  }
}

void GiveUpLockFile() {
  EndingSignalsHeld held;
  RemoveOwnLockFile();
  if (temporaryPresent == 0) RestoreHandlers();
}
