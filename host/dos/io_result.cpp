// SPDX-License-Identifier: MIT
#include "host/dos/io_result.h"

#include <cerrno>

namespace {

// Holds the one failure that all callers share, a DOS code with the errno behind it, and
// translates errno values into DOS codes. A setter stores only into an empty slot, and taking the
// result empties it, so one failure must be collected before the next can be recorded.
// SetIoErrorFromErrno gets its code from DosErrorFromErrno, which finds the errno's row and then
// picks the column for the operation. Code and cause are always written together, so a cause never
// outlives its code.
int pendingCode = 0;
int pendingCause = 0;  // the host's errno behind pendingCode, or 0

// One row per errno value the host gives: its DOS code as a file error, as a printer error
// and as a failure to start a program. An errno not listed is `kOther`.
struct Mapping {
  int err;
  int file;
  int printer;
  int start;
};

// The 0 here is never compared: RowOf falls back to this row after the whole table misses, so even
// errno 0 gives AccessDenied as a file error, not success.
constexpr Mapping kOther{0, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::FileNotFound};

// The column matters: ENOSPC is DiskWriteError for a file, OutOfPaper for a printer and
// FileNotFound for a program start.
constexpr Mapping kTable[] = {
    {ENOENT, DosCode::FileNotFound, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ENOTDIR, DosCode::PathNotFound, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ENAMETOOLONG, DosCode::PathNotFound, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ELOOP, DosCode::PathNotFound, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {EMFILE, DosCode::TooManyOpenFiles, DosCode::DeviceWriteFault, DosCode::NotEnoughMemory},
    {ENFILE, DosCode::TooManyOpenFiles, DosCode::DeviceWriteFault, DosCode::NotEnoughMemory},
    {EACCES, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {EPERM, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {EISDIR, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {EEXIST, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ETXTBSY, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ENOMEM, DosCode::NotEnoughMemory, DosCode::DeviceWriteFault, DosCode::NotEnoughMemory},
    {EAGAIN, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::NotEnoughMemory},
    {E2BIG, DosCode::AccessDenied, DosCode::DeviceWriteFault, DosCode::NotEnoughMemory},
    {EBADF, DosCode::FileNotOpen, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ENOSPC, DosCode::DiskWriteError, DosCode::OutOfPaper, DosCode::FileNotFound},
    {EDQUOT, DosCode::DiskWriteError, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {EFBIG, DosCode::DiskWriteError, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {EROFS, DosCode::WriteProtected, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ENXIO, DosCode::DriveNotReady, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {ENODEV, DosCode::DriveNotReady, DosCode::DeviceWriteFault, DosCode::FileNotFound},
    {EPIPE, DosCode::DeviceWriteFault, DosCode::DriveNotReady, DosCode::FileNotFound},
    {EIO, DosCode::HardwareFailure, DosCode::DeviceWriteFault, DosCode::FileNotFound},
};

const Mapping& RowOf(int err) {
  for (const Mapping& mapping : kTable) {
    if (mapping.err == err) return mapping;
  }
  return kOther;
}

}  // namespace

// The cause is cleared too, so a caller that wants it must call IoResultAndCause instead, not
// afterwards.
int IoResult() { return IoResultAndCause().code; }

IoFailure IoResultAndCause() {
  // Copied before the clearing below, which would otherwise wipe what is returned.
  const IoFailure failure{pendingCode, pendingCause};
  pendingCode = 0;
  pendingCause = 0;
  return failure;
}

bool IoPending() { return pendingCode != 0; }

void SetIoError(int code) {
  // This also means that passing 0 cannot clear a pending code.
  if (pendingCode != 0) return;
  pendingCode = code;
  pendingCause = 0;
}

void SetIoErrorFromErrno(int err, HostOperation operation) {
  if (pendingCode != 0) return;
  pendingCode = DosErrorFromErrno(err, operation);
  pendingCause = pendingCode != 0 ? err : 0;
}

int DosErrorFromErrno(int err, HostOperation operation) {
  const Mapping& row = RowOf(err);
  switch (operation) {
    case HostOperation::File:
      return row.file;
    case HostOperation::Printer:
      return row.printer;
    case HostOperation::Start:
      return row.start;
  }
  // Reached only by a value outside the enumerators, which is treated as a file error.
  return row.file;
}
