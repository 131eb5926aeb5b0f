// SPDX-License-Identifier: MIT
#include "logbook/log_failure.h"

#include <string>

#include "host/dos/failure_reason.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "logbook/logbook_state.h"

void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure) {
  if (!HostFace()) {
    ConsoleWriteLine(dosLine);
    return;
  }
  const FailureReason why = DescribeFileFailure(Logbook().logFile.Name(), failure);
  SayHostError(HostFailureText(action, why, FailureCures{"the log folder is missing", "the log is read-only"}));
}

void EndForUnopenableLog(IoFailure failure) {
  // A message on standard error goes below what the program showed, on a terminal in its
  // normal state.
  if (HostFace()) ReleaseConsole();
  SayLogFailure("ERROR Not able to open a log file", "open", failure);
  EndProgram(HostFace() ? 1 : 0);
}
