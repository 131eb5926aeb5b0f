// SPDX-License-Identifier: MIT
#include "host/dos/failure_reason.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstring>

#include "host/dos/attributes.h"
#include "host/dos/codepage.h"
#include "host/dos/files.h"
#include "host/dos/paths.h"
#include "host/dos/write_all.h"

namespace {

// What the host would have said for a DOS code that came from no errno of its own.
std::string ReasonOfCode(int code) {
  // Pairs a DOS code with the errno whose words fit it. Codes 2 and 3 share the words of ENOENT,
  // and a code without a row, such as 103, gets those of EIO below.
  static constexpr struct {
    int code;
    int err;
  } kReasons[] = {
      {DosCode::FileNotFound, ENOENT},    {DosCode::PathNotFound, ENOENT},    {DosCode::TooManyOpenFiles, EMFILE},
      {DosCode::AccessDenied, EACCES},    {DosCode::NotEnoughMemory, ENOMEM}, {DosCode::DiskWriteError, ENOSPC},
      {DosCode::WriteProtected, EROFS},   {DosCode::DriveNotReady, ENXIO},
  };
  for (const auto& reason : kReasons) {
    if (reason.code == code) return std::strerror(reason.err);
  }
  return std::strerror(EIO);
}

// A path as it may go to a terminal: no control character gets there.
std::string Printable(std::string text) {
  for (char& c : text) {
    // Compared as unsigned, so that the bytes of UTF-8 letters, all above 127, are kept and not
    // taken for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return text;
}

char DriveLetterOf(std::string_view dosName) {
  const bool hasDrive = dosName.size() >= 2 && dosName[1] == ':';
  // A name without a drive counts as one on C.
  const char letter = hasDrive ? dosName[0] : 'C';
  return AsciiUpper(letter);
}

// The folder that would hold `hostPath`, when it does not exist (so that making it is the cure).
std::string MissingFolderOf(const std::string& hostPath) {
  const std::string folder = HostFolderOf(hostPath);
  struct stat info {};
  // Only ENOENT counts as missing. A folder that stat cannot reach for another reason gives "",
  // since making it would not help.
  return stat(folder.c_str(), &info) != 0 && errno == ENOENT ? folder : std::string{};
}

// `text` as one word of a shell command line: quoted unless every character is plain.
std::string ShellWord(std::string_view text) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
  };
  // An empty word needs its quotes, or it would vanish from the command line.
  bool quoted = text.empty();
  for (char c : text) quoted = quoted || !plain(c);
  if (!quoted) return std::string(text);
  std::string word = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one is
      // added and a new quote is opened: it's becomes 'it'\''s'.
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace

FailureReason DescribeFileFailure(std::string_view dosName, IoFailure failure) {
  FailureReason out;
  // Judged before the mapping: a name this long is refused for its length, whatever its drive or
  // folder.
  if (dosName.size() > FileNameLength) {
    out.path = Printable(ToHostText(dosName));
    out.reason = std::strerror(ENAMETOOLONG);
    return out;
  }
  const HostPath host = MapDosPath(dosName);
  if (host.error != 0) {
    out.path = Printable(host.shown);
    switch (host.problem) {
      case PathProblem::NoDrive:
        // Besides the reason, this letter makes HostFailureText offer the setting for the drive.
        out.unmappedDrive = DriveLetterOf(dosName);
        out.reason = std::string("drive ") + out.unmappedDrive + ": is not mapped to a folder";
        break;
      case PathProblem::MissingFolder:
        out.reason = std::strerror(ENOENT);
        out.missingFolder = Printable(HostFolderOf(host.shown));
        break;
      case PathProblem::NotAFolder:
        out.reason = std::strerror(ENOTDIR);
        break;
      case PathProblem::InvalidName:
        out.reason = "invalid file name";
        break;
      case PathProblem::None:
        out.reason = ReasonOfCode(host.error);
        break;
    }
    return out;
  }
  if (host.device != DeviceKind::None) {
    out.path = Printable(ToHostText(dosName));
    // The host's own errno says more than the DOS code, so the code is asked only when there is
    // none.
    out.reason = failure.hostErr != 0 ? std::strerror(failure.hostErr) : ReasonOfCode(failure.code);
    return out;
  }
  out.path = Printable(host.path);
  struct stat info {};
  // `info` holds something only when this succeeds, so each use of it below is tied to `exists`.
  const bool exists = stat(host.path.c_str(), &info) == 0;
  out.readOnly = exists && IsReadOnlyOnHost(info);
  // The order runs from the surest knowledge to the vaguest: the errno, then what the entry is
  // now, then the bare code. A folder refused with code 5 and no errno is thus called a directory,
  // not a permission problem, and a folder without write bits is still called a directory.
  if (failure.hostErr != 0) {
    out.reason = std::strerror(failure.hostErr);
  } else if (exists && S_ISDIR(info.st_mode)) {
    out.reason = std::strerror(EISDIR);
  } else if (out.readOnly) {
    out.reason = std::strerror(EACCES);
  } else if (exists && !S_ISREG(info.st_mode)) {
    out.reason = "not a regular file";
  } else {
    out.reason = ReasonOfCode(failure.code);
  }
  // Looked for only when the file itself cannot be found; where the folder is there, the field
  // stays empty and no mkdir is offered.
  if (!exists) out.missingFolder = Printable(MissingFolderOf(host.path));
  return out;
}

std::string HostFailureText(std::string_view action, const FailureReason& why, const FailureCures& cures) {
  std::string message = "cannot ";
  message += action;
  message += ' ';
  message += why.path;
  message += ": ";
  message += why.reason;
  // A cure needs both the program's words for it and the matching finding; lacking either, the
  // next one is tried, and at most one is said.
  if (!cures.missingFolder.empty() && !why.missingFolder.empty()) {
    message += " (";
    message += cures.missingFolder;
    // Quoted so that the line can be pasted into a shell: the folder "/tmp/MY LOG" gives mkdir -p
    // '/tmp/MY LOG'. A "?" put in by Printable is quoted too and does not act as a wildcard.
    message += ": mkdir -p " + ShellWord(why.missingFolder) + ")";
  } else if (why.unmappedDrive != 0) {
    // Needs no words from the program. For drive D it reads "(set JOTTA_DRIVE_D to its folder)".
    message += std::string(" (set JOTTA_DRIVE_") + why.unmappedDrive + " to its folder)";
  } else if (!cures.readOnly.empty() && why.readOnly) {
    message += " (";
    message += cures.readOnly;
    message += ')';
  } else if (!cures.otherwise.empty()) {
    // Reached also when a finding holds but the program gave no words for its cure.
    message += " (";
    message += cures.otherwise;
    message += ')';
  }
  return message;
}
