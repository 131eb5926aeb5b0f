// SPDX-License-Identifier: MIT
// The installer's shared files: its two text-file handles and the manual's line, each named
// and opened by the step that uses it. The output is V.BAT, then P.BAT (the batch files),
// then the printer (the manual); the auxiliary file is AUTOEXEC.BAT, then the manual read.
#pragma once

#include "host/dos/files.h"
#include "host/dos/text.h"

struct InstallerFiles {
  TextFile outFile;
  TextFile auxFile;
  Text80 manualLine;  // one manual line on its way to the printer; the rest of a longer line is skipped
};
InstallerFiles& SharedFiles();
