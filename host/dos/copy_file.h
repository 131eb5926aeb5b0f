// SPDX-License-Identifier: MIT
// Copying one file, as COPY does it: the source's bytes into a file (made aside, put on
// stable storage and renamed into place, so that a failed or interrupted copy leaves the old
// file whole and no temporary file behind) or into a device.
#pragma once

#include <string_view>

enum class CopyOutcome {
  Copied,
  SourceNotFound,      // no such file, or a folder
  SourceAccessDenied,  // not a file that can be read without waiting (a FIFO, a socket, a device)
  PathNotFound,        // the destination's folder is not there
  CreationError,       // the destination cannot be made (a folder in its place, a bad name)
  OntoItself,          // source and destination are one file
  AccessDenied,        // the destination is read-only, or no file (a FIFO, a socket, a device)
  DiskFull,
  DeviceWriteFault,    // the printer failed
  DeviceNotReady,      // a serial port (AUX, COM1 to COM4): never ready
  DeviceReadFault,     // the source could not be read while copying to a device
};

// Copies the file `source` names onto the file or device `destination` names (both DOS
// names; the destination is the file itself, never a folder). A file made gets the
// source's permission bits less the umask (an executable stays executable), never its
// set-user-ID or set-group-ID bit, and keeps its date and time. Until
// the copy is in place, every signal that ends the program removes the temporary file first
// (host/dos/temporary_file.h).
CopyOutcome CopyDosFile(std::string_view source, std::string_view destination);
