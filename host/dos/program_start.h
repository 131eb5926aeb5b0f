// SPDX-License-Identifier: MIT
// What DOS gives every program before its first instruction, here at the start of main:
// the standard handles 0, 1 and 2 (each that the host left closed is opened on /dev/null,
// so that no file the program opens is ever one of them), and a file-size limit that fails
// a write instead of ending the program (SIGXFSZ ignored: the write gives code 101).
#pragma once

// Called first in main, before anything is opened or written.
void StartDosProgram();
