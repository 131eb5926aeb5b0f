#include "logbook/log_file.h"

#include "host/dos/clock.h"
#include "host/terminal/console.h"
#include "host/dos/files.h"
#include "host/terminal/ending.h"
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

  const DosDate& today = OpenedOn();
  const FileDateTime stamp = FileStamp(state.logFile);
  if (stamp.date.year == today.year && stamp.date.month == today.month && stamp.date.day == today.day) return;
  FileWriteLine(state.logFile);
  WriteDateHeader();
}

void CreateLog() {
  LogbookState& state = Logbook();
  CreateNewFile(state.logFile);
  const int code = IoResult();
  if (code != 0) {
    // Another logbook may have made the log a moment ago: append to it then, as the open
    // would have. An existing log is never emptied.
    if (code == 5) {
      OpenForAppending(state.logFile);
      if (IoResult() == 0) return;
    }
    ConsoleWriteLine("ERROR Not able to open a log file");
    EndProgram(0);
  }
  BoundedText<64> opening("Opening the new file ");
  opening.Append(state.logName);
  opening.Append(" . ");
  FileWriteLine(state.logFile, opening);
  WriteDateHeader();
}

void WriteEntry() {
  LogbookState& state = Logbook();
  const DosTime now = GetTime();
  if (state.entryText.Length() < 2) {
    FileWriteLine(state.logFile, state.entryText);
    return;
  }
  BoundedText<88> line;
  AppendNumber(line, now.hour, 2, ' ');
  line.Append(':');
  AppendNumber(line, now.minute, 2, '0');
  line.Append(' ');
  line.Append(state.entryText);
  FileWriteLine(state.logFile, line);
}
