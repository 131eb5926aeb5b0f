// SPDX-License-Identifier: MIT
// Every hook a program hands the DOS services, in one registration: CON (lines written at the
// cursor, typed lines read), the hook before an operation that can take time, and the hook
// around a program run. The DOS services know nothing of the terminal; the console registers
// its services at the program's start (StartConsole, right after StartDosProgram), never at
// static initialisation. A hook left empty does nothing; an empty CON is standard output and
// standard input (so the command interpreter, which has no console, needs no registration).
#pragma once

#include <cstddef>
#include <string_view>

// CON as the text files see it.
struct ConsoleDevice {
  // Writes code page 437 bytes at the cursor, then a line end when `lineEnd` is set.
  void (*write)(std::string_view bytes, bool lineEnd) = nullptr;
  // Reads one typed line into `out` (at most `capacity` bytes, its line end included);
  // gives the number of bytes stored, 0 once the input has ended.
  std::size_t (*readLine)(char* out, std::size_t capacity) = nullptr;
};

// Called just before an operation that can take time (a directory made, a file opened or
// created, a line printed), so that the terminal shows the screen before the wait.
using SlowOperationHook = void (*)();

// Called around RunProgram's child (`before` true just before it starts, false once it has
// ended), to hand the terminal over and take it back.
using ChildHook = void (*)(bool before);

struct ConsoleServices {
  ConsoleDevice device;
  SlowOperationHook beforeSlowOperation = nullptr;
  ChildHook aroundChild = nullptr;
};

// Replaces every hook at once: what `services` leaves empty is empty afterwards.
void RegisterConsoleServices(const ConsoleServices& services);

// What is registered now (all empty before any registration).
const ConsoleServices& RegisteredConsoleServices();
