// SPDX-License-Identifier: MIT
#include "logbook/command_line.h"

#include "host/terminal/console.h"
#include "host/dos/environment.h"
#include "host/dos/files.h"
#include "host/dos/program_face.h"
#include "host/terminal/ending.h"
#include "logbook/entry_loop.h"
#include "logbook/host_options.h"
#include "logbook/log_format.h"
#include "logbook/log_file.h"
#include "logbook/logbook_state.h"

namespace {

constexpr std::string_view kVersionText = "    JOTTA                   Version 2.0                  7/30/90";

bool IsSwitchMark(char c) { return c == ':' || c == ';'; }

// Words `first` to the last, joined by single blanks; the entry keeps its first 80 characters.
void JoinWordsIntoEntry(int first) {
  Text80& entry = Logbook().entryText;
  entry.Clear();
  const int count = ParamCount();
  for (int i = first; i <= count; ++i) {
    if (i > first) entry.Append(' ');
    entry.Append(ParamWord(i));
  }
}

}  // namespace

void TakeCommandLine() {
  LogbookState& state = Logbook();
  state.entryText.Assign(ParamWord(1));
  const bool switchWord = IsSwitchMark(state.entryText[0]);
  if (switchWord) {
    state.switchName.Assign(state.entryText.View().substr(1));
    state.logName = state.switchName;
    OpenLog();
    JoinWordsIntoEntry(2);
  } else {
    JoinWordsIntoEntry(1);
  }
  if (!switchWord || ParamCount() > 1) WriteEntry();
}

void RunLogbook() {
  LogbookState& state = Logbook();
  const bool wordsAsTheyStand = AnswerHostOption();
  Logbook().logDirPath = LogDirectoryFromEnvironment();
  if (!wordsAsTheyStand && ParamWord(1) == "VERS") {
    BoundedText<128> report(kVersionText);
    report.Append("   ");
    report.Append(state.logDirPath);
    report.Append(DefaultLogName);
    ConsoleWriteLine(report);
    EndProgram(0);
  }
  state.logName.Assign(DefaultLogName);
  OpenLog();
  if (ParamCount() >= 1) TakeCommandLine();
  if (ParamCount() < 2) {
    // Under a host name the user's terminal is kept: the prompt loop works on the alternate
    // screen, and the shell's screen comes back when it ends.
    if (HostFace()) UseAlternateScreen(true);
    RunEntryLoop();
  }
  CloseLog();
  EndLogbook();
}
