// SPDX-License-Identifier: MIT
#include "logbook/log_directory.h"

#include "host/dos/environment.h"

// Adds no missing separator, so C:\NOTES is returned without a trailing backslash.
Text40 LogDirectoryFromEnvironment() {
  const Text255 value = GetEnvVar("LOGDIR");
  return Text40(value.Length() < 2 ? std::string_view("C:\\LOG\\") : value.View());
}
