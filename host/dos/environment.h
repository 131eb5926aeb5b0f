// SPDX-License-Identifier: MIT
// The environment and the command tail, as DOS hands them to a program.
#pragma once

#include "host/dos/text.h"

// Takes the host's arguments once at start: joined by blanks and turned into code page 437,
// they make the command tail that ParamWord splits.
void SetCommandLine(int argc, const char* const* argv);

// The whole command tail that SetCommandLine made.
std::string_view CommandTail();

// The value of the upper-cased name in the environment, in code page 437; unset gives "".
Text255 GetEnvVar(std::string_view name);

// Words of the command tail, split at blanks and control characters (a run of separators
// counts as one); case kept. ParamWord counts from 1 and gives "" beyond the count.
int ParamCount();
Text255 ParamWord(int index);
// Takes the first word off the command tail: the next word becomes word 1.
void DropFirstParamWord();

// What the first word of the command line asks for under the host face.
enum class HostOption {
  None,     // nothing: the words are the program's as they stand
  Help,     // "--help" or "-h": the usage on standard output
  Version,  // "--version": the version on standard output
  Words,    // "--", now taken off the command line: the words behind it are never options
};
// Looks at the first word under the host face; under the DOS face every word is the
// program's (None).
HostOption TakeHostOption();
