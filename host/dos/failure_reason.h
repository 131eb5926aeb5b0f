// SPDX-License-Identifier: MIT
// Why a file could not be opened, in the host's words, for a program under a host name to
// say on standard error ("cannot open /home/ann/LOG/MAIN.LOG: No such file or directory").
#pragma once

#include <string>
#include <string_view>

#include "host/dos/io_result.h"

struct FailureReason {
  std::string path;           // the host path of the file (the DOS path where no folder stands for its drive)
  std::string reason;         // the host's words for what went wrong ("Permission denied")
  std::string missingFolder;  // the host folder the file would be in, when it does not exist
  char unmappedDrive = 0;     // the drive letter that no folder stands for, or 0
  bool readOnly = false;      // the file is there with no write permission bit for anyone
};

// Describes `failure` (IoResultAndCause) of an open of the DOS name `dosName`, looking at
// the host as it stands now. Control characters in the paths are shown as "?".
FailureReason DescribeFileFailure(std::string_view dosName, IoFailure failure);
