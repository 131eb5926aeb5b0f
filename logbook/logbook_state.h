// SPDX-License-Identifier: MIT
// The logbook's state: the log directory, the current log and the entry being recorded.
#pragma once

#include <string>

#include "host/dos/files.h"
#include "host/dos/text.h"

struct LogbookState {
  Text40 logDirPath;   // prefix of every log path; set once at start
  std::string hostLogFolder;  // under the host names, the log folder entered before each entry
  Text40 logName;      // the current log inside logDirPath; "MAIN.LOG" until a switch
  TextFile logFile;    // the current log, open for appending; at most one is open
  Text80 entryText;    // the entry being recorded
  Text40 switchName;   // the log name taken from a switch
  Text80 switchRest;   // what a typed switch line holds after its first blank
  bool switchSeen = false;     // the last typed line began with ":" or ";"
  bool inputEnded = false;     // the typed input has ended: the prompt loop stops
  bool dueLinesUnwritten = false;  // the log was opened and is not written since
  bool logLost = false;        // the log could not be opened again mid-session: the next entry tries
  bool linePasted = false;     // the last typed line was ended inside a paste
};
LogbookState& Logbook();
