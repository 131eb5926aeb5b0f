// SPDX-License-Identifier: MIT
#include "logbook/log_failure.h"

#include <string>

#include "host/dos/codepage.h"
#include "host/dos/failure_reason.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "logbook/logbook_state.h"

namespace {

void SayFailureOf(std::string_view name, std::string_view dosLine, std::string_view action, IoFailure failure) {
  if (!HostFace()) {
    ConsoleWriteLine(dosLine);
    return;
  }
  const FailureReason why = DescribeFileFailure(name, failure);
  SayHostError(HostFailureText(action, why, FailureCures{"the log folder is missing", "the log is read-only"}));
}

}  // namespace

void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure) {
  SayFailureOf(Logbook().logFile.Name(), dosLine, action, failure);
}

void EndForUnopenableLogNamed(std::string_view name, IoFailure failure) {
  // A message on standard error goes below what the program showed, on a terminal in its
  // normal state.
  if (HostFace()) ReleaseConsole();
  SayFailureOf(name, "ERROR Not able to open a log file", "open", failure);
  EndProgram(HostFace() ? 1 : 0);
}

void EndForUnopenableLog(IoFailure failure) { EndForUnopenableLogNamed(Logbook().logFile.Name(), failure); }

void EndForLogNameLeadingOut(std::string_view name) {
  ReleaseConsole();
  std::string message = "log name ";
  message += ToHostText(name);
  message += " leads out of the log folder";
  SayHostError(message);
  EndProgram(1);
}
