// SPDX-License-Identifier: MIT
// Operations that can take time (a directory made, a file opened or created, a line
// printed) first call the hook that the console registered (host/dos/console_services.h), so
// that the terminal shows what the program put on the screen before the wait: every screen
// DOS showed reaches the terminal, in order.
#pragma once

#include "host/dos/console_services.h"

// Called by the DOS services just before an operation that can take time.
inline void BeforeSlowOperation() {
  if (const SlowOperationHook hook = RegisteredConsoleServices().beforeSlowOperation) hook();
}
