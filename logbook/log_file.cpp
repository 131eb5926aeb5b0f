// SPDX-License-Identifier: MIT
#include "logbook/log_file.h"

#include "host/dos/clock.h"
#include "host/dos/directories.h"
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

// How much of the log's end is read for the decisions of each entry: the day of the last
// date header there, and whether the text ends with a line end.
constexpr std::size_t kTailBytes = 4096;

// The lines not recorded in this run, and those written whose sync failed: how many
// SayEntryNotRecorded has still to tell of, and the last failure, for the host names'
// message at the end.
struct WriteFailures {
  int unsaid = 0;
  int unsaidSyncs = 0;
  bool any = false;
  bool lastSynced = false;  // the last failure was a failed sync: its line is in the log
  IoFailure last;
  bool lastSaid = false;         // the last one is said on standard error already
  bool lockTroubleSaid = false;  // a lock file in the way was said: the screen keeps it
};

WriteFailures& Failures() {
  static WriteFailures failures;
  return failures;
}

void NoteFailure(IoFailure failure, bool sync) {
  WriteFailures& failures = Failures();
  ++(sync ? failures.unsaidSyncs : failures.unsaid);
  failures.any = true;
  failures.lastSynced = sync;
  failures.last = failure;
  failures.lastSaid = false;
}

// Under the host names: the last failure, with the log's host path and the reason.
void SayLastFailure() {
  WriteFailures& failures = Failures();
  if (failures.lastSynced) {
    SayLogFailure("", "sync", failures.last, "the line is in the log but may not be on the disk");
  } else {
    SayLogFailure("", "write to", failures.last);
  }
  failures.lastSaid = true;
}

// How long a lock file in the way is waited for once it is said, in milliseconds.
constexpr long kSaidLockWait = 3000;

// Takes the log's locks. A lock file in the way that cannot be removed, read or judged, or
// one held for long, is said at once; once it has been waited for a few seconds more, that
// is said too and the entry goes on under the locks that are held.
void LockLog(TextFile& log) {
  LockTrouble trouble;
  if (LockFile(log, &trouble)) return;
  Failures().lockTroubleSaid = true;
  SayLockTrouble(trouble, false);
  if (LockFileAgain(log, &trouble, kSaidLockWait)) return;
  SayLockTrouble(trouble, true);
}

// Makes the log anew (CreateLog's way) and gives the failure, with nothing said.
IoFailure MakeLog();

// The log under its name: one replaced since it was opened (renamed over, deleted), or lost
// to a failed open earlier in the session, is opened again by that name, or made anew as
// any new log. The lock is held on return, true; false, with the failure noted, when the
// log can be neither opened nor made: the entry is not recorded, and the next one tries the
// name again.
bool TakeLogUnderItsName() {
  LogbookState& state = Logbook();
  TextFile& log = state.logFile;
  // Under the host names the log folder is entered again by its name, so that a folder
  // renamed away keeps no more entries and one made again under the name gets them.
  if (!state.hostLogFolder.empty()) {
    if (const IoFailure entered = EnterHostFolder(state.hostLogFolder); entered.code != 0) {
      if (log.Mode() != FileMode::Closed) {
        CloseFile(log);
        (void)IoResult();
      }
      state.logLost = true;
      EntryNotRecorded(entered);
      return false;
    }
  }
  if (log.Mode() != FileMode::Closed) {
    LockLog(log);
    if (FileStillNamed(log)) return true;
    CloseFile(log);
    (void)IoResult();
  }
  OpenForAppending(log);
  if (IoResult() != 0) {
    if (const IoFailure failure = MakeLog(); failure.code != 0) {
      state.logLost = true;
      EntryNotRecorded(failure);
      return false;
    }
  }
  state.logLost = false;
  LockLog(log);
  return true;
}

// What the log is due for in front of the next line (`forLine`; else in front of nothing,
// at a settle or a close), decided under its lock from its end as it stands: the opening
// line and date header for a new log (empty, and marked so by its maker); else an empty line
// and the date header when the day of its last entry (the date of its last header in reach,
// its stamp where none is) is not today; and first a line end where its text ends without
// one, so that nothing is glued to that line. With `forLine`, what is appended ends where
// the line begins.
void AppendDueLines(TextFile& log, const DosDate& today, bool forLine, LogText& text) {
  char tail[kTailBytes];
  const long got = FileTail(log, tail, sizeof tail);
  const std::string_view end(tail, got > 0 ? static_cast<std::size_t>(got) : 0);
  bool marked = false;
  if (got == 0) {
    // Its maker may be between making it and marking it: looked at again once that is done.
    marked = IsNewLogMark(FileStamp(log).date);
    if (!marked) {
      LockFileBeside(log);
      marked = IsNewLogMark(FileStamp(log).date);
    }
  }
  if (marked) {
    AppendOpeningLines(text, Logbook().logName, today);
  } else {
    DosDate last{};
    const bool fromStart = got >= 0 && static_cast<std::size_t>(got) < sizeof tail;
    if (!LastHeaderDate(end, fromStart, last)) last = FileStamp(log).date;
    const bool headerDue = !SameDay(last, today);
    if (!headerDue && !forLine) return;
    if (!end.empty() && end.back() != '\n') text.Append(end.back() == '\r' ? "\n" : "\r\n");
    if (!headerDue) return;
    AppendLineEnd(text);
    AppendDateHeader(text, today);
  }
  if (forLine) AppendLineEnd(text);
}

// Writes `line` (when given) behind the lines the log is due for (AppendDueLines). All of it
// goes out in one write and is on stable storage before the call returns; a failure is
// noted, a failed sync apart from a failed write.
void WriteWithDueLines(const std::string_view* line) {
  LogbookState& state = Logbook();
  TextFile& log = state.logFile;
  state.dueLinesUnwritten = false;
  if (log.Mode() == FileMode::Closed && !state.logLost) return;
  if (!TakeLogUnderItsName()) return;
  LogText text;
  AppendDueLines(log, GetDate(), line != nullptr, text);
  if (line != nullptr) {
    text.Append(*line);
  } else if (text.Empty()) {
    return;
  }
  FileWriteLine(log, text);
  const IoFailure wrote = IoResultAndCause();
  CommitFile(log);
  const IoFailure synced = IoResultAndCause();
  if (wrote.code != 0) {
    EntryNotRecorded(wrote);
  } else if (synced.code != 0) {
    EntryNotSynced(synced);
  }
}

IoFailure MakeLog() {
  LogbookState& state = Logbook();
  // The log is made aside with its opening line and date header and only then given its
  // name, so that no other logbook ever finds it without them.
  CreateFileAside(state.logFile);
  LogText opening;
  AppendOpeningLines(opening, state.logName, GetDate());
  FileWriteLine(state.logFile, opening);
  PlaceFile(state.logFile);
  IoFailure failure = IoResultAndCause();
  if (failure.code == 0) return failure;
  // Where a file cannot be made aside and given its name (no unnamed files and no hard
  // links, as on FAT and SMB shares), the log is made empty under its own name, never over
  // an existing one, and marked as new by its stamp; its opening line and date header go
  // out with its first line, under the lock, from whichever logbook finds it empty and
  // marked first. A disk with no room for the opening lines gets no empty log: that
  // failure is the one to tell.
  if (failure.code != DosCode::DiskWriteError) {
    CreateNewFileMarked(state.logFile, NewLogMark);
    failure = IoResultAndCause();
    if (failure.code == 0) return failure;
  }
  // Another logbook may have made the log a moment ago: append to it then, as the open
  // would have. An existing log is never emptied.
  if (failure.code == DosCode::AccessDenied) {
    OpenForAppending(state.logFile);
    const IoFailure again = IoResultAndCause();
    if (again.code == 0) return again;
    // The entry there after all (a read-only file, a folder) says why; else the create does.
    if (again.code != DosCode::FileNotFound) failure = again;
  }
  return failure;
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
  if (const IoFailure failure = IoResultAndCause(); failure.code != 0) EntryNotSynced(failure);
  UnlockFile(log);
}

void CloseLog() {
  LogbookState& state = Logbook();
  if (state.logFile.Mode() == FileMode::Closed) return;
  if (state.dueLinesUnwritten) WriteWithDueLines(nullptr);
  CloseFile(state.logFile);
  if (const IoFailure failure = IoResultAndCause(); failure.code != 0) EntryNotSynced(failure);
}

void CreateLog() {
  if (const IoFailure failure = MakeLog(); failure.code != 0) EndForUnopenableLog(failure);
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

void EntryNotRecorded(IoFailure failure) { NoteFailure(failure, false); }
void EntryNotSynced(IoFailure failure) { NoteFailure(failure, true); }

bool SayEntryNotRecorded() {
  WriteFailures& failures = Failures();
  if (failures.unsaid == 0 && failures.unsaidSyncs == 0) return false;
  // Under the host names with no screen of the prompt's (entries piped in), on standard
  // error at once, with the host's reason.
  if (HostFace() && !NoticesOnScreen()) {
    SayLastFailure();
    failures.unsaid = 0;
    failures.unsaidSyncs = 0;
    return true;
  }
  if (failures.unsaid != 0) ConsoleWriteLine("ERROR Not able to write to the log file");
  if (failures.unsaidSyncs != 0) ConsoleWriteLine("ERROR The line is in the log file but may not be on the disk");
  failures.unsaid = 0;
  failures.unsaidSyncs = 0;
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
    if (!failures.lastSaid) SayLastFailure();
    EndProgram(1);
  }
  // A last line that could not be recorded, or a lock file in the way, is said on the
  // screen, which then stays as it is, as after a log that cannot be opened.
  if (SayEntryNotRecorded() || failures.lockTroubleSaid) EndProgram(0);
  ClearScreen();
  EndProgram(0);
}
