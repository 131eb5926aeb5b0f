// SPDX-License-Identifier: MIT
#include "logbook/entry_loop.h"

#include "host/terminal/console.h"
#include "logbook/log_file.h"
#include "logbook/logbook_state.h"

namespace {

constexpr int kPromptRow = 23;

}  // namespace

void ReadPromptLine() {
  LogbookState& state = Logbook();
  bool atEnd = false;
  const Text126 typed = ReadTypedLine(&atEnd);
  state.entryText.Assign(typed);
  state.inputEnded = atEnd;
  state.linePasted = TypedLinePasted();
  state.switchSeen = !atEnd && (state.entryText[0] == ':' || state.entryText[0] == ';');
  if (!state.switchSeen) return;

  const std::string_view line = state.entryText.View();
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    state.switchName.Assign(line.substr(1));
    state.switchRest.Clear();
  } else {
    state.switchName.Assign(line.substr(1, blank - 1));
    state.switchRest.Assign(line.substr(blank + 1));
  }
}

void RunEntryLoop() {
  LogbookState& state = Logbook();
  for (;;) {
    // Settled before the prompt goes out: a prompt written to a pipe that nobody reads
    // never holds the log's lock.
    SettleLog();
    ClearScreen();
    // A line that could not be recorded is said where the cleared screen leaves the cursor,
    // and the next one is taken.
    (void)SayEntryNotRecorded();
    MoveCursor(1, kPromptRow);
    ConsoleWrite("LOG: ");
    ReadPromptLine();
    // The end of the typed input ends the loop; nothing more is recorded.
    if (state.inputEnded) return;
    if (state.switchSeen) {
      state.logName = state.switchName;
      OpenLog();
      state.entryText = state.switchRest;
    }
    WriteEntry();
    // A short line ends the loop when it was typed; a pasted one is an entry like any other,
    // so that a paste is recorded whole, its empty lines as empty lines.
    if (state.entryText.Length() < 2 && !state.switchSeen && !state.linePasted) return;
  }
}
