// SPDX-License-Identifier: MIT
// Text piped into a program that shows it, and copying what it would show to an output that
// is not a terminal. Piped text is kept aside as it comes, in an unlinked temporary file
// (in TMPDIR, else /tmp) that is read by position like any file, and the terminal of the
// session (/dev/tty) takes the pipe's place as standard input, so that keys come from it.
#pragma once

#include <string_view>

#include "host/dos/positioned_file.h"

// True when standard input brings text: a pipe, a FIFO, a socket or a file (not a terminal,
// and not /dev/null or another device).
bool StandardInputHasText();

// Moves standard input aside, makes the temporary file and opens `file` on it for reading,
// and opens /dev/tty as standard input. Gives 0, or the errno of what failed (nothing is
// moved then).
int StartPipedText(PositionedFile& file);
// Takes what the pipe holds now (without waiting for more) into the temporary file. False
// once the pipe has ended; then nothing more comes.
bool TakePipedText();
// True from StartPipedText until the pipe has ended.
bool PipedTextComing();
// True once StartPipedText has succeeded: the temporary file is there to be read again.
bool PipedTextKept();
// Opens `file` on the temporary file again for reading (after StartPipedText), as far as the
// text has come. Gives 0, or the errno of what failed.
int ReopenPipedText(PositionedFile& file);

// Copies standard input to standard output as it comes, every byte. 0 or the errno of
// what failed.
int CopyStandardInputThrough();
// Copies the whole of an open file to standard output, every byte. 0 or the errno.
int CopyFileThrough(const PositionedFile& file);

// The host's words for an errno ("No such file or directory").
std::string_view ErrnoText(int error);
