// SPDX-License-Identifier: MIT
// The environment and the command tail, as DOS hands them to a program.
#pragma once

#include <string>
#include <string_view>

#include "host/dos/text.h"

// Takes the host's arguments once at start: joined by blanks and turned into code page 437,
// they make the command tail that ParamWord splits.
void SetCommandLine(int argc, const char* const* argv);

// The whole command tail that SetCommandLine made.
std::string_view CommandTail();

// The value of the upper-cased name in the environment, in code page 437; unset gives "".
Text255 GetEnvVar(std::string_view name);
// The same, whole, however long (under the host names a folder's path may be).
std::string GetWholeEnvVar(std::string_view name);

// Words of the command tail, split at blanks and control characters (a run of separators
// counts as one); case kept. ParamWord counts from 1 and gives "" beyond the count.
int ParamCount();
Text255 ParamWord(int index);
// Takes the first word off the command tail: the next word becomes word 1.
void DropFirstParamWord();

// The host's arguments as the host gave them, each whole (blanks kept), in code page 437:
// what a program under its host names takes as one path. Counted from 1, as ParamWord;
// "" beyond the count.
int HostArgumentCount();
std::string_view HostArgument(int index);

// What a command-line word asks for under the host face: the one reading of the host
// options for every program (the program's own options, as the viewer's -N, are its own and
// tried first).
enum class HostOption {
  None,     // nothing: the word is the program's as it stands
  Help,     // "--help" or "-h" as the first word: the usage on standard output
  Version,  // "--version" as the first word: the version on standard output
  Words,    // "--": the words behind it are never options
  Unknown,  // any other word of two characters or more that begins with "-": refused
};
// What `word` asks for (`first`: it is the first word).
HostOption ReadHostOption(std::string_view word, bool first);
// Looks at the first word under the host face and takes a "--" off the command line; under
// the DOS face every word is the program's (None).
HostOption TakeHostOption();
