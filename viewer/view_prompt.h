// SPDX-License-Identifier: MIT
// A text typed on the status row: a pattern to search for (/ ?) or to filter by (&), a date
// (:d), a file's name (:e, s) or a command (|). The line editor takes the keys; Up and Down
// recall the texts typed before (the latest first, each once), Ctrl-R asks for the text as
// it is, Esc (or Backspace on an empty text) leaves the prompt; Enter hands the text to its
// command.
#pragma once

#include <string_view>

#include "viewer/view_state.h"

// The prompt of `kind` open on the status row, nothing typed yet.
void OpenPrompt(Pager& pager, PromptKind kind);
// `text` the latest of the texts typed before (an empty one is not kept).
void Remember(Pager& pager, std::string_view text);
// What a key does while a text is typed.
PagerAnswer PromptKey(Pager& pager, int key);
