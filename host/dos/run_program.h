// SPDX-License-Identifier: MIT
// Running another program: DOS's "load and execute" on the host.
#pragma once

#include <string_view>

// Starts the host program that the DOS path `file` names, without a shell, with `tail` as
// its one argument, and waits for it. Gives 0 when it ran (its exit status is not read),
// 2 when there is no such program, 8 when it cannot be started for lack of resources, and
// 11 for a tail longer than the 126 characters DOS can hand on (nothing is started).
// The child runs with the system's default signal handling and the terminal in its normal
// mode; both are put back afterwards. The console's hook around a child
// (host/dos/console_services.h) hands the terminal over and takes it back.
int RunProgram(std::string_view file, std::string_view tail);
