// COMMAND.COM, the package's stand-in for DOS's command interpreter: "/C" and one command
// line, of which it knows COPY with one source and one destination, and the output
// redirections ">" and ">>" to a file or to NUL. It copies the bytes itself; nothing of the
// line ever reaches a host shell. Its exit code is 0 whatever happened, as DOS's was.
#include <string>
#include <string_view>

#include "command/command_parse.h"
#include "host/dos/codepage.h"
#include "host/dos/copy_file.h"
#include "host/dos/directories.h"
#include "host/dos/files.h"
#include "host/dos/write_all.h"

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
  std::string text = ToHostText(line);
  text += '\n';
  WriteStandardOutput(text);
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
    if (IoResult() == DosCode::FileNotFound) CreateFile(out.file);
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

// The line COPY says when a file could not be copied.
std::string_view CopyFailure(CopyOutcome outcome) {
  switch (outcome) {
    case CopyOutcome::PathNotFound:
      return "Path not found";
    case CopyOutcome::OntoItself:
      return "File cannot be copied onto itself";
    case CopyOutcome::AccessDenied:
      return "Access denied";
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
    Say(CopyFailure(outcome));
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
  // The tail as DOS would have handed it over: the arguments joined by blanks.
  std::string hostTail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) hostTail += ' ';
    hostTail += argv[i];
  }
  std::string tail = FromHostText(hostTail);
  ParsedCommand parsed = ParseCommandLine(tail);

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
