// SPDX-License-Identifier: MIT
// The directories screen and the copying screen.
#pragma once

#include <string_view>

void EnsureDirectory(std::string_view path);
void RunCopy(std::string_view source, std::string_view destination);
void MakeDirectories();
void CopyFiles();
