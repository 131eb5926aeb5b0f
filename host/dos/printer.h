// SPDX-License-Identifier: MIT
// The printer device "PRN". Its lines go to the host file named by JOTTA_PRN (appended), or,
// with that unset, to the host's print spooler (lp, started without a shell) where there is
// one. With neither, a write fails with 152 (drive not ready).
#pragma once

#include <string_view>

// An open printer: the host file or the spooler's pipe, and the spooler to wait for.
struct PrinterPort {
  int fd = -1;          // -1: no printer is there (every write fails with 152)
  int spoolerPid = -1;  // the print spooler fed through `fd`, or -1
};

// Opens the printer (always succeeds: the device is tested when written to).
void PrinterOpen(PrinterPort& port);
// Hands the bytes on at once; gives 0 or the DOS error code.
int PrinterWrite(PrinterPort& port, std::string_view bytes);
// Closes the port and waits for the spooler to take the rest.
void PrinterClose(PrinterPort& port);
