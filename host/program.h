// Ending the program, the run-time error report, directories and running another program.
#pragma once

#include <source_location>
#include <string_view>

// Ends the program with `code`: the console hands the terminal back in its normal state and
// leaves the screen as the program left it. Never returns.
[[noreturn]] void EndProgram(int code);

// "Runtime error NNN at SSSS:OOOO." at the cursor and a line end, then EndProgram(code).
// SSSS:OOOO is derived from the failing call's place in the source, so it is the same from
// run to run for the same call.
[[noreturn]] void RuntimeError(int code, std::source_location where = std::source_location::current());
// The report line itself, e.g. "Runtime error 002 at 1A2B:03C4."
void FormatRuntimeError(int code, std::source_location where, char (&out)[40]);

// Called by EndProgram before the process exits; the console registers its restore here.
using ExitHook = void (*)();
void SetExitHook(ExitHook hook);

// Makes the last level of a DOS path. Leaves a DOS code pending for IoResult on failure
// (5 when it exists, 3 when the parent is missing or the drive does not exist).
void CreateDirectory(std::string_view dosPath);
// True when the DOS path names an existing directory. Changes no current directory.
bool DirectoryExists(std::string_view dosPath);

// Starts the host program that the DOS path `file` names, without a shell, with `tail` as
// its one argument, and waits for it. Gives 0 when it ran (its exit status is not read),
// 2 when there is no such program, 8 when it cannot be started for lack of resources, and
// 11 for a tail longer than the 126 characters DOS can hand on (nothing is started).
// The child runs with the system's default signal handling and the terminal in its normal
// mode; both are put back afterwards.
int RunProgram(std::string_view file, std::string_view tail);

// Called around RunProgram's child: the console hands the terminal back and takes it again.
using ChildHook = void (*)(bool before);
void SetChildHook(ChildHook hook);
