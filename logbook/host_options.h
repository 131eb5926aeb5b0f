// SPDX-License-Identifier: MIT
// The first word under the host names: "--help" and "-h" show the usage, "--version" the
// version, both on standard output, and end the program with exit code 0 without touching a
// file (1 when standard output cannot be written); any other word of two characters or more
// that begins with "-" is refused on standard error with exit code 2; "--" is taken off, and
// the words behind it are the entry as they stand.
#pragma once

// Answers a help, version or unknown option word (and never returns then). Gives true when
// the words are to be taken as they stand: "--" came first, so that a VERS behind it is an
// entry too.
bool AnswerHostOption();
