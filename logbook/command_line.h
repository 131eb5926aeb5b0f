// SPDX-License-Identifier: MIT
// The logbook's start-up: the log directory, VERS, the command-line entry.
#pragma once

void TakeCommandLine();
// The whole program: returns only through EndProgram.
[[noreturn]] void RunLogbook();
