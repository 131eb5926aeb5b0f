#include "host/dos/copy_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos/dos_codes.h"
#include "host/dos/paths.h"
#include "host/dos/printer.h"
#include "host/dos/write_all.h"

namespace {

// The folder part of a host path, for the temporary file beside the destination.
std::string HostFolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Sends the source's bytes to a device: NUL takes them all, the printer gets them at once.
bool CopyToDevice(int sourceFd, DeviceKind device) {
  PrinterPort printer;
  if (device == DeviceKind::Printer) PrinterOpen(printer);
  static char buffer[16384];
  bool ok = true;
  while (ok) {
    ssize_t got = read(sourceFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (device == DeviceKind::Printer &&
        PrinterWrite(printer, std::string_view(buffer, static_cast<std::size_t>(got))) != 0) {
      ok = false;
    }
  }
  if (device == DeviceKind::Printer) PrinterClose(printer);
  return ok;
}

// Writes the source's bytes into a new file beside the target and renames it over the
// target. Gives 0 or errno.
int CopyToFile(int sourceFd, const struct stat& source, const std::string& target) {
  std::string temporary = HostFolderOf(target) + "/.COPY-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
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
  if (err == 0 && fchmod(fd, source.st_mode & 07777) != 0) err = errno;
  const timespec stamps[2] = {source.st_atim, source.st_mtim};
  if (err == 0 && futimens(fd, stamps) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) unlink(temporary.c_str());
  return err;
}

CopyOutcome CopyOpenSource(int sourceFd, const struct stat& sourceInfo, std::string_view destination) {
  HostPath target = MapDosPath(destination);
  if (target.error == DosCode::PathNotFound) return CopyOutcome::PathNotFound;
  if (target.error != 0) return CopyOutcome::CreationError;
  if (target.device != DeviceKind::None) {
    if (CopyToDevice(sourceFd, target.device)) return CopyOutcome::Copied;
    return target.device == DeviceKind::Printer ? CopyOutcome::DeviceWriteFault : CopyOutcome::DeviceReadFault;
  }
  struct stat targetInfo {};
  const bool exists = stat(target.path.c_str(), &targetInfo) == 0;
  if (exists && targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
    return CopyOutcome::OntoItself;
  }
  if (exists && S_ISDIR(targetInfo.st_mode)) return CopyOutcome::CreationError;
  if (exists && access(target.path.c_str(), W_OK) != 0) return CopyOutcome::AccessDenied;
  const int err = CopyToFile(sourceFd, sourceInfo, target.path);
  if (err == 0) return CopyOutcome::Copied;
  return err == ENOSPC ? CopyOutcome::DiskFull : CopyOutcome::CreationError;
}

}  // namespace

CopyOutcome CopyDosFile(std::string_view source, std::string_view destination) {
  HostPath from = MapDosPath(source);
  struct stat sourceInfo {};
  int sourceFd = -1;
  if (from.error == 0 && from.device == DeviceKind::None) {
    sourceFd = open(from.path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (sourceFd < 0 || fstat(sourceFd, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
    if (sourceFd >= 0) close(sourceFd);
    return CopyOutcome::SourceNotFound;
  }
  const CopyOutcome outcome = CopyOpenSource(sourceFd, sourceInfo, destination);
  close(sourceFd);
  return outcome;
}
