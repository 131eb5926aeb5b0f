// SPDX-License-Identifier: MIT
// The viewer's status row: where the page stands in the text, the file's name, and at the
// right what is under way, the message, or the keys' hint; while a text is typed, the text.
// Made afresh from the pager's state whenever it is drawn.
#pragma once

#include "viewer/pager.h"

// The status row, exactly `columns` characters: the file's name at the left (a long one
// cut from the left), then where the page stands ("Lines 97-120 of 120", "Lines 97-120,
// counting 45%", "Counting lines 45%" while the first line's number is not known yet,
// "Empty file"; " (end)" when the last line is shown), and at the right the message or
// "h help  q quit". What stands at the right gives way first, then the name; where the row
// is too narrow for the words, where the page stands is said in figures alone ("97-120/120
// end").
// While a text is typed the row is "/", "?" or "&" and the text.
StatusText StatusLine(const Pager& pager);
// A message too long for the status row's right stands on rows of its own just above it,
// whole as far as two rows hold it (as less does with "="): how many (0 when it fits), and
// each one's text.
int MessageRows(const Pager& pager);
// True when the status row's right holds the message (it yields to nothing but where the
// page stands; the name yields to it).
bool ShowsMessage(const Pager& pager);
StatusText MessageRow(const Pager& pager, int index);
// What stands before the text typed at a prompt: "/", "?" or "&", after "Literal " once
// Ctrl-R asked for the text as it is.
StatusText PromptLead(const Pager& pager);
