// SPDX-License-Identifier: MIT
// Which face a program shows: started under its DOS name (JOTTA.EXE, L.EXE, INSTALL.EXE,
// VIEW.EXE, COMMAND.COM) it behaves as the DOS program did; started under a host name
// (jotta, jl, jotta-view: anything that is not a DOS name) it keeps every file byte, text
// and screen, but follows a Linux command-line program's conventions where the two differ
// (help and version words, errors on standard error with a non-zero exit, the user's
// terminal kept).
#pragma once

#include <string>
#include <string_view>

// Takes the program's name (argv[0]) once at start; SetCommandLine calls it.
void SetProgramName(const char* argv0);

// True under a host name. A program whose name was never set shows its DOS face.
bool HostFace();

// The base name of argv[0] as the host gave it ("jl"), for messages on standard error;
// "" before SetProgramName.
std::string_view HostProgramName();

// Under the host face: a text for standard output as it stands (the usage, the version), and
// a message on standard error as "name: message" and a line end. A failed write to standard
// output is said on standard error ("name: write error: No space left on device") and gives
// false: the program then ends with exit code 1.
bool WriteHostText(std::string_view text);
void SayHostError(std::string_view message);
// "name: write error: " and the host's words for `error` (an errno) on standard error.
void SayWriteError(int error);

// The version under the host face, the one text of every program: "jotta 2.0" and a line
// end, for the program `program` (its package name, whatever name it was started under).
std::string HostVersionText(std::string_view program);

// A first word that is no option: "name: unknown option WORD" (`word` in code page 437) and
// "Try 'name --help'." on standard error. The program then ends with exit code 2.
void SayUnknownOption(std::string_view word);
