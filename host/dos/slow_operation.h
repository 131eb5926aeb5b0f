// SPDX-License-Identifier: MIT
// Operations that can take time (a directory made, a file opened or created, a line
// printed) first call the hook that the console registers, so that the terminal shows what
// the program put on the screen before the wait: every screen DOS showed reaches the
// terminal, in order. The DOS services know nothing of the terminal; the console hands in
// the hook through RegisterConsoleServices (host/dos/console_services.h), with the one around
// a program run.
#pragma once

using SlowOperationHook = void (*)();

inline SlowOperationHook& SlowOperationHookSlot() {
  static SlowOperationHook hook = nullptr;
  return hook;
}

// nullptr takes the hook away.
inline void SetSlowOperationHook(SlowOperationHook hook) { SlowOperationHookSlot() = hook; }

// Called by the DOS services just before an operation that can take time.
inline void BeforeSlowOperation() {
  if (SlowOperationHook hook = SlowOperationHookSlot()) hook();
}
