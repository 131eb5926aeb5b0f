// SPDX-License-Identifier: MIT
// INSTALL: puts the logbook on a disk by question and answer. It reads no command-line words.
#include "host/dos/program_start.h"
#include "host/terminal/console.h"
#include "installer/driver.h"

int main() {
  StartDosProgram();
  StartConsole();
  RunInstaller();
}
