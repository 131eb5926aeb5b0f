// The last working steps: the SET LOGDIR line in AUTOEXEC.BAT and the manual on the printer.
#pragma once

#include "host/dos/files.h"

extern TextFile AuxFile;
// Whether the AUTOEXEC.BAT step is offered after the copying screen.
bool AutoexecStepOffered();
void UpdateAutoexec();
void PrintManual();
