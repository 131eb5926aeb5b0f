// SPDX-License-Identifier: MIT
#include "installer/shared_files.h"

InstallerFiles& Files() {
  static InstallerFiles files;
  return files;
}
