// SPDX-License-Identifier: MIT
// The last working steps: the SET LOGDIR line in AUTOEXEC.BAT and the manual on the printer.
#pragma once

#include "host/dos/files.h"

extern TextFile AuxFile;
void UpdateAutoexec();
void PrintManual();
