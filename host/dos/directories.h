// SPDX-License-Identifier: MIT
// Directories on a DOS drive: making one and asking whether one is there.
#pragma once

#include <string_view>

// Makes the last level of a DOS path. Leaves a DOS code pending for IoResult on failure
// (5 when it exists, 3 when the parent is missing or the drive does not exist).
void CreateDirectory(std::string_view dosPath);
// True when the DOS path names an existing directory. Changes no current directory.
bool DirectoryExists(std::string_view dosPath);
