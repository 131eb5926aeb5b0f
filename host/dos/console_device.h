// SPDX-License-Identifier: MIT
// CON, the console device, as the text files see it. Lines written to CON go to the screen at
// the cursor and lines read from it come from the keys: the console registers itself here,
// since the DOS services know nothing of the terminal. A program without a console (the
// command interpreter) has standard output and standard input as its CON.
#pragma once

#include <cstddef>
#include <string_view>

struct ConsoleDevice {
  // Writes code page 437 bytes at the cursor, then a line end when `lineEnd` is set.
  void (*write)(std::string_view bytes, bool lineEnd);
  // Reads one typed line into `out` (at most `capacity` bytes, its line end included);
  // gives the number of bytes stored, 0 once the input has ended.
  std::size_t (*readLine)(char* out, std::size_t capacity);
};

// Makes `device` the CON of this program (the console does, through RegisterConsoleServices,
// before any file is opened).
void SetConsoleDevice(const ConsoleDevice& device);

void ConsoleDeviceWrite(std::string_view bytes, bool lineEnd);
std::size_t ConsoleDeviceReadLine(char* out, std::size_t capacity);
