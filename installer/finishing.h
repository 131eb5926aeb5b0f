// SPDX-License-Identifier: MIT
// The last working steps: the SET LOGDIR line in AUTOEXEC.BAT and the manual on the printer.
#pragma once

#include "installer/shared_files.h"

void UpdateAutoexec();
void PrintManual();
