// SPDX-License-Identifier: MIT
#include "host/dos/console_device.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/dos/codepage.h"
#include "host/dos/console_services.h"
#include "host/dos/write_all.h"

namespace {

// Without a console, CON is standard output (host text, a line ended as the host ends one)
// and standard input.
void WriteStandardOutputDevice(std::string_view bytes, bool lineEnd) {
  std::string text = ToHostText(bytes);
  if (lineEnd) text += '\n';
  WriteStandardOutput(text);
}

// Takes one byte a read, so that nothing past the line end is drained from the descriptor. A line
// longer than `capacity` comes in pieces, the rest with the next call.
std::size_t ReadStandardInputLine(char* out, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity) {
    char c = 0;
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    // End of input or a failed read: bytes already gathered are still given, so a last line
    // without a line end is kept.
    if (got <= 0) break;
    out[length++] = c;
    if (c == '\n') break;
  }
  return length;
}

}  // namespace

// The hook is looked up at each call, so a later registration takes effect at once.
void ConsoleDeviceWrite(std::string_view bytes, bool lineEnd) {
  const ConsoleDevice& device = RegisteredConsoleServices().device;
  if (device.write != nullptr) {
    device.write(bytes, lineEnd);
  } else {
    WriteStandardOutputDevice(bytes, lineEnd);
  }
}

std::size_t ConsoleDeviceReadLine(char* out, std::size_t capacity) {
  const ConsoleDevice& device = RegisteredConsoleServices().device;
  return device.readLine != nullptr ? device.readLine(out, capacity) : ReadStandardInputLine(out, capacity);
}
