// SPDX-License-Identifier: MIT
// Why a file could not be opened, in the host's words, and the one way a program under a
// host name says it on standard error: "cannot ACTION PATH: REASON (cure)", e.g. "cannot
// open /home/ann/LOG/MAIN.LOG: No such file or directory (the log folder is missing: mkdir
// -p /home/ann/LOG)". Each program names the cures it offers; a drive that no folder stands
// for always has its own.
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

// The cures a program offers beside the reason, in its own words; empty: not offered.
struct FailureCures {
  std::string_view missingFolder;  // "the log folder is missing": followed by ": mkdir -p FOLDER"
  std::string_view readOnly;       // "the log is read-only"
  std::string_view otherwise;      // said in brackets when none of the above holds
};

// "cannot " `action` " " the path ": " the reason, then the first cure that holds in
// brackets: the missing folder, the drive to map, the read-only file, else `otherwise`.
std::string HostFailureText(std::string_view action, const FailureReason& why, const FailureCures& cures = {});
