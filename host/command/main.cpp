// COMMAND.COM, the package's stand-in for DOS's command interpreter: "/C" and one command
// line, of which it knows COPY with one source and one destination, and the output
// redirections ">" and ">>" to a file or to NUL. It copies the bytes itself; nothing of the
// line ever reaches a host shell. Its exit code is 0 whatever happened, as DOS's was.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "host/codepage.h"
#include "host/command/command_parse.h"
#include "host/files.h"
#include "host/paths.h"
#include "host/printer.h"
#include "host/write_all.h"

namespace {

// Where the output goes: standard output (host text, LF), a DOS file (code page 437 bytes,
// CR LF), the printer or nowhere.
struct Output {
  enum class Kind { Standard, File, Printer, Nowhere };
  Kind kind = Kind::Standard;
  int fd = STDOUT_FILENO;
  TextFile printer;
};

Output out;

void Say(std::string_view line) {
  switch (out.kind) {
    case Output::Kind::Standard: {
      std::string text = ToHostText(line);
      text += '\n';
      WriteAllBytes(out.fd, text);
      break;
    }
    case Output::Kind::File: {
      std::string text(line);
      text += "\r\n";
      WriteAllBytes(out.fd, text);
      break;
    }
    case Output::Kind::Printer: {
      std::string text(line);
      text += "\r\n";
      PrinterWrite(out.printer, text);
      break;
    }
    case Output::Kind::Nowhere:
      break;
  }
}

void SayCount(int copied) {
  char line[40];
  std::snprintf(line, sizeof line, "%9d File(s) copied", copied);
  Say(line);
}

// Opens the redirection's target before the command runs, as DOS does. False when it cannot
// be opened; the message then goes to standard output.
bool OpenOutput(const ParsedCommand& parsed) {
  if (parsed.redirection == OutputRedirection::None) return true;
  HostPath target = MapDosPath(parsed.outputName);
  if (target.error == 0 && target.device == DeviceKind::Nul) {
    out.kind = Output::Kind::Nowhere;
    return true;
  }
  if (target.error == 0 && target.device == DeviceKind::Printer) {
    PrinterOpen(out.printer);
    out.kind = Output::Kind::Printer;
    return true;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= parsed.redirection == OutputRedirection::Append ? O_APPEND : O_TRUNC;
  int fd = target.error == 0 ? open(target.path.c_str(), flags, 0666) : -1;
  if (fd < 0) return false;
  out.kind = Output::Kind::File;
  out.fd = fd;
  return true;
}

void CloseOutput() {
  if (out.kind == Output::Kind::File) close(out.fd);
  if (out.kind == Output::Kind::Printer) PrinterClose(out.printer);
  out = Output{};
}

// The name part of a path: what follows its last "\", "/" or ":".
std::string_view LastComponent(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool IsDirectory(const HostPath& path) {
  struct stat info {};
  return path.error == 0 && path.device == DeviceKind::None &&
         stat(path.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
  } else if (IsDirectory(MapDosPath(destination))) {
    name += destination.front() == '/' ? '/' : '\\';
    name += leaf;
  }
  return name;
}

// The folder part of a host path, for the temporary file beside the destination.
std::string HostFolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Sends the source's bytes to a device: NUL takes them all, the printer gets them at once.
bool CopyToDevice(int sourceFd, DeviceKind device) {
  TextFile printer;
  if (device == DeviceKind::Printer) PrinterOpen(printer);
  static char buffer[16384];
  bool ok = true;
  while (ok) {
    ssize_t got = read(sourceFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (device == DeviceKind::Printer &&
        PrinterWrite(printer, std::string_view(buffer, static_cast<std::size_t>(got))) != 0) {
      ok = false;
    }
  }
  if (device == DeviceKind::Printer) PrinterClose(printer);
  return ok;
}

// Writes the source's bytes into a new file beside the target and renames it over the
// target, so that a failed copy (a full disk) leaves the old file as it was. The copy keeps
// the source's permission bits (an executable stays executable) and, as DOS's COPY did, its
// date and time. Gives 0 or errno.
int CopyToFile(int sourceFd, const struct stat& source, const std::string& target) {
  std::string temporary = HostFolderOf(target) + "/.COPY-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  static char buffer[65536];
  while (err == 0) {
    ssize_t got = read(sourceFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) err = errno;
    if (got <= 0) break;
    err = WriteAllBytes(fd, std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  if (err == 0 && fchmod(fd, source.st_mode & 07777) != 0) err = errno;
  const timespec stamps[2] = {source.st_atim, source.st_mtim};
  if (err == 0 && futimens(fd, stamps) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) unlink(temporary.c_str());
  return err;
}

// COPY source destination; gives the number of files copied (0 or 1), after saying why not.
int Copy(std::string_view sourceName, std::string_view destinationName) {
  HostPath source = MapDosPath(sourceName);
  struct stat sourceInfo {};
  int sourceFd = -1;
  if (source.error == 0 && source.device == DeviceKind::None) {
    sourceFd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (sourceFd < 0 || fstat(sourceFd, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
    if (sourceFd >= 0) close(sourceFd);
    std::string line = "File not found - ";
    line += sourceName;
    Say(line);
    return 0;
  }

  std::string targetName = DestinationName(sourceName, destinationName);
  HostPath target = MapDosPath(targetName);
  int copied = 0;
  if (target.error == 3) {
    Say("Path not found");
  } else if (target.error != 0) {
    Say("File creation error");
  } else if (target.device != DeviceKind::None) {
    if (CopyToDevice(sourceFd, target.device)) {
      copied = 1;
    } else {
      Say(target.device == DeviceKind::Printer ? "Write fault error writing device PRN" : "Read fault error");
    }
  } else {
    struct stat targetInfo {};
    bool exists = stat(target.path.c_str(), &targetInfo) == 0;
    if (exists && targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
      Say("File cannot be copied onto itself");
    } else if (exists && S_ISDIR(targetInfo.st_mode)) {
      Say("File creation error");
    } else if (exists && access(target.path.c_str(), W_OK) != 0) {
      Say("Access denied");
    } else {
      int err = CopyToFile(sourceFd, sourceInfo, target.path);
      if (err == 0) {
        copied = 1;
      } else {
        Say(err == ENOSPC ? "Insufficient disk space" : "File creation error");
      }
    }
  }
  close(sourceFd);
  return copied;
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
