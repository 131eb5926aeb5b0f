// SPDX-License-Identifier: MIT
// Text files that appear whole: written aside, under a hidden name or none, and given their
// name only once they are complete and on stable storage, so that no other program ever
// reads one half-written and a failure leaves what stood under the name as it was.
#pragma once

#include "host/dos/files.h"

// A file that replaces what stands under its name only once it is whole: written into a
// hidden file beside the name, and at its close stamped, put on stable storage and renamed
// over the name. A failed write (its code is pending at the close) or a failed close leaves
// the old file whole and no hidden file behind. CreateReplacing is CreateFile's, keeping
// the permission bits of a file it replaces; OpenForAppendingReplacing is
// OpenForAppending's, the old text (cut at an end-of-file mark among its last bytes) copied
// in first. A folder or a read-only file is refused with 5; an entry that is no file (a
// FIFO, a device), a file with more than one name (a hard link: every name keeps it), and
// for appending one that cannot be read, is written in place. A symbolic link is followed:
// the file it names is replaced.
void CreateReplacing(TextFile& file);
void OpenForAppendingReplacing(TextFile& file);

// A new file that appears whole: CreateFileAside opens a file without a name in the folder
// of the file's name, to be written as any other; PlaceFile puts it on stable storage and
// gives it the name, failing with 5 when an entry of that name exists (made meanwhile by
// another program), and leaves it open for appending. A file that fails to be placed, or
// whose writes failed (the code is then pending), is dropped: no part of it ever appears.
void CreateFileAside(TextFile& file);
void PlaceFile(TextFile& file);
