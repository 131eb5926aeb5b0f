// SPDX-License-Identifier: MIT
#include "host/terminal/ending.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/dos/io_result.h"
#include "host/terminal/console.h"

namespace {

// FNV-1a: the same place in the source gives the same value on every run and every build.
std::uint32_t PlaceHash(SourcePlace where) {
  std::uint32_t hash = 2166136261u;
  const auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  std::string_view file = where.file;
  const std::size_t slash = file.find_last_of('/');
  // Only the name after the last slash is hashed, so the directory a build runs in does not change
  // the place.
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  for (char c : file) mix(static_cast<unsigned char>(c));
  for (unsigned line = where.line; line != 0; line >>= 8) mix(static_cast<unsigned char>(line & 0xFF));
  return hash;
}

}  // namespace

void EndProgram(int code) {
  ReleaseConsole();
  std::exit(code);
}

// The text is 31 characters and its terminator, whatever the code, so it fits the 40 of `out`.
void FormatRuntimeError(int code, SourcePlace where, char (&out)[40]) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::string_view kStart = "Runtime error ";
  const std::uint32_t place = PlaceHash(where);
  std::size_t at = 0;
  for (char c : kStart) out[at++] = c;
  // Three digits at most: 1234 shows as 234, and a negative code as 000.
  const int shown = code < 0 ? 0 : code % 1000;
  out[at++] = static_cast<char>('0' + shown / 100);
  out[at++] = static_cast<char>('0' + shown / 10 % 10);
  out[at++] = static_cast<char>('0' + shown % 10);
  for (char c : std::string_view(" at ")) out[at++] = c;
  for (int shift = 28; shift >= 0; shift -= 4) {
    out[at++] = kHex[(place >> shift) & 0xF];
    // The colon follows the fourth hex digit, the one taken at shift 16.
    if (shift == 16) out[at++] = ':';
  }
  out[at++] = '.';
  out[at] = '\0';
}

// IoResult takes any pending code first, since ConsoleWriteLine would write nothing while one is
// pending.
void RuntimeError(int code, SourcePlace where) {
  (void)IoResult();
  char report[40];
  FormatRuntimeError(code, where, report);
  ConsoleWriteLine(report);
  EndProgram(code);
}

void MustSucceed(SourcePlace where) {
  if (IoPending()) RuntimeError(IoResult(), where);
}
