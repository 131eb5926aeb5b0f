// SPDX-License-Identifier: MIT
// The installation answers: set once each by the five questions, upper-case throughout, and
// read by the later steps.
#pragma once

#include "host/dos/text.h"

struct InstallationAnswers {
  Text255 bootDrive;     // e.g. "C:"
  Text255 installDrive;  // e.g. "C:"; its first character is one of A to P
  Text255 programDir;    // e.g. "C:\UTIL", or the install drive alone
  Text255 logDir;        // e.g. "C:\LOG"
  Text255 listerName;    // e.g. "LIST"
};
InstallationAnswers& Answers();
