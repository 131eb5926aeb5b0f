// SPDX-License-Identifier: MIT
// A log the logbook cannot use, said the way the program's face says it: under the DOS names
// the console line the logbook has always given; under the host names, on standard error,
// what could not be done to which host file and the host's reason, with the cure where it is
// plain ("jl: cannot open /home/ann/LOG/MAIN.LOG: No such file or directory (the log folder
// is missing: mkdir -p /home/ann/LOG)").
#pragma once

#include <string_view>

#include "host/dos/io_result.h"

// Says that the current log (the name the log file was given) could not be `action` ("open")
// for `failure`: `dosLine` on the console under the DOS face, the host's message under the
// host face.
void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure);

// The current log can be neither opened nor created: said, then the end, without clearing
// the screen. Exit code 0 under the DOS names; 1 under the host names, where the terminal is
// given back before the message (the entry was not recorded).
[[noreturn]] void EndForUnopenableLog(IoFailure failure);
// The same for the log `name` (a DOS path, or a host path under the host names), which is
// not the log file's name: its folder cannot be entered.
[[noreturn]] void EndForUnopenableLogNamed(std::string_view name, IoFailure failure);
// Under the host names: a log name that holds a folder (a "/", "\" or ":") would put the
// log outside the log folder. Said on standard error, exit code 1; the log open before it
// was closed first.
[[noreturn]] void EndForLogNameLeadingOut(std::string_view name);
