// SPDX-License-Identifier: MIT
// JOTTA: adds time-stamped one-line entries to a log file.
#include "host/dos/environment.h"
#include "host/dos/program_start.h"
#include "host/terminal/console.h"
#include "logbook/command_line.h"

int main(int argc, char** argv) {
  StartDosProgram();
  StartConsole();
  SetCommandLine(argc, argv);
  RunLogbook();
}
