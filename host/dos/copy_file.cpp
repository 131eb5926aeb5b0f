#include "host/dos/copy_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/dos/attributes.h"
#include "host/dos/console_device.h"
#include "host/dos/dos_codes.h"
#include "host/dos/paths.h"
#include "host/dos/printer.h"
#include "host/dos/write_all.h"

namespace {

// Sends the source's bytes to a device: NUL takes them all, the printer and the console get
// them at once, and a serial port is never ready for them.
CopyOutcome CopyToDevice(int sourceFd, DeviceKind device) {
  PrinterPort printer;
  if (device == DeviceKind::Printer) PrinterOpen(printer);
  static char buffer[16384];
  CopyOutcome outcome = CopyOutcome::Copied;
  while (outcome == CopyOutcome::Copied) {
    ssize_t got = read(sourceFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) outcome = CopyOutcome::DeviceReadFault;
    if (got <= 0) break;
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    if (device == DeviceKind::Printer && PrinterWrite(printer, bytes) != 0) outcome = CopyOutcome::DeviceWriteFault;
    if (device == DeviceKind::Console) ConsoleDeviceWrite(bytes, false);
    if (device == DeviceKind::Serial) outcome = CopyOutcome::DeviceNotReady;
  }
  if (device == DeviceKind::Printer) PrinterClose(printer);
  return outcome;
}

// The temporary copy being written, for the signal handlers: its name in a static buffer, so
// that a handler removes it with nothing but unlink.
char temporaryName[PATH_MAX];
volatile sig_atomic_t temporaryPresent = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls. With the default disposition back, the signal raised again
// ends the program once the handler returns, as it would have without the handler.
void RemoveTemporaryAndEnd(int signal) {
  if (temporaryPresent != 0) unlink(temporaryName);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// While it lives, SIGINT, SIGTERM and SIGHUP remove the temporary copy before they end the
// program. A signal the program was started ignoring stays ignored.
class TemporaryRemovedOnSignals {
 public:
  TemporaryRemovedOnSignals() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &saved_[i]);
      if ((saved_[i].sa_flags & SA_SIGINFO) != 0 || saved_[i].sa_handler != SIG_DFL) continue;
      struct sigaction removing {};
      removing.sa_handler = RemoveTemporaryAndEnd;
      removing.sa_mask = EndingSignals();
      sigaction(kEndingSignals[i], &removing, nullptr);
    }
  }
  ~TemporaryRemovedOnSignals() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &saved_[i], nullptr);
  }
  TemporaryRemovedOnSignals(const TemporaryRemovedOnSignals&) = delete;
  TemporaryRemovedOnSignals& operator=(const TemporaryRemovedOnSignals&) = delete;

 private:
  struct sigaction saved_[std::size(kEndingSignals)] {};
};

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

// Writes the source's bytes into a new file beside the target, puts it on stable storage and
// renames it over the target. Gives 0 or errno.
int CopyToFile(int sourceFd, const struct stat& source, const std::string& target) {
  TemporaryRemovedOnSignals removal;
  int fd = -1;
  {
    EndingSignalsHeld held;
    const std::string temporary = HostFolderOf(target) + "/.COPY-XXXXXX";
    if (temporary.size() >= sizeof temporaryName) return ENAMETOOLONG;
    std::memcpy(temporaryName, temporary.c_str(), temporary.size() + 1);
    fd = mkostemp(temporaryName, O_CLOEXEC);
    if (fd < 0) return errno;
    temporaryPresent = 1;
  }
  int err = 0;
  static char buffer[65536];
  while (err == 0) {
    ssize_t got = read(sourceFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) err = errno;
    if (got <= 0) break;
    err = WriteAllBytes(fd, std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  // The source's permission bits less the umask, as a copy made by name gets them; never
  // set-user-ID, set-group-ID or sticky, which would hand the copier's rights to its owner.
  if (err == 0 && fchmod(fd, source.st_mode & 0777 & ~CurrentUmask()) != 0) err = errno;
  const timespec stamps[2] = {source.st_atim, source.st_mtim};
  if (err == 0 && futimens(fd, stamps) != 0) err = errno;
  if (err == 0 && fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  {
    EndingSignalsHeld held;
    if (err == 0 && rename(temporaryName, target.c_str()) != 0) err = errno;
    if (err != 0) unlink(temporaryName);
    temporaryPresent = 0;
  }
  if (err == 0) SyncFolderOf(target);
  return err;
}

CopyOutcome CopyOpenSource(int sourceFd, const struct stat& sourceInfo, std::string_view destination) {
  HostPath target = MapDosPath(destination);
  if (target.error == DosCode::PathNotFound) return CopyOutcome::PathNotFound;
  if (target.error != 0) return CopyOutcome::CreationError;
  if (target.device != DeviceKind::None) return CopyToDevice(sourceFd, target.device);
  struct stat targetInfo {};
  const bool exists = stat(target.path.c_str(), &targetInfo) == 0;
  if (exists && targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
    return CopyOutcome::OntoItself;
  }
  if (exists && S_ISDIR(targetInfo.st_mode)) return CopyOutcome::CreationError;
  // Neither a read-only file nor an entry that is no file (a FIFO, a socket, a device) is
  // replaced.
  if (exists && (!S_ISREG(targetInfo.st_mode) || IsReadOnlyOnHost(targetInfo) || access(target.path.c_str(), W_OK) != 0)) {
    return CopyOutcome::AccessDenied;
  }
  const int err = CopyToFile(sourceFd, sourceInfo, target.path);
  if (err == 0) return CopyOutcome::Copied;
  return err == ENOSPC || err == EDQUOT || err == EFBIG ? CopyOutcome::DiskFull : CopyOutcome::CreationError;
}

}  // namespace

CopyOutcome CopyDosFile(std::string_view source, std::string_view destination) {
  HostPath from = MapDosPath(source);
  if (from.error != 0 || from.device != DeviceKind::None) return CopyOutcome::SourceNotFound;
  // Opened without waiting: a FIFO nobody writes must not hold the copy.
  const int sourceFd = open(from.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat sourceInfo {};
  if (sourceFd < 0 || fstat(sourceFd, &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode)) {
    if (sourceFd >= 0) close(sourceFd);
    return CopyOutcome::SourceNotFound;
  }
  if (!S_ISREG(sourceInfo.st_mode)) {
    close(sourceFd);
    return CopyOutcome::SourceAccessDenied;
  }
  const CopyOutcome outcome = CopyOpenSource(sourceFd, sourceInfo, destination);
  close(sourceFd);
  return outcome;
}
