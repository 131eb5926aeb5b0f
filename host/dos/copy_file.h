// Copying one file, as COPY does it: the source's bytes into a file (made aside and renamed
// into place, so that a failed copy leaves the old file whole) or into a device.
#pragma once

#include <string_view>

enum class CopyOutcome {
  Copied,
  SourceNotFound,    // no such file, or not a file
  PathNotFound,      // the destination's folder is not there
  CreationError,     // the destination cannot be made (a folder in its place, a bad name)
  OntoItself,        // source and destination are one file
  AccessDenied,      // the destination is read-only
  DiskFull,
  DeviceWriteFault,  // the printer failed
  DeviceReadFault,   // the source could not be read while copying to a device
};

// Copies the file `source` names onto the file or device `destination` names (both DOS
// names; the destination is the file itself, never a folder). A file made keeps the
// source's permission bits (an executable stays executable) and its date and time.
CopyOutcome CopyDosFile(std::string_view source, std::string_view destination);
