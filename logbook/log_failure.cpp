// SPDX-License-Identifier: MIT
#include "logbook/log_failure.h"

#include <string>

#include "host/dos/codepage.h"
#include "host/dos/failure_reason.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "logbook/host_notices.h"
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

}  // namespace

void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure, std::string_view note) {
  const LogbookState& state = Logbook();
  // Under the host names the log is named within the log folder: said by the folder's own
  // path, which still names it when it has gone or another folder has taken its name.
  if (!state.hostLogFolder.empty()) {
    const std::string name = FromLocaleText(LogPathIn(state.hostLogFolder, ToHostText(state.logFile.Name())));
    SayFailureOf(name, dosLine, action, failure, note);
    return;
  }
  SayFailureOf(state.logFile.Name(), dosLine, action, failure, note);
}

void EndForUnopenableLogNamed(std::string_view name, IoFailure failure) {
  // A message on standard error goes below what the program showed, on a terminal in its
  // normal state.
  if (HostFace()) ReleaseConsole();
  SayFailureOf(name, "ERROR Not able to open a log file", "open", failure, {});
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
  // Under the host names on standard error, unless the prompt loop shows its screen: at the
  // cursor then, as the loop's other messages.
  if (HostFace() && !NoticesOnScreen()) {
    SayHostError(text);
  } else {
    ConsoleWriteLine("ERROR " + text);
  }
}
