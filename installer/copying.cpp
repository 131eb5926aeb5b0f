// SPDX-License-Identifier: MIT
// The directories screen and the copying screen. Every copy is a COPY run by the command
// interpreter; the sources are named without drive or directory, so they come from the
// current directory, which nothing here changes.
#include "installer/copying.h"

#include "host/terminal/console.h"
#include "host/dos/files.h"
#include "host/dos/directories.h"
#include "host/dos/run_program.h"
#include "host/dos/text.h"
#include "installer/answers.h"
#include "installer/batch_files.h"
#include "installer/prompts.h"
#include "screen/screen_writer.h"

namespace {

constexpr std::string_view CommandInterpreter = "c:\\dos\\COMMAND.COM";

// The screen both steps start from: black, the title, the single-line panel and a heading on
// its top edge.
void DrawStepScreen(std::string_view heading) {
  SetBackground(Black);
  SetTextColour(White);
  ClearScreen();
  WriteCentred(1, White, Blue, InstallerTitle);
  DrawPanel(3, 5, 75, 18, White, Blue, 1);
  WriteCentred(5, Red, Blue, heading);
}

Text255 Joined(std::string_view first, std::string_view second) {
  Text255 text = first;
  text.Append(second);
  return text;
}

void CopyRow(int row, std::string_view line, std::string_view source, std::string_view destination) {
  WriteAt(10, row, Red, Blue, line);
  RunCopy(source, destination);
}

}  // namespace

void EnsureDirectory(std::string_view path) {
  // A drive or a drive's root always exists and is never made.
  if (path.size() <= 3) return;
  SetTextColour(Blue);
  MoveCursor(50, 24);
  if (!DirectoryExists(path)) {
    Text255 line = Joined("Making the sub-directory ", path);
    line.Append(".");
    WriteCentred(10, Red, Blue, line);
    SetTextColour(Blue);
    CreateDirectory(path);
    SetTextColour(White);
    if (IoResult() != 0) ConfirmStop("Can not make the directory ", path);
  }
  SetTextColour(White);
}

void RunCopy(std::string_view source, std::string_view destination) {
  SetTextColour(Blue);
  Text255 tail("/C COPY ");
  tail.Append(source);
  tail.Append(" ");
  tail.Append(destination);
  tail.Append(" >nul:");
  // RunProgram refuses a tail longer than DOS hands on (code 11) rather than let COPY write
  // to a cut destination; that shows here like any other failure to start.
  int code = RunProgram(CommandInterpreter, tail);
  if (code != 0) {
    SetTextColour(Red);
    ConsoleWrite("MS-DOS Error copying files # ");
    ConsoleWriteNumber(code, 2);
    ConsoleWriteLine();
    ConfirmStop("Program Halting ", "");
  }
  SetTextColour(White);
}

void MakeDirectories() {
  const InstallationAnswers& answers = Answers();
  DrawStepScreen("Making Directories");
  EnsureDirectory(answers.logDir);
  // The panel drawn again wipes the line the first directory may have shown (and the
  // heading with it).
  SetTextColour(Blue);
  DrawPanel(3, 5, 75, 18, White, Blue, 1);
  EnsureDirectory(answers.programDir);
  SetTextColour(White);
}

void CopyFiles() {
  const InstallationAnswers& answers = Answers();
  const Text255& programDir = answers.programDir;
  DrawStepScreen("Copying Files");
  CopyRow(9, Joined("Copying JOTTA.exe to ", programDir), "JOTTA.exe", programDir);
  CopyRow(10, Joined("Copying VIEW.exe to ", programDir), "VIEW.exe", programDir);
  WriteAt(10, 11, Red, Blue, Joined("Copying V.bat to ", programDir));
  WriteViewBatch();
  WriteAt(10, 12, Red, Blue, Joined("Copying P.bat to ", programDir));
  WritePrintBatch();
  CopyRow(13, Joined("Copying JOTTA.DOC to ", programDir), "JOTTA.DOC", Joined(programDir, "\\JOTTA.DOC"));
  // The second copy of the logbook is made from the first, already in the program directory.
  Text255 lineFourteen = Joined("Copying JOTTA.exe to ", programDir);
  lineFourteen.Append("\\L.EXE");
  CopyRow(14, lineFourteen, Joined(programDir, "\\JOTTA.exe"), Joined(programDir, "\\L.EXE"));
  WriteAt(10, 15, Red, Blue, "File Copies Complete.");
}
