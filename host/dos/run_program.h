// SPDX-License-Identifier: MIT
// Running another program: DOS's "load and execute" on the host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Starts the host program that the DOS path `file` names, without a shell, with `tail` as
// its one argument, and waits for it. Gives 0 when it ran (its exit status is not read),
// 2 when there is no such program, 8 when it cannot be started for lack of resources, and
// 11 for a tail longer than the 126 characters DOS can hand on (nothing is started).
// The child runs with the system's default signal handling and the terminal in its normal
// mode; both are put back afterwards. The console's hook around a child
// (host/dos/console_services.h) hands the terminal over and takes it back.
int RunProgram(std::string_view file, std::string_view tail);

// For a program under a host name that starts a program on the user's word (an editor, a
// command typed): the executable for `name`, as given when it holds a "/", else the first
// one of that name on PATH; empty when there is none.
std::string FindHostProgram(std::string_view name);

// Starts the host program `words[0]` (FindHostProgram) with `words` as its arguments,
// directly, never through a shell, and waits for it, with the same signals and terminal
// hand-over as RunProgram. With `feed`, its standard input is a pipe that `feed` fills:
// called with a buffer until it gives 0 bytes; a program that stops reading ends the feed
// quietly. Gives 0 when it ran (its exit status is not read), 2 when there is no such
// program, or the DOS code of what failed.
using ProgramFeed = std::size_t (*)(void* context, char* bytes, std::size_t capacity);
int RunHostWords(const std::vector<std::string>& words, ProgramFeed feed = nullptr, void* context = nullptr);
