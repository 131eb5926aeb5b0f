// SPDX-License-Identifier: MIT
// Directories on a DOS drive: making one and asking whether one is there.
#pragma once

#include <string>
#include <string_view>

#include "host/dos/io_result.h"

// Makes the last level of a DOS path. Leaves a DOS code pending for IoResult on failure
// (5 when it exists, 3 when the parent is missing or the drive does not exist).
void CreateDirectory(std::string_view dosPath);
// True when the DOS path names an existing directory. Changes no current directory.
bool DirectoryExists(std::string_view dosPath);
// Makes the host folder `hostPath` the working directory, found by its name as it stands
// now: a folder renamed away is left behind, one made again under the name is entered. The
// failure (3 with ENOENT for a folder that is not there), code 0 when it is entered.
IoFailure EnterHostFolder(const std::string& hostPath);
