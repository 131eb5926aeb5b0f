// SPDX-License-Identifier: MIT
// A log the logbook cannot use, said the way the program's face says it: under the DOS names
// the console line the logbook has always given; under the host names, on standard error,
// what could not be done to which host file and the host's reason, with the cure where it is
// plain ("jl: cannot open /home/ann/LOG/MAIN.LOG: No such file or directory (the log folder
// is missing: mkdir -p /home/ann/LOG)").
#pragma once

#include <string_view>

#include "host/dos/file_locks.h"
#include "host/dos/io_result.h"

// Says that the current log (the name the log file was given) could not be `action` ("open")
// for `failure`: `dosLine` on the console under the DOS face, the host's message under the
// host face, with `note` behind it in brackets where no cure is given.
void SayLogFailure(std::string_view dosLine, std::string_view action, IoFailure failure, std::string_view note = {});

// The current log can be neither opened nor created: said, then the end, without clearing
// the screen. Exit code 0 under the DOS names; 1 under the host names, where the terminal is
// given back before the message (the entry was not recorded).
[[noreturn]] void EndForUnopenableLog(IoFailure failure);
// The same for the log `name` (a DOS path, or a host path under the host names), which is
// not the log file's name: its folder cannot be entered.
[[noreturn]] void EndForUnopenableLogNamed(std::string_view name, IoFailure failure);
// Under the host names: a log name that leads out of the log folder (a drive, a root, "..")
// is refused. Said on standard error, exit code 1; the log open before it was closed first.
[[noreturn]] void EndForLogNameLeadingOut(std::string_view name);

// A lock file in the way of the log's lock, said at once (`goingOn` false): "ERROR The
// log's lock file PATH cannot be removed (made by HOST, process PID, 75 s old)"; and once
// it was waited for (`goingOn`): "ERROR The entry goes on without the log's lock file PATH".
// On the console under the DOS face; on standard error under the host face, without
// "ERROR", unless the prompt loop shows its screen (host_notices.h), where it is said at the
// cursor as under the DOS face.
void SayLockTrouble(const LockTrouble& trouble, bool goingOn);
