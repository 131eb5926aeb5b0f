// SPDX-License-Identifier: MIT
// The hidden file a new file is written into beside its name before it is put in place. Its
// name tells which machine and process made it: ".JOTTA-" + host + "-" + process id + "-"
// and six random characters. While it is there, every signal that would end the program
// removes it first; one that outlived its maker (SIGKILL, a power cut) is removed by the
// next program that makes one in that folder, once no process of that id runs on this
// machine. One temporary file at a time.
//
// A lock file is the lock of last resort, for a file on a folder whose own locks may not
// reach other machines: made by exclusive create beside the file it guards, holding the
// maker's host and process id, removed when the lock is given up, by every signal that
// ends the program and at exit. One held by a process of this machine that is gone, or
// older than a minute (no holder keeps it longer than one entry takes), is removed by the
// next program that wants the lock.
#pragma once

#include <string>

// Creates the hidden file beside `target` (a host path), open for reading and writing with
// `flags` added, and names it in `name`. Gives the descriptor, or -1 with errno set.
int MakeTemporaryBeside(const std::string& target, std::string& name, int flags);

// Renames the temporary file over `target`, or (with `replace` false) links it there,
// failing when an entry of that name exists, and removes the hidden name; the signals' own
// handling is back either way. Gives 0 or errno; on failure the temporary file is removed.
int PlaceTemporary(const std::string& target, bool replace);

// Removes the temporary file; the signals' own handling is back.
void DropTemporary();

// Takes the lock file `path`, waiting while another program holds it. Gives false, taking
// nothing, when none can be made there (a folder that cannot be written, a holder that
// keeps it for a minute and refreshes it).
bool TakeLockFile(const std::string& path);
// Removes the lock file this program holds.
void GiveUpLockFile();
