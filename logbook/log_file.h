// Opening logs, creating them with their opening line, date headers and entry lines.
#pragma once

#include "host/dos/text.h"

void OpenLog();
void CreateLog();
void WriteEntry();
BoundedText<8> TimeText();
