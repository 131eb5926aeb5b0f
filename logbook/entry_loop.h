// SPDX-License-Identifier: MIT
// The "LOG: " prompt loop; under the host names, with standard input that is no terminal,
// every line of it an entry up to its end, without prompt or screen.
#pragma once

void RunEntryLoop();
void ReadPromptLine();
// LogName := SwitchName and that log opened (the one open before is closed first). Under the
// host names a name that leads out of the log folder ends the program, and a name cut to
// a DOS name is said.
void OpenSwitchedLog();
