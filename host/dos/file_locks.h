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

// Held until UnlockFile or the close. Devices have none; a failed lock leaves no code.
void LockFile(TextFile& file);
void UnlockFile(TextFile& file);
