// SPDX-License-Identifier: MIT
// Opening logs, creating them with their opening line, date headers and entry lines.
#pragma once

#include "host/dos/io_result.h"

#include "host/dos/text.h"

void OpenLog();
void CreateLog();
// Writes the entry, with the empty line and date header or the opening line a log is due
// for in front of it, in one write under the log's lock, and puts it on stable storage; the
// log stays locked until SettleLog or its close.
void WriteEntry();
// Puts what was written to the log on stable storage and lets other logbooks at it; done
// before every wait for a typed line.
void SettleLog();
// Writes what the open log is still due for and closes it.
void CloseLog();

// A line that could not be recorded (a full disk, a quota, an I/O error, a log that could
// not be opened again), and one written whose sync failed (it is in the log, maybe not on
// the disk). EntryNotRecorded and EntryNotSynced take note of it, with its DOS code and the
// host's reason, the moment it fails; the code is cleared by then, so that the session goes
// on. SayEntryNotRecorded writes at the cursor, for the failures noted since it last did,
// "ERROR Not able to write to the log file" and "ERROR The line is in the log file but may
// not be on the disk", and gives whether it wrote any.
void EntryNotRecorded(IoFailure failure);
void EntryNotSynced(IoFailure failure);
bool SayEntryNotRecorded();
// Ends the program. Under the DOS names a line of the run that was not recorded is said on
// the screen, which then stays, as it does after a lock file in the way was said (else the
// screen is cleared), exit code 0. Under the host
// names the last such failure is then said on standard error, with the log's host path and
// the reason, below what the program showed ("jl: cannot write to /home/ann/LOG/MAIN.LOG:
// No space left on device"; "jl: cannot sync /home/ann/LOG/MAIN.LOG: Input/output error
// (the line is in the log but may not be on the disk)"), and the exit code is 1.
[[noreturn]] void EndLogbook();
