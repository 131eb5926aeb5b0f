// SPDX-License-Identifier: MIT
#include "logbook/log_failure.h"

#include <string>

#include "host/dos/failure_reason.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "logbook/logbook_state.h"

namespace {

// `text` as one word of a shell command line: quoted unless every character is plain.
std::string ShellWord(std::string_view text) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
  };
  bool quoted = text.empty();
  for (char c : text) quoted = quoted || !plain(c);
  if (!quoted) return std::string(text);
  std::string word = "'";
  for (char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace

void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure, std::string_view note) {
  if (!HostFace()) {
    ConsoleWriteLine(dosLine);
    return;
  }
  const FailureReason why = DescribeFileFailure(Logbook().logFile.Name(), failure);
  std::string message = "cannot ";
  message += action;
  message += ' ';
  message += why.path;
  message += ": ";
  message += why.reason;
  if (!why.missingFolder.empty()) {
    message += " (the log folder is missing: mkdir -p " + ShellWord(why.missingFolder) + ")";
  } else if (why.unmappedDrive != 0) {
    message += std::string(" (set JOTTA_DRIVE_") + why.unmappedDrive + " to its folder)";
  } else if (why.readOnly) {
    message += " (the log is read-only)";
  } else if (!note.empty()) {
    message += " (";
    message += note;
    message += ')';
  }
  SayHostError(message);
}

void EndForUnopenableLog(IoFailure failure) {
  // A message on standard error goes below what the program showed, on a terminal in its
  // normal state.
  if (HostFace()) ReleaseConsole();
  SayLogFailure("ERROR Not able to open a log file", "open", failure);
  EndProgram(HostFace() ? 1 : 0);
}

namespace {

// Who made a lock file, from what it says ("host boot pid token"): "made by HOST, process
// PID"; what it says, cut, where it is not in that form; "maker unknown" where it says
// nothing.
std::string MakerOf(std::string_view said) {
  if (said.empty()) return "maker unknown";
  std::string_view fields[4];
  std::size_t count = 0;
  for (std::string_view rest = said; !rest.empty() && count < 4;) {
    const std::size_t blank = rest.find(' ');
    fields[count++] = rest.substr(0, blank);
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
  }
  if (count == 4) return "made by " + std::string(fields[0]) + ", process " + std::string(fields[2]);
  std::string text = "it says \"";
  for (char c : said.substr(0, 40)) text += (static_cast<unsigned char>(c) < 32) ? '?' : c;
  return text + "\"";
}

}  // namespace

void SayLockTrouble(const LockTrouble& trouble, bool goingOn) {
  std::string text;
  if (goingOn) {
    text = "The entry goes on without the log's lock file " + trouble.path;
  } else {
    text = "The log's lock file " + trouble.path + " " + trouble.what + " (" + MakerOf(trouble.maker);
    if (trouble.age >= 0) text += ", " + std::to_string(trouble.age) + " s old";
    text += ")";
  }
  if (HostFace()) {
    SayHostError(text);
  } else {
    ConsoleWriteLine("ERROR " + text);
  }
}
