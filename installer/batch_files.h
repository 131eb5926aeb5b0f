// V.BAT and P.BAT in the program directory.
#pragma once

#include "host/files.h"

extern TextFile OutFile;
void WriteViewBatch();
void WritePrintBatch();
