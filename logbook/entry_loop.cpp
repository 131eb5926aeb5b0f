// SPDX-License-Identifier: MIT
#include "logbook/entry_loop.h"

#include <algorithm>

#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "host/terminal/key_input.h"
#include "logbook/host_notices.h"
#include "logbook/log_failure.h"
#include "logbook/log_file.h"
#include "logbook/logbook_state.h"

namespace {

constexpr int kPromptRow = 23;

// A log name that would lead out of the log folder: one from a drive or a root, or one that
// climbs with "..". A folder inside the log folder ("work\\notes") is the log folder's still.
bool LeadsOut(std::string_view name) {
  if (name.find(':') != std::string_view::npos || name.starts_with('\\') || name.starts_with('/')) return true;
  std::size_t at = 0;
  while (at <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", at), name.size());
    if (name.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

void OpenSwitchedLog() {
  LogbookState& state = Logbook();
  state.logName = state.switchName;
  if (HostFace() && LeadsOut(state.logName.View())) {
    CloseLog();
    EndForLogNameLeadingOut(state.logName.View());
  }
  OpenLog();
  NoteLogName();
}

void ReadPromptLine() {
  LogbookState& state = Logbook();
  bool atEnd = false;
  const Text126 typed = ReadTypedLine(&atEnd);
  state.entryText.Assign(typed);
  state.inputEnded = atEnd;
  state.linePasted = TypedLinePasted();
  NoteEntryLength(typed.Length());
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
  // Under the host names, standard input that is no terminal is a list of entries, a line
  // each, up to its end: no prompt and no screen, every message on standard error.
  const bool listOfEntries = HostFace() && ReadsPipe();
  NoticesOnScreen(!listOfEntries);
  // Under a host name the user's terminal is kept: the prompt loop works on the alternate
  // screen, and the shell's screen comes back when it ends.
  if (HostFace() && !listOfEntries) UseAlternateScreen(true);
  for (;;) {
    // Settled before the prompt goes out: a prompt written to a pipe that nobody reads
    // never holds the log's lock.
    SettleLog();
    if (listOfEntries) {
      (void)SayEntryNotRecorded();
    } else {
      ClearScreen();
      // A line that could not be recorded is said where the cleared screen leaves the
      // cursor, and the next one is taken.
      (void)SayEntryNotRecorded();
      (void)SayNotices();
      MoveCursor(1, kPromptRow);
      ConsoleWrite("LOG: ");
    }
    ReadPromptLine();
    // The end of the typed input ends the loop; nothing more is recorded.
    if (state.inputEnded) return;
    if (state.switchSeen) {
      OpenSwitchedLog();
      state.entryText = state.switchRest;
    }
    WriteEntry();
    if (listOfEntries) continue;
    // A short line ends the loop when it was typed; a pasted one is an entry like any other,
    // so that a paste is recorded whole, its empty lines as empty lines.
    if (state.entryText.Length() < 2 && !state.switchSeen && !state.linePasted) return;
  }
}
