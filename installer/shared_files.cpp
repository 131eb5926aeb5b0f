// SPDX-License-Identifier: MIT
#include "installer/shared_files.h"

// Built on the first call; later calls return the same handles.
InstallerFiles& SharedFiles() {
  static InstallerFiles files;
  return files;
}
