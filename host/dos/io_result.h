// SPDX-License-Identifier: MIT
// The pending result code of DOS's file model. A failed operation leaves its DOS code
// pending; while one is pending every text-file read and write (the console's included)
// does nothing, until IoResult reads and clears it. The host's errno values become DOS codes
// through the one table here.
#pragma once

#include "host/dos/dos_codes.h"

// Reads and clears the pending code (0 when none).
int IoResult();

// A failure as IoResult gives it, with the host's errno behind it: 0 when the code came from
// no errno of the host (a read-only file refused, a folder of a DOS path missing), so that
// a message can give the host's own reason.
struct IoFailure {
  int code = 0;
  int hostErr = 0;
};
// Reads and clears the pending code, as IoResult.
IoFailure IoResultAndCause();
// True while a code is pending (reads nothing, clears nothing).
bool IoPending();
// Sets the pending code, unless one is pending already (the first failure is kept).
void SetIoError(int code);

// What failed, for the errno values whose DOS meaning depends on it.
enum class HostOperation {
  File,     // opening, reading or writing a file or folder
  Printer,  // writing to the printer's host file or spooler
  Start,    // starting a program
};
// Maps a host errno value onto a DOS error code.
int DosErrorFromErrno(int err, HostOperation operation = HostOperation::File);
// Sets the pending code that `err` maps onto, keeping `err` as its cause (IoResultAndCause),
// unless a code is pending already.
void SetIoErrorFromErrno(int err, HostOperation operation = HostOperation::File);
