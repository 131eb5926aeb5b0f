// Opening logs, creating them with their opening line, date headers and entry lines.
#pragma once

#include "host/dos/text.h"

// Leaves the log locked against other logbooks until SettleLog or its close.
void OpenLog();
void CreateLog();
// Writes the entry and puts it on stable storage; the log stays locked.
void WriteEntry();
// Puts what was written to the log on stable storage and lets other logbooks at it; done
// before every wait for a typed line.
void SettleLog();
BoundedText<8> TimeText();
