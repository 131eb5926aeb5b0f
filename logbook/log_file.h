// Opening logs, creating them with their opening line, date headers and entry lines.
#pragma once

#include "host/text.h"

void OpenLog();
void CreateLog();
void WriteEntry();
BoundedText<8> TimeText();
