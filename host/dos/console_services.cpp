// SPDX-License-Identifier: MIT
#include "host/dos/console_services.h"

// Splits the bundle among three setters; a hook left unset arrives as null.
void RegisterConsoleServices(const ConsoleServices& services) {
  SetConsoleDevice(services.device);
  SetSlowOperationHook(services.beforeSlowOperation);
  SetChildHook(services.aroundChild);
}
