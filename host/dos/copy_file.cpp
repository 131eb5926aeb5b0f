// SPDX-License-Identifier: MIT
#include "host/dos/copy_file.h"

#include <fcntl.h>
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
#include "host/dos/temporary_file.h"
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

// Writes the source's bytes into a new file beside the target, puts it on stable storage and
// renames it over the target. Gives 0 or errno.
int CopyToFile(int sourceFd, const struct stat& source, const std::string& target) {
  std::string temporary;
  const int fd = MakeTemporaryBeside(target, temporary, O_CLOEXEC);
  if (fd < 0) return errno;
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
  if (err == 0) {
    err = PlaceTemporary(target, true);
  } else {
    DropTemporary();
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
