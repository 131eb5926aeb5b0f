// SPDX-License-Identifier: MIT
// Where the logs are: the log directory that LOGDIR names, and the default log's name.
#pragma once

#include <string_view>

#include "host/dos/text.h"

inline constexpr std::string_view DefaultLogName = "MAIN.LOG";

// LOGDIR's value cut to 40 characters, used exactly as set; "C:\LOG\" when it has fewer
// than two characters.
Text40 LogDirectoryFromEnvironment();
