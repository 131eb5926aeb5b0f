// SPDX-License-Identifier: MIT
// The hidden file a new file is written into beside its name before it is put in place. Its
// name tells which machine and process made it: ".JOTTA-" + host + "-" + process id + "-"
// and six random characters. While it is there, every signal that would end the program
// removes it first; one that outlived its maker (SIGKILL, a power cut) is removed by the
// next program that makes one in that folder, once no process of that id runs on this
// machine. One temporary file at a time.
//
// A lock file is the lock of last resort, for a file on a folder whose own locks may not
// reach other machines: made by exclusive create beside the file it guards, saying who made
// it: the machine's full name, its boot, the process id and a random token. Only its maker
// removes it, and only while it still says so: when the lock is given up, by every signal
// that ends the program and at exit. One that outlived its maker (a process of this boot of
// this machine that no longer runs, a boot gone, or older than a minute, which no holder
// keeps it for) is removed by the next program that wants the lock.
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

// Why a lock file could not be taken: its path, what it said of its maker (empty where
// nothing could be read), its age in seconds (-1: unknown), and what is wrong: "is held",
// "cannot be read", "cannot be removed" (abandoned, but not ours to remove), "is empty" or
// "cannot be judged".
struct LockFileTrouble {
  std::string path;
  std::string maker;
  long age = -1;
  const char* what = "";
};
enum class LockFileResult {
  Taken,
  NotPossible,  // none can be made there (a folder that cannot be written): nothing taken
  InTheWay,     // another stands in the way: `trouble` says which
};

// Takes the lock file `path`, with growing pauses between tries. One held by a holder that
// runs is waited for up to `heldPatienceMilliseconds`; one that cannot be read, judged or
// removed up to `troublePatienceMilliseconds` (it may be being written or removed that
// moment).
LockFileResult TakeLockFile(const std::string& path, LockFileTrouble& trouble, long troublePatienceMilliseconds,
                            long heldPatienceMilliseconds);
// Removes the lock file this program holds, while it is still its own.
void GiveUpLockFile();
