// SPDX-License-Identifier: MIT
// The viewer's command line: file names ("-" for standard input), and the options -N (line
// numbers), -S (long lines chopped), -i (less's case rule), -I (case-blind searches), +G
// (the last page, as without it), +NUMBER (that line; +g the first), +/TEXT (the first line
// that holds TEXT), +:d DATE (that day's header; DATE the next word, or +:dDATE); after "--"
// every word is a name. Under a host name the
// first word may also be -h or --help, or --version, and a word that begins with "-" and is
// no option is refused; under the DOS name such a word is a file's name, as DOS had it.
// Under a host name each argument is one word as the host gave it (blanks kept), a host
// path as given (HostPathOfArgument makes it whole).
#pragma once

#include <string>

#include "host/dos/text.h"
#include "viewer/pager.h"
#include "viewer/view_file.h"
#include "viewer/view_screen.h"

struct ViewCommand {
  enum class Ask { View, Help, Version, Bad };
  Ask ask = Ask::View;
  ViewStart start;
  Text255 bad;  // Ask::Bad: the word not understood
  Text255 names[MaxViewFiles];
  int nameCount = 0;  // the names past MaxViewFiles are dropped
  bool standardInput = false;  // "-": standard input is the text
  int standardInputAt = 0;     // how many names stood before the "-"
};

// Reads the command line of ParamWord.
ViewCommand ReadViewCommand();

// The text of --help under the host name `program`.
BoundedText<2048> ViewHelpText(std::string_view program);

// For a file that cannot be opened under the host name: "cannot open PATH: REASON", the path
// the host's and the reason in its words, as the logbook says it.
std::string HostOpenFailure(std::string_view name, const OpenResult& result);
