// SPDX-License-Identifier: MIT
// The tests' keyboard and screen for the console: keys fed as a terminal would send them,
// the console's plain output taken into a string, and a fresh console between tests.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Feeds the console's keyboard; the end of each fed part counts as a quiet moment (so a lone
// Esc is Esc), and once all are used up the input has ended.
void FeedKeys(std::string_view bytes);
// Takes what the console writes into `sink` (nullptr gives the output back).
void CaptureConsoleOutput(std::string* sink);
// A fresh console: blank model in light grey on black, cursor at 1, 1, no fed keys.
void ResetConsole();

// The DOS clock stands still at `moment` until UnpinClock.
void PinClock(std::time_t moment);
void UnpinClock();
