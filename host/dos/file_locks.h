// SPDX-License-Identifier: MIT
// A text file's exclusive lock, for a decision and the writes that follow it that no other
// program may come between; every write takes it by itself otherwise. It is the file's own
// lock (flock, which NFS forwards to the server); on a file system whose locks may stay on
// this machine (FUSE, SMB, NFS without its lock service, 9P) also a POSIX lock of the whole
// file, which NFS and SMB clients forward, and a lock file beside it (temporary_file.h),
// which holds wherever a file can be made; and the lock file alone wherever the file's own
// lock cannot be had. Each is taken in that order by every program, so none waits for
// another that waits for it.
#pragma once

#include "host/dos/files.h"

#include <string>

// A lock file that stood in the way: its host path, what it says of its maker (empty where
// it cannot be read), its age in seconds (-1: unknown), and what is wrong with it ("is held",
// "cannot be read", "cannot be removed", "is empty", "cannot be judged").
struct LockTrouble {
  std::string path;
  std::string maker;
  long age = -1;
  std::string what;
};

// How long LockFile waits for a lock file in the way that cannot be read, judged or
// removed, in milliseconds (one held by a holder that runs is waited for five seconds).
inline constexpr long kLockFileGrace = 500;
inline constexpr long kLockFileHeldWait = 5000;

// Takes the file's locks, held until UnlockFile or the close. Devices have none; a failed
// lock leaves no code. Gives false when a lock file it wanted stood in the way (held for
// five seconds, or troubled for `grace` milliseconds): the file is locked then with the
// locks it could have, and `trouble`, when given, says what stood in the way.
bool LockFile(TextFile& file, LockTrouble* trouble = nullptr, long grace = kLockFileGrace);
// Tries once more for the lock file that LockFile could not have, for `grace` milliseconds
// whatever stands in the way; true once all of the locks are held.
bool LockFileAgain(TextFile& file, LockTrouble* trouble, long grace);
// Takes the lock file beside the locked file too, where LockFile takes none: a look at
// the file that must not come between CreateNewFileMarked's create and its stamp.
void LockFileBeside(TextFile& file);
void UnlockFile(TextFile& file);
