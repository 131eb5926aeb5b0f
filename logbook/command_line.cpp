// SPDX-License-Identifier: MIT
#include "logbook/command_line.h"

#include <cerrno>
#include <string>

#include "host/dos/codepage.h"
#include "host/dos/directories.h"
#include "host/dos/dos_codes.h"
#include "host/dos/environment.h"
#include "host/dos/files.h"
#include "host/dos/paths.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "logbook/entry_loop.h"
#include "logbook/host_notices.h"
#include "logbook/host_options.h"
#include "logbook/log_failure.h"
#include "logbook/log_file.h"
#include "logbook/log_format.h"
#include "logbook/logbook_state.h"

namespace {

constexpr std::string_view kVersionText = "    JOTTA                   Version 2.0                  7/30/90";

bool IsSwitchMark(char c) { return c == ':' || c == ';'; }

// Words `first` to the last, joined by single blanks; the entry keeps its first 80 characters.
void JoinWordsIntoEntry(int first) {
  Text80& entry = Logbook().entryText;
  entry.Clear();
  const int count = ParamCount();
  std::size_t length = 0;
  for (int i = first; i <= count; ++i) {
    if (i > first) entry.Append(' ');
    const Text255 word = ParamWord(i);
    entry.Append(word);
    length += (i > first ? 1 : 0) + word.Length();
  }
  NoteEntryLength(length);
}

// The host folder that a log folder names: a host folder as it stands, a DOS one mapped.
std::string HostFolderOf(const std::string& folder) {
  if (folder.starts_with('/')) return ToHostText(folder);
  std::string dos = folder;
  while (dos.size() > 1 && (dos.back() == '\\' || dos.back() == '/')) dos.pop_back();
  if (dos.size() == 2 && dos[1] == ':') dos += '\\';  // the drive's root
  const HostPath host = MapDosPath(dos);
  return host.error == 0 && host.device == DeviceKind::None ? host.path : std::string();
}

// Under the host names LOGDIR is a folder of any length: the logbook works in it, and each
// log is named there by its name alone, so that no entry lands outside it and no length of
// the folder's path is too long; the folder is entered again by its name before each entry
// (log_file). A folder that cannot be entered at the start ends the program with the
// reason, as a log that cannot be opened.
void EnterLogFolder() {
  LogbookState& state = Logbook();
  const std::string folder = LogFolderFromEnvironment();
  const std::string host = HostFolderOf(folder);
  const IoFailure entered = host.empty() ? IoFailure{DosCode::PathNotFound, ENOENT} : EnterHostFolder(host);
  if (entered.code == 0) {
    state.logDirPath.Clear();
    state.hostLogFolder = host;
    return;
  }
  const int err = entered.hostErr;
  const std::string log = host.empty() ? LogPathIn(folder, DefaultLogName)
                                       : FromLocaleText(LogPathIn(host, ToHostText(DefaultLogName)));
  EndForUnopenableLogNamed(log, IoFailure{DosCode::PathNotFound, err});
}

// VERS: the version report line, then the end. Under the host names the folder stands whole
// and a failed write to standard output is said (exit code 1).
[[noreturn]] void ReportVersion() {
  if (HostFace()) {
    std::string report(kVersionText);
    report += "   ";
    report += LogPathIn(LogFolderFromEnvironment(), DefaultLogName);
    EndProgram(WriteHostText(ToHostText(report) + "\n") ? 0 : 1);
  }
  BoundedText<128> report(kVersionText);
  report.Append("   ");
  report.Append(Logbook().logDirPath);
  report.Append(DefaultLogName);
  ConsoleWriteLine(report);
  EndProgram(0);
}

}  // namespace

void TakeCommandLine() {
  LogbookState& state = Logbook();
  state.entryText.Assign(ParamWord(1));
  const bool switchWord = IsSwitchMark(state.entryText[0]);
  if (switchWord) {
    state.switchName.Assign(state.entryText.View().substr(1));
    OpenSwitchedLog();
    JoinWordsIntoEntry(2);
  } else {
    JoinWordsIntoEntry(1);
  }
  if (!switchWord || ParamCount() > 1) WriteEntry();
}

void RunLogbook() {
  LogbookState& state = Logbook();
  const bool host = HostFace();
  const bool wordsAsTheyStand = AnswerHostOption();
  state.logDirPath = LogDirectoryFromEnvironment();
  if (!wordsAsTheyStand && ParamWord(1) == "VERS") ReportVersion();
  if (host) EnterLogFolder();
  state.logName.Assign(DefaultLogName);
  OpenLog();
  if (ParamCount() >= 1) TakeCommandLine();
  // Under the host names one word is an entry like any other: only no words (or a lone
  // switch word, which names a log and holds no entry) open the prompt.
  const bool loneSwitch = ParamCount() == 1 && IsSwitchMark(ParamWord(1)[0]);
  if (host ? ParamCount() == 0 || loneSwitch : ParamCount() < 2) RunEntryLoop();
  CloseLog();
  EndLogbook();
}
