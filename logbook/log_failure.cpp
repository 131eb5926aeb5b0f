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

void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure) {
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
