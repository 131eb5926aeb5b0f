// SPDX-License-Identifier: MIT
// COMMAND.COM, the package's stand-in for DOS's command interpreter: "/C" and one command
// line, of which it knows COPY with one source and one destination, and the output
// redirections ">" and ">>" to a file or to NUL. It copies the bytes itself; nothing of the
// line ever reaches a host shell. Its exit code is 0 whatever happened, as DOS's was.
#include <string>
#include <string_view>

#include "command/command_parse.h"
#include "host/dos/codepage.h"
#include "host/dos/console_device.h"
#include "host/dos/copy_file.h"
#include "host/dos/directories.h"
#include "host/dos/environment.h"
#include "host/dos/files.h"
#include "host/dos/program_start.h"

namespace {

// Where the output goes: standard output (host text, LF) or, redirected, a DOS file or
// device (code page 437 bytes, CR LF).
struct Output {
  bool redirected = false;
  TextFile file;
};

Output out;

void Say(std::string_view line) {
  if (out.redirected) {
    FileWriteLine(out.file, line);
    return;
  }
  ConsoleDeviceWrite(line, true);
}

void SayCount(int copied) {
  Text80 line;
  AppendNumber(line, copied, 9);
  line.Append(" File(s) copied");
  Say(line);
}

// Opens the redirection's target before the command runs, as DOS does: ">" makes the file
// anew, ">>" adds to it (making it when it is missing). False when it cannot be opened; the
// message then goes to standard output.
bool OpenOutput(const ParsedCommand& parsed) {
  if (parsed.redirection == OutputRedirection::None) return true;
  if (!AssignWholeFileName(out.file, parsed.outputName)) {
    (void)IoResult();
    return false;
  }
  if (parsed.redirection == OutputRedirection::Append) {
    OpenForAppending(out.file);
    const int code = IoResult();
    if (code == DosCode::FileNotFound) CreateFile(out.file);
    if (code != DosCode::None && code != DosCode::FileNotFound) return false;
  } else {
    CreateFile(out.file);
  }
  if (IoResult() != 0) return false;
  out.redirected = true;
  return true;
}

void CloseOutput() {
  if (out.redirected) CloseFile(out.file);
  (void)IoResult();
  out.redirected = false;
}

// The name part of a path: what follows its last "\", "/" or ":".
std::string_view LastComponent(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The DOS name of the file to write. A drive alone ("C:") is that drive's current
// directory, and it, a name ending in "\" and an existing folder all get the source's name
// added; any other name is the file itself. A host path keeps "/" as its separator.
std::string DestinationName(std::string_view source, std::string_view destination) {
  std::string_view leaf = LastComponent(source);
  std::string name(destination);
  bool driveAlone = destination.size() == 2 && destination[1] == ':';
  bool endsInSeparator = !destination.empty() && (destination.back() == '\\' || destination.back() == '/');
  if (destination.empty() || driveAlone || endsInSeparator) {
    name += leaf;
  } else if (DirectoryExists(destination)) {
    name += destination.front() == '/' ? '/' : '\\';
    name += leaf;
  }
  return name;
}

// The device a destination names, as DOS names it in a message: the last component without
// an extension or a ":", in capitals ("com1.txt" is COM1).
std::string DeviceName(std::string_view destination) {
  std::string_view name = LastComponent(destination.ends_with(':') ? destination.substr(0, destination.size() - 1)
                                                                    : destination);
  name = name.substr(0, name.find('.'));
  std::string upper(name);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// The line COPY says when a file could not be copied.
std::string CopyFailure(CopyOutcome outcome, std::string_view destination) {
  switch (outcome) {
    case CopyOutcome::PathNotFound:
      return "Path not found";
    case CopyOutcome::OntoItself:
      return "File cannot be copied onto itself";
    case CopyOutcome::AccessDenied:
    case CopyOutcome::SourceAccessDenied:
      return "Access denied";
    case CopyOutcome::DeviceNotReady:
      return "Not ready error writing device " + DeviceName(destination);
    case CopyOutcome::DiskFull:
      return "Insufficient disk space";
    case CopyOutcome::DeviceWriteFault:
      return "Write fault error writing device PRN";
    case CopyOutcome::DeviceReadFault:
      return "Read fault error";
    case CopyOutcome::Copied:
    case CopyOutcome::SourceNotFound:
    case CopyOutcome::CreationError:
      break;
  }
  return "File creation error";
}

// COPY source destination; gives the number of files copied (0 or 1), after saying why not.
int Copy(std::string_view sourceName, std::string_view destinationName) {
  const std::string targetName = DestinationName(sourceName, destinationName);
  const CopyOutcome outcome = CopyDosFile(sourceName, targetName);
  if (outcome == CopyOutcome::Copied) return 1;
  if (outcome == CopyOutcome::SourceNotFound) {
    std::string line = "File not found - ";
    line += sourceName;
    Say(line);
  } else {
    Say(CopyFailure(outcome, targetName));
  }
  return 0;
}

void RunCopyCommand(const ParsedCommand& parsed) {
  if (parsed.wordCount == 0) {
    Say("Required parameter missing");
    return;
  }
  if (parsed.wordCount > 2) {
    Say("Too many parameters");
    return;
  }
  SayCount(Copy(parsed.words[0], parsed.wordCount == 2 ? parsed.words[1].View() : std::string_view{}));
}

}  // namespace

int main(int argc, char** argv) {
  StartDosProgram();
  SetCommandLine(argc, argv);
  const ParsedCommand parsed = ParseCommandLine(CommandTail());

  if (!parsed.commandSwitch) {
    Say("This COMMAND.COM runs one command line: COMMAND /C command");
    return 0;
  }
  if (parsed.syntaxError) {
    Say("Syntax error");
    return 0;
  }
  if (parsed.tooLong) {
    Say("Parameter too long");
    return 0;
  }
  if (!OpenOutput(parsed)) {
    Say("File creation error");
    return 0;
  }
  if (parsed.command.Empty()) {
    // Nothing to run.
  } else if (IsCopyCommand(parsed)) {
    RunCopyCommand(parsed);
  } else {
    Say("Bad command or file name");
  }
  CloseOutput();
  return 0;
}
