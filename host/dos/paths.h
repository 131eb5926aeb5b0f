// SPDX-License-Identifier: MIT
// DOS paths on the host. A drive letter X is the host folder named by JOTTA_DRIVE_X (drive C
// is the home folder when JOTTA_DRIVE_C is unset; any other unnamed drive does not exist).
// A path that begins with "/" is a host path used exactly as it stands. Components of a DOS
// path are matched against the folder's entries without regard to case (an exact match
// wins; case goes through code page 437's file-name table, so "café" and "CAFE" are one
// name), cut to 8.3 as DOS cuts them, and a new entry gets the upper-case name. "." and ".."
// never climb above a drive's root. The DOS device names, as the last component in any
// folder (with or without an extension or a trailing ":"), name the devices.
#pragma once

#include <string>
#include <string_view>

enum class DeviceKind {
  None,
  Nul,      // NUL
  Printer,  // PRN, LPT1 to LPT3
  Console,  // CON: the screen and the keys
  Serial,   // AUX, COM1 to COM4: a port that is never ready
};

// Why a DOS path maps onto nothing.
enum class PathProblem {
  None,
  NoDrive,        // its drive stands for no host folder
  MissingFolder,  // a folder of it does not exist
  NotAFolder,     // a name of it that should be a folder is something else
  InvalidName,    // a component holds a character DOS refuses
};

struct HostPath {
  int error = 0;              // 0, or the DOS error code: 2 file not found, 3 path not found
  DeviceKind device = DeviceKind::None;
  std::string path;           // the host path (valid when error is 0 and device is None)
  // After a failure, for messages: why, and the host path as far as it was followed with the
  // rest of the DOS path's names behind it, as new entries would get them (the DOS path
  // itself when its drive stands for no folder).
  PathProblem problem = PathProblem::None;
  std::string shown;
};

// Maps a DOS path (code page 437) onto the host. The last component need not exist: it is
// then the upper-cased, 8.3-cut name a new file would get. Every directory component must
// exist (else error 3). An invalid character in the last component gives 2, in a directory
// component 3; a drive that does not exist gives 3.
HostPath MapDosPath(std::string_view dosPath);

// The host folder of drive letter `drive` ('A' to 'Z', either case), or "" when it does not
// exist. Drive C without JOTTA_DRIVE_C is the home folder: HOME, or where HOME is unset or
// empty the user's home in the password database.
std::string DriveFolder(char drive);

// True when `name` is a valid DOS name component (before the 8.3 cut).
bool IsValidDosName(std::string_view name);

// Cuts a component to DOS's 8.3 form ("verylongname.text" -> "verylong.tex"), case kept.
std::string CutToEightDotThree(std::string_view name);

// A path a user gives under the host names (a viewer's argument): a DOS path (a drive letter
// and ":" in front, or a "\" in it) and a host path from "/" stand as they are; any other
// word is a host path relative to the working directory, given whole as the working
// directory and the word (blanks, case and length kept). Code page 437 in and out.
std::string HostPathOfArgument(std::string_view word);
