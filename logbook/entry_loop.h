// SPDX-License-Identifier: MIT
// The "LOG: " prompt loop.
#pragma once

void RunEntryLoop();
void ReadPromptLine();
