// SPDX-License-Identifier: MIT
// The commands that reach past the page's motion: the marks and the jump back, the days
// (a date read and its header looked for), the files named to the viewer and the switch
// between them (each shown in a fresh file view), the file read again by its name, and what
// hands the text to another program: the editor at the top line, a range into a command,
// piped text saved to a new file. Each says on the status row's message what went wrong.
#pragma once

#include <string_view>

#include "viewer/view_state.h"

// The files named to the viewer, for :n and :p; Viewed() is the current one.
ViewFiles& Files();
// A fresh view of the file shown: its last page, its count started.
void StartFileView(Pager& pager);
// The file at `index` of Files() in place of the one shown, in a fresh file view; the one
// shown stays (and the message says why) when it cannot be opened.
void SwitchFile(Pager& pager, int index);
// :e FILE: the file, named as on the command line, joins the list and is shown (the one
// shown stays when it cannot be opened).
PagerAnswer ExamineFile(Pager& pager, std::string_view name);
// The file shown, read again from its name (an editor may have put a new file in its
// place), the page where it was as far as the text still reaches.
void ReadAgainByName(Pager& pager);

// The index of mark `letter` (a to z, A to Z) in the file view's marks; ' letter: the view
// at that mark ('' at the top before the last jump).
int MarkIndex(int letter);
PagerAnswer GoToMark(Pager& pager, int key);
// The header of the day `date` ("1/4/2027" or "2027-01-04"), or of the first day after it.
void PagerGoToDay(Pager& pager, std::string_view date);

// v: the editor on the file at the top line; | letter command: the lines from the mark's
// line to the page's end into `command`; s FILE: the piped text into a new file.
PagerAnswer Edit(Pager& pager);
PagerAnswer PipeToCommand(Pager& pager, std::string_view command);
PagerAnswer SaveText(Pager& pager, std::string_view name);
