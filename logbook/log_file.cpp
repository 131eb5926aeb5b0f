#include "logbook/log_file.h"

#include "host/dos/clock.h"
#include "host/dos/files.h"
#include "logbook/log_failure.h"
#include "logbook/logbook_state.h"

namespace {

// Today's date as OpenLog read it, for the date header that OpenLog or CreateLog writes.
DosDate& OpenedOn() {
  static DosDate date{};
  return date;
}

void WriteDateHeader() {
  const DosDate& date = OpenedOn();
  BoundedText<40> header("===== ");
  AppendNumber(header, date.month, 2, ' ');
  header.Append('/');
  AppendNumber(header, date.day, 2, ' ');
  header.Append('/');
  AppendNumber(header, date.year, 4, '0');
  header.Append(' ');
  header.Append(TimeText());
  header.Append("=====");
  FileWriteLine(Logbook().logFile, header);
}

}  // namespace

BoundedText<8> TimeText() {
  const DosTime now = GetTime();
  const int hour = now.hour > 12 ? now.hour - 12 : now.hour;
  BoundedText<8> text;
  AppendNumber(text, hour, 2, '0');
  text.Append(':');
  AppendNumber(text, now.minute, 2, '0');
  text.Append(now.hour < 12 ? " AM" : " PM");
  return text;
}

void OpenLog() {
  LogbookState& state = Logbook();
  OpenedOn() = GetDate();
  if (state.logFile.mode != FileMode::Closed) CloseFile(state.logFile);
  BoundedText<80> path(state.logDirPath);
  path.Append(state.logName);
  AssignFile(state.logFile, path);
  // A code left by an earlier write is no failure of this open.
  (void)IoResult();
  OpenForAppending(state.logFile);
  if (IoResult() != 0) CreateLog();

  // Whether a header is due is decided under the log's lock, with the stamp read once the
  // lock is held, and the lock is kept until the logbook waits for a typed line or closes
  // the log: logbooks that open one log at once give it one header a day, and each entry
  // stands behind it.
  LockFile(state.logFile);
  const DosDate& today = OpenedOn();
  const FileDateTime stamp = FileStamp(state.logFile);
  if (stamp.date.year != today.year || stamp.date.month != today.month || stamp.date.day != today.day) {
    FileWriteLine(state.logFile);
    WriteDateHeader();
  }
}

void SettleLog() {
  TextFile& log = Logbook().logFile;
  if (log.mode == FileMode::Closed) return;
  // Stamped and on stable storage before another logbook may look at it.
  CommitFile(log);
  UnlockFile(log);
}

void CreateLog() {
  LogbookState& state = Logbook();
  // The log is made aside with its opening line and date header and only then given its
  // name, so that no other logbook ever finds it without them.
  CreateFileAside(state.logFile);
  BoundedText<64> opening("Opening the new file ");
  opening.Append(state.logName);
  opening.Append(" . ");
  FileWriteLine(state.logFile, opening);
  WriteDateHeader();
  PlaceFile(state.logFile);
  IoFailure failure = IoResultAndCause();
  if (failure.code == 0) return;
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
  LockFile(state.logFile);
  if (state.entryText.Length() < 2) {
    FileWriteLine(state.logFile, state.entryText);
  } else {
    BoundedText<88> line;
    AppendNumber(line, now.hour, 2, ' ');
    line.Append(':');
    AppendNumber(line, now.minute, 2, '0');
    line.Append(' ');
    line.Append(state.entryText);
    FileWriteLine(state.logFile, line);
  }
  // On stable storage at once; the lock goes with SettleLog before the next wait, or with
  // the close (which gives it up without a call of its own).
  CommitFile(state.logFile);
}
