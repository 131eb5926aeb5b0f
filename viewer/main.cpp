// SPDX-License-Identifier: MIT
// VIEW.EXE [options] [file...]: shows a log file a page at a time, from its end. Without a
// name it shows standard input when text is piped in (or a file given as standard input),
// else the default log that the logbook would open. When standard output is not a terminal, the files are copied to it as they are.
#include <cerrno>
#include <string>

#include "host/dos/codepage.h"
#include "host/dos/environment.h"
#include "host/dos/paths.h"
#include "host/dos/piped_text.h"
#include "host/dos/program_face.h"
#include "host/dos/program_start.h"
#include "host/dos/write_all.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "host/terminal/terminal_device.h"
#include "viewer/pager.h"
#include "viewer/view_command.h"
#include "viewer/view_file.h"
#include "viewer/view_screen.h"

namespace {

// "jotta-view: " and the text (code page 437), on standard error.
void SayOnStandardError(std::string_view text) { SayHostError(ToHostText(text)); }

// A file that cannot be opened: under the host name on standard error; under the DOS name
// the logbook's kind of line at the cursor.
void SayOpenFailure(std::string_view name, const OpenResult& result) {
  if (HostFace()) {
    SayHostError(HostOpenFailure(name, result));
  } else {
    ConsoleWriteLine(OpenFailureMessage(name, result));
  }
}

// Standard output is no terminal: every file (and standard input, where "-" stands among
// them, or alone) goes to it as it is, in the order named, as cat's.
[[noreturn]] void CopyThrough(const ViewCommand& command) {
  int failures = 0;
  // A reader that has gone ends the copy quietly, as cat's; any other failed write is said.
  const auto copied = [](int error) {
    if (error == 0) return;
    ReleaseConsole();
    if (error == EPIPE) EndForAClosedPipe();
    SayWriteError(error);
    EndProgram(1);
  };
  const bool piped = (command.nameCount == 0 || command.standardInput) && StandardInputHasText();
  if (piped && command.nameCount == 0) {
    copied(CopyStandardInputThrough());
    EndProgram(0);
  }
  for (int i = 0; i < command.nameCount; ++i) {
    if (piped && i == command.standardInputAt) copied(CopyStandardInputThrough());
    const OpenResult result = OpenViewedFile(command.names[i]);
    if (result.code != 0) {
      SayOpenFailure(command.names[i], result);
      ++failures;
      continue;
    }
    copied(CopyFileThrough(Viewed().file));
  }
  if (piped && command.standardInputAt == command.nameCount) copied(CopyStandardInputThrough());
  if (command.nameCount == 0) {
    const Text255 name = DefaultViewName();
    const OpenResult result = OpenViewedFile(name);
    if (result.code != 0) {
      SayOpenFailure(name, result);
      ++failures;
    } else {
      copied(CopyFileThrough(Viewed().file));
    }
  }
  EndProgram(failures > 0 && HostFace() ? 1 : 0);
}

// Under the host name each name is a host path as given, from the working directory (a DOS
// path stays one). One the viewer cannot hold whole would name another file: it is said and
// the viewer ends.
void TakeNamesAsHostPaths(ViewCommand& command) {
  for (int i = 0; i < command.nameCount; ++i) {
    if (!ViewedNameOf(command.names[i], command.names[i])) {
      SayHostError("cannot open " + ToHostText(HostPathOfArgument(command.names[i])) + ": " +
                   std::string(ErrnoText(ENAMETOOLONG)));
      EndProgram(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartDosProgram();
  StartConsole();
  SetCommandLine(argc, argv);
  ViewCommand command = ReadViewCommand();
  switch (command.ask) {
    case ViewCommand::Ask::Help:
      EndProgram(WriteHostText(ToHostText(ViewHelpText(HostProgramName()))) ? 0 : 1);
    case ViewCommand::Ask::Version:
      EndProgram(WriteHostText(HostVersionText("jotta-view")) ? 0 : 1);
    case ViewCommand::Ask::Bad:
      SayUnknownOption(command.bad);
      EndProgram(2);

    case ViewCommand::Ask::View:
      break;
  }
  if (HostFace()) TakeNamesAsHostPaths(command);
  if (!StandardOutputIsTerminal()) CopyThrough(command);

  const bool piped = (command.nameCount == 0 || command.standardInput) && StandardInputHasText();
  if (piped) {
    const OpenResult result = OpenPipedText();
    if (result.code != 0) {
      SayOnStandardError(std::string("no terminal to read keys from: ") + std::string(ErrnoText(result.hostErr)));
      EndProgram(1);
    }
    if (command.nameCount == 0) RunViewer(command.start);
  }

  ViewFiles& files = Files();
  if (command.nameCount == 0) {
    files.names[0] = DefaultViewName();
    files.count = 1;
  } else {
    // The piped text ("-") stands among the files where it was named, as less lists it.
    int count = 0;
    for (int i = 0; i <= command.nameCount; ++i) {
      if (piped && i == command.standardInputAt && count < MaxViewFiles) files.names[count++].Assign(PipedTextName);
      if (i < command.nameCount && count < MaxViewFiles) files.names[count++] = command.names[i];
    }
    files.count = count;
  }
  // The first file that opens is shown; one that does not is said and left out.
  int failures = 0;
  int kept = 0;
  for (int i = 0; i < files.count; ++i) {
    const OpenResult result = ProbeViewedFile(files.names[i]);
    if (result.code != 0) {
      SayOpenFailure(files.names[i], result);
      ++failures;
      // Under the DOS name, as before: the message and the end.
      if (!HostFace()) EndProgram(0);
      continue;
    }
    files.names[kept++] = files.names[i];
  }
  files.count = kept;
  if (kept == 0) EndProgram(HostFace() ? 1 : 0);
  const OpenResult result = OpenViewedFile(files.names[0]);
  if (result.code != 0) {
    SayOpenFailure(files.names[0], result);
    EndProgram(HostFace() ? 1 : 0);
  }
  files.current = 0;
  RunViewer(command.start, failures > 0 ? 1 : 0);
}
