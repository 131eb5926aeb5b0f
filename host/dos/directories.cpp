// SPDX-License-Identifier: MIT
#include "host/dos/directories.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos/io_result.h"
#include "host/dos/paths.h"
#include "host/dos/slow_operation.h"

namespace {

// A DOS path without a trailing "\" (the root keeps its own).
std::string_view WithoutTrailingSeparator(std::string_view path) {
  // Takes off one separator at a time, so "C:\LOG\\" becomes "C:\LOG". The tests for ":\" and ":/"
  // keep "C:\" whole, and the size test keeps a lone "\".
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && !path.ends_with(":\\") &&
         !path.ends_with(":/")) {
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace

void CreateDirectory(std::string_view dosPath) {
  BeforeSlowOperation();
  const HostPath host = MapDosPath(WithoutTrailingSeparator(dosPath));
  if (host.error != 0) {
    SetIoError(host.error);
    return;
  }
  if (host.device != DeviceKind::None) {
    SetIoError(DosCode::AccessDenied);
    return;
  }
  if (mkdir(host.path.c_str(), 0777) != 0) {
    // From mkdir, ENOENT speaks of the parent and not of the last level, so it is given as a
    // missing path here, ahead of the general translation.
    SetIoError(errno == ENOENT ? DosCode::PathNotFound : DosErrorFromErrno(errno));
  }
}

bool DirectoryExists(std::string_view dosPath) {
  const HostPath host = MapDosPath(WithoutTrailingSeparator(dosPath));
  // A name that maps onto nothing or onto a device is simply no directory; no code is set here for
  // it.
  if (host.error != 0 || host.device != DeviceKind::None) return false;
  struct stat info {};
  return stat(host.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

IoFailure EnterHostFolder(const std::string& hostPath) {
  if (chdir(hostPath.c_str()) == 0) return IoFailure{};
  // Kept at once, since a later call may change errno before it is stored in the result.
  const int err = errno;
  return IoFailure{err == ENOENT ? DosCode::PathNotFound : DosErrorFromErrno(err), err};
}
