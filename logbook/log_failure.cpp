// SPDX-License-Identifier: MIT
#include "logbook/log_failure.h"

#include <sys/stat.h>

#include <string>

#include "host/dos/codepage.h"
#include "host/dos/failure_reason.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "logbook/log_format.h"
#include "logbook/logbook_state.h"

namespace {

void SayFailureOf(std::string_view name, std::string_view dosLine, std::string_view action, IoFailure failure,
                  std::string_view note) {
  if (!HostFace()) {
    ConsoleWriteLine(dosLine);
    return;
  }
  const FailureReason why = DescribeFileFailure(name, failure);
  SayHostError(HostFailureText(action, why, FailureCures{"the log folder is missing", "the log is read-only", note}));
}

// The log file's name for a message. Under the host names the logbook works in the log
// folder and names the log from there; once it is out of the folder (the folder removed or
// renamed meanwhile), the name stands behind the folder's path.
std::string LogFileName() {
  const LogbookState& state = Logbook();
  const std::string_view name = state.logFile.Name().View();
  if (state.logFolder.empty() || name.starts_with('/')) return std::string(name);
  struct stat here {};
  struct stat folder {};
  if (stat(".", &here) == 0 && stat(state.logFolder.c_str(), &folder) == 0 && here.st_dev == folder.st_dev &&
      here.st_ino == folder.st_ino) {
    return std::string(name);
  }
  return LogPathIn(FromLocaleText(state.logFolder), name);
}

}  // namespace

void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure, std::string_view note) {
  SayFailureOf(LogFileName(), dosLine, action, failure, note);
}

void EndForUnopenableLogNamed(std::string_view name, IoFailure failure) {
  // A message on standard error goes below what the program showed, on a terminal in its
  // normal state.
  if (HostFace()) ReleaseConsole();
  SayFailureOf(name, "ERROR Not able to open a log file", "open", failure, {});
  EndProgram(HostFace() ? 1 : 0);
}

void EndForUnopenableLog(IoFailure failure) { EndForUnopenableLogNamed(LogFileName(), failure); }

void EndForLogNameLeadingOut(std::string_view name) {
  ReleaseConsole();
  std::string message = "log name ";
  message += ToHostText(name);
  message += " leads out of the log folder";
  SayHostError(message);
  EndProgram(1);
}

namespace {

// Who made a lock file, from what it says ("host boot pid token"): "made by HOST, process
// PID"; what it says, cut, where it is not in that form; "maker unknown" where it says
// nothing.
std::string MakerOf(std::string_view said) {
  if (said.empty()) return "maker unknown";
  std::string_view fields[4];
  std::size_t count = 0;
  for (std::string_view rest = said; !rest.empty() && count < 4;) {
    const std::size_t blank = rest.find(' ');
    fields[count++] = rest.substr(0, blank);
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
  }
  if (count == 4) return "made by " + std::string(fields[0]) + ", process " + std::string(fields[2]);
  std::string text = "it says \"";
  for (char c : said.substr(0, 40)) text += (static_cast<unsigned char>(c) < 32) ? '?' : c;
  return text + "\"";
}

}  // namespace

void SayLockTrouble(const LockTrouble& trouble, bool goingOn) {
  std::string text;
  if (goingOn) {
    text = "The entry goes on without the log's lock file " + trouble.path;
  } else {
    text = "The log's lock file " + trouble.path + " " + trouble.what + " (" + MakerOf(trouble.maker);
    if (trouble.age >= 0) text += ", " + std::to_string(trouble.age) + " s old";
    text += ")";
  }
  if (HostFace()) {
    SayHostError(text);
  } else {
    ConsoleWriteLine("ERROR " + text);
  }
}
