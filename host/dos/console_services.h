// SPDX-License-Identifier: MIT
// What the console gives the DOS services, the one way it hands them in: CON (lines written at
// the cursor, typed lines read), the hook before an operation that can take time, and the
// hook around a program run. The DOS services know nothing of the terminal. A program with a
// console registers them at its start, right after StartDosProgram; without them CON is
// standard output and standard input, and the hooks do nothing.
#pragma once

#include "host/dos/console_device.h"
#include "host/dos/run_program.h"
#include "host/dos/slow_operation.h"

struct ConsoleServices {
  ConsoleDevice device;
  SlowOperationHook beforeSlowOperation = nullptr;
  ChildHook aroundChild = nullptr;
};

void RegisterConsoleServices(const ConsoleServices& services);
