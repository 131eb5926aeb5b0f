// SPDX-License-Identifier: MIT
#include "logbook/log_file.h"

#include "host/dos/clock.h"
#include "host/dos/file_locks.h"
#include "host/dos/file_replacing.h"
#include "host/dos/files.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "logbook/host_notices.h"
#include "logbook/log_failure.h"
#include "logbook/log_format.h"
#include "logbook/logbook_state.h"

namespace {

bool SameDay(const DosDate& a, const DosDate& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

// The log under its name: one replaced since it was opened (renamed over, deleted) is opened
// again by that name, or made anew as any new log. The lock is held on return.
void TakeLogUnderItsName() {
  TextFile& log = Logbook().logFile;
  LockFile(log);
  if (FileStillNamed(log)) return;
  CloseFile(log);
  (void)IoResult();
  OpenForAppending(log);
  if (IoResult() != 0) CreateLog();
  LockFile(log);
}

// Writes `line` (when given) behind the lines the log is due for, decided now under its
// lock with the stamp read there: the opening line and date header for a log found empty
// (made by name, as where a log cannot be made aside, and nothing written to it yet), an
// empty line and the date header for a log last written on another day. All of it goes out
// in one write and is on stable storage before the call returns; a failure is noted.
void WriteWithDueLines(const std::string_view* line) {
  LogbookState& state = Logbook();
  TextFile& log = state.logFile;
  state.dueLinesUnwritten = false;
  if (log.Mode() == FileMode::Closed) return;
  TakeLogUnderItsName();
  const DosDate today = GetDate();
  LogText text;
  if (FileTextEnding(log) == TextEnding::Empty) {
    AppendOpeningLines(text, Logbook().logName, today);
  } else if (!SameDay(FileStamp(log).date, today)) {
    AppendLineEnd(text);
    AppendDateHeader(text, today);
  }
  if (line != nullptr) {
    if (!text.Empty()) AppendLineEnd(text);
    text.Append(*line);
  } else if (text.Empty()) {
    return;
  }
  FileWriteLine(log, text);
  CommitFile(log);
  if (const IoFailure failure = IoResultAndCause(); failure.code != 0) EntryNotRecorded(failure);
}

// The lines not recorded in this run: how many SayEntryNotRecorded has still to tell of,
// and the last failure, for the host names' message at the end.
struct WriteFailures {
  int unsaid = 0;
  bool any = false;
  IoFailure last;
  bool lastSaid = false;  // the last one is said on standard error already
};

WriteFailures& Failures() {
  static WriteFailures failures;
  return failures;
}

}  // namespace

// Whether a date header is due is decided under the log's lock at each entry (so that a
// session that runs past midnight heads the new day), with the header going out in the
// entry's own write; a log opened for no entry gets what it is due for when the logbook
// settles or closes it.
void OpenLog() {
  LogbookState& state = Logbook();
  if (state.logFile.Mode() != FileMode::Closed) CloseLog();
  BoundedText<80> path(state.logDirPath);
  path.Append(state.logName);
  AssignFile(state.logFile, path);
  // A code left by an earlier write is no failure of this open.
  (void)IoResult();
  OpenForAppending(state.logFile);
  if (IoResult() != 0) CreateLog();
  state.dueLinesUnwritten = true;
}

void SettleLog() {
  LogbookState& state = Logbook();
  TextFile& log = state.logFile;
  if (log.Mode() == FileMode::Closed) return;
  if (state.dueLinesUnwritten) WriteWithDueLines(nullptr);
  // Stamped and on stable storage before another logbook may look at it.
  CommitFile(log);
  if (const IoFailure failure = IoResultAndCause(); failure.code != 0) EntryNotRecorded(failure);
  UnlockFile(log);
}

void CloseLog() {
  LogbookState& state = Logbook();
  if (state.logFile.Mode() == FileMode::Closed) return;
  if (state.dueLinesUnwritten) WriteWithDueLines(nullptr);
  CloseFile(state.logFile);
  if (const IoFailure failure = IoResultAndCause(); failure.code != 0) EntryNotRecorded(failure);
}

void CreateLog() {
  LogbookState& state = Logbook();
  // The log is made aside with its opening line and date header and only then given its
  // name, so that no other logbook ever finds it without them.
  CreateFileAside(state.logFile);
  LogText opening;
  AppendOpeningLines(opening, state.logName, GetDate());
  FileWriteLine(state.logFile, opening);
  PlaceFile(state.logFile);
  IoFailure failure = IoResultAndCause();
  if (failure.code == 0) return;
  // Where a file cannot be made aside and given its name (no unnamed files and no hard
  // links, as on FAT and SMB shares), the log is made empty under its own name, never over
  // an existing one; its opening line and date header go out with its first line, under
  // the lock, from whichever logbook finds it empty first. A disk with no room for the
  // opening lines gets no empty log: that failure is the one to tell.
  if (failure.code != DosCode::DiskWriteError) {
    CreateNewFile(state.logFile);
    failure = IoResultAndCause();
    if (failure.code == 0) return;
  }
  // Another logbook may have made the log a moment ago: append to it then, as the open
  // would have. An existing log is never emptied.
  if (failure.code == DosCode::AccessDenied) {
    OpenForAppending(state.logFile);
    const IoFailure again = IoResultAndCause();
    if (again.code == 0) return;
    // The entry there after all (a read-only file, a folder) says why; else the create does.
    if (again.code != DosCode::FileNotFound) failure = again;
  }
  EndForUnopenableLog(failure);
}

// Each line is on stable storage before the logbook waits for the next one or ends.
void WriteEntry() {
  LogbookState& state = Logbook();
  const DosTime now = GetTime();
  BoundedText<88> line;
  if (state.entryText.Length() < 2) {
    line.Assign(state.entryText);
  } else {
    AppendNumber(line, now.hour, 2, ' ');
    line.Append(':');
    AppendNumber(line, now.minute, 2, '0');
    line.Append(' ');
    line.Append(state.entryText);
  }
  const std::string_view text = line.View();
  WriteWithDueLines(&text);
}

void EntryNotRecorded(IoFailure failure) {
  WriteFailures& failures = Failures();
  ++failures.unsaid;
  failures.any = true;
  failures.last = failure;
  failures.lastSaid = false;
}

bool SayEntryNotRecorded() {
  WriteFailures& failures = Failures();
  if (failures.unsaid == 0) return false;
  failures.unsaid = 0;
  // Under the host names with no screen of the prompt's (entries piped in), on standard
  // error at once, with the host's reason.
  if (HostFace() && !NoticesOnScreen()) {
    SayLogFailure("", "write to", failures.last);
    failures.lastSaid = true;
    return true;
  }
  ConsoleWriteLine("ERROR Not able to write to the log file");
  return true;
}

void EndLogbook() {
  const WriteFailures& failures = Failures();
  if (HostFace()) {
    // Nothing of the shell's screen is cleared: a command-line entry leaves it as it was,
    // and the prompt loop's screen goes with the alternate screen.
    if (!failures.any) EndProgram(0);
    // The message goes below what the program showed, on a terminal in its normal state.
    ReleaseConsole();
    if (!failures.lastSaid) SayLogFailure("", "write to", failures.last);
    EndProgram(1);
  }
  // A last line that could not be recorded is said on the screen, which then stays as it
  // is, as after a log that cannot be opened.
  if (SayEntryNotRecorded()) EndProgram(0);
  ClearScreen();
  EndProgram(0);
}
