// SPDX-License-Identifier: MIT
// V.BAT and P.BAT in the program directory.
#pragma once

#include "host/dos/files.h"

extern TextFile OutFile;
void WriteViewBatch();
void WritePrintBatch();
