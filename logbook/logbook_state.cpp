// SPDX-License-Identifier: MIT
#include "logbook/logbook_state.h"

// Builds the one shared state on first call; later calls reuse it.
LogbookState& Logbook() {
  static LogbookState state;
  return state;
}
