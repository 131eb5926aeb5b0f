// SPDX-License-Identifier: MIT
// What the logbook says under its host names where the DOS names cut without a word: a log
// name cut to a DOS name ("jl: log name meeting-notes is MEETING- on disk") and an entry cut
// at its 80th character. Both go to standard error; while the prompt loop shows its screen,
// they wait there and are written at the cursor before the next prompt, as the loop's other
// messages are. Under the DOS names nothing is said.
#pragma once

#include <cstddef>

// The log just opened (LogName in LogDirPath): said when its name had to be cut.
void NoteLogName();
// `length` characters were given for an entry that keeps 80: said when there were more.
void NoteEntryLength(std::size_t length);

// The prompt loop owns the screen (true) or not: notices wait for SayNotices then.
void NoticesOnScreen(bool onScreen);
bool NoticesOnScreen();
// Writes the notices that wait, each a line at the cursor; gives whether there were any.
bool SayNotices();
