// SPDX-License-Identifier: MIT
#include "host/dos/console_services.h"

namespace {

// Constant-initialised, so dynamic initialisation at startup can never run late and wipe a
// registration.
constinit ConsoleServices registered{};

}  // namespace

void RegisterConsoleServices(const ConsoleServices& services) { registered = services; }

const ConsoleServices& RegisteredConsoleServices() { return registered; }
