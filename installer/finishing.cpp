// SPDX-License-Identifier: MIT
// The AUTOEXEC.BAT step (one SET LOGDIR line appended, the file made when it cannot be
// opened) and the manual step (JOTTA.DOC line by line to the printer).
#include "installer/finishing.h"

#include <string_view>

#include "host/dos/file_replacing.h"
#include "host/terminal/console.h"
#include "host/dos/text.h"
#include "host/terminal/ending.h"
#include "installer/answers.h"
#include "installer/prompts.h"
#include "installer/shared_files.h"
#include "screen/screen_writer.h"

namespace {

// Names `file` `first` + `second` when the whole name fits a file name (else code 3).
bool AssignWholeName(TextFile& file, std::string_view first, std::string_view second) {
  Text255 name = first;
  name.Append(second);
  return AssignWholeFileName(file, name);
}

// What has to go before the SET line so that it stands on a line of its own: nothing when
// the text ends with a line end (or the file is empty), LF after a lone CR, else CR LF.
// AUTOEXEC.BAT is opened for reading too, to find its end mark and how its text ends; a
// file the host lets the installer write but not read (write-only, for a user who is not
// root) cannot be looked into: it gets CR LF first, an empty line when its text did end
// with one, and an end mark in it stays in front of the SET line, where DOS stops reading.
std::string_view LineEndNeededBefore(TextFile& file) {
  switch (FileTextEnding(file)) {
    case TextEnding::Empty:
    case TextEnding::LineFeed:
      return "";
    case TextEnding::CarriageReturn:
      return "\n";
    case TextEnding::Other:
      break;
  }
  return "\r\n";
}

}  // namespace

void UpdateAutoexec() {
  const InstallationAnswers& answers = Answers();
  TextFile& aux = SharedFiles().auxFile;
  ShowHelpPage(AutoexecHelp);
  WriteCentred(5, Red, Blue, "5. Do you want the autoexec.bat file fixed  [Y]  ");
  WriteAt(1, 23, Green, Blue, "Do we change it?[Y]");
  MoveCursor(20, 23);
  if (!AskYesNo()) return;

  const bool named = AssignWholeName(aux, answers.bootDrive, "\\AUTOEXEC.BAT");
  if (named) OpenForAppendingReplacing(aux);
  std::string_view lineEnd;
  if (IoResult() != 0) {
    WriteCentred(17, Red, Blue, "There isn't an AUTOEXEC.BAT on that drive, Making one now");
    // Not checked here: a creation that fails leaves its code pending, so the SET line's
    // write does nothing and its check ends the installer with that code. A file that is
    // there but could not be opened is never emptied: only a missing one is made.
    if (named) {
      CreateNewFile(aux);
    } else {
      SetIoError(DosCode::PathNotFound);
    }
  } else {
    lineEnd = LineEndNeededBefore(aux);
  }
  // The whole line, however long the log directory: the line end the text lacks, "SET
  // LOGDIR=", a Text255 and "\", in one write, so that a disk too full for it leaves the
  // file as it was.
  BoundedText<269> setLine(lineEnd);
  setLine.Append("SET LOGDIR=");
  setLine.Append(answers.logDir);
  setLine.Append("\\");
  FileWriteLine(aux, setLine);
  MustSucceed();
  CloseFile(aux);
  MustSucceed();
}

void PrintManual() {
  InstallerFiles& files = SharedFiles();
  TextFile& aux = files.auxFile;
  TextFile& out = files.outFile;
  ShowHelpPage(ManualHelp);
  WriteCentred(5, Red, Blue, "5. Do you want the manual printed [Y]  ");
  WriteAt(1, 23, Green, Blue, "Do we Print it?[Y]");
  MoveCursor(17, 23);
  if (!AskYesNo()) return;

  if (AssignWholeName(aux, Answers().programDir, "\\JOTTA.DOC")) OpenForReading(aux);
  MustSucceed();
  AssignFile(out, "PRN");
  CreateFile(out);
  MustSucceed();
  while (true) {
    bool atEnd = FileAtEnd(aux);
    MustSucceed();
    if (atEnd) break;
    FileReadLine(aux, files.manualLine);
    MustSucceed();
    FileWriteLine(out, files.manualLine);
    MustSucceed();
  }
  // Closing the printer hands the spooler the end of the job.
  CloseFile(out);
  MustSucceed();
  CloseFile(aux);
  MustSucceed();
}
