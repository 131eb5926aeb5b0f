// SPDX-License-Identifier: MIT
// Ending the program, and the run-time error report that ends it after a failed operation
// that had to succeed. Both hand the terminal back in its normal state and leave the screen
// as the program left it.
#pragma once

// A place in the source: the file and line of the call that takes Here() as a default
// argument (what std::source_location gives, which clang 14 cannot build with libstdc++ 12).
struct SourcePlace {
  const char* file;
  unsigned line;
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// Ends the program with `code`. Never returns.
[[noreturn]] void EndProgram(int code);

// "Runtime error NNN at SSSS:OOOO." at the cursor and a line end, then EndProgram(code).
// SSSS:OOOO is derived from the failing call's place in the source, so it is the same from
// run to run for the same call.
[[noreturn]] void RuntimeError(int code, SourcePlace where = SourcePlace::Here());
// The report line itself, e.g. "Runtime error 002 at 1A2B:03C4."
void FormatRuntimeError(int code, SourcePlace where, char (&out)[40]);

// Follows an operation that must succeed: ends the program with the run-time error report
// when a code is pending (host/dos/io_result.h).
void MustSucceed(SourcePlace where = SourcePlace::Here());
