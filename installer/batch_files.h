// SPDX-License-Identifier: MIT
// V.BAT and P.BAT in the program directory.
#pragma once

#include "installer/shared_files.h"

void WriteViewBatch();
void WritePrintBatch();
