// SPDX-License-Identifier: MIT
// CON, the console device, as the text files see it. Lines written to CON go to the screen at
// the cursor and lines read from it come from the keys, through the device the console
// registered (host/dos/console_services.h), since the DOS services know nothing of the
// terminal. A program without a console (the command interpreter) has standard output and
// standard input as its CON.
#pragma once

#include <cstddef>
#include <string_view>

void ConsoleDeviceWrite(std::string_view bytes, bool lineEnd);
std::size_t ConsoleDeviceReadLine(char* out, std::size_t capacity);
