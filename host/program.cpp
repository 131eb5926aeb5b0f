/*
 * Ends the program, reports run-time errors, and makes or looks for directories named by DOS
 * paths. A run-time error is formatted, written through the console and passed to EndProgram,
 * which runs the registered hook before exiting. Both directory calls map the DOS path to a host
 * path first, but a failed creation leaves a pending error code while a failed look just gives
 * false.
 */
#include "host/program.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "host/console.h"
#include "host/files.h"
#include "host/paths.h"

namespace {

ExitHook& TheExitHook() {
  static ExitHook hook = nullptr;
  return hook;
}

// FNV-1a: the same place in the source gives the same value on every run and every build.
std::uint32_t PlaceHash(std::source_location where) {
  std::uint32_t hash = 2166136261u;
  const auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  std::string_view file = where.file_name();
  const std::size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  for (char c : file) mix(static_cast<unsigned char>(c));
  for (std::uint_least32_t line = where.line(); line != 0; line >>= 8) mix(static_cast<unsigned char>(line & 0xFF));
  return hash;
}

// A DOS path without a trailing "\" (the root keeps its own).
std::string_view WithoutTrailingSeparator(std::string_view path) {
  // "C:\DATA\" becomes "C:\DATA", while "C:\" and a lone "\" stay whole.
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && !path.ends_with(":\\") &&
         !path.ends_with(":/")) {
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace

void SetExitHook(ExitHook hook) { TheExitHook() = hook; }

void EndProgram(int code) {
  if (ExitHook hook = TheExitHook()) {
    // Cleared before the call, so a hook that itself ends the program goes straight to exit
    // instead of running again.
    TheExitHook() = nullptr;
    hook();
  }
  std::exit(code);
}

void FormatRuntimeError(int code, std::source_location where, char (&out)[40]) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::string_view kStart = "Runtime error ";
  const std::uint32_t place = PlaceHash(where);
  std::size_t at = 0;
  for (char c : kStart) out[at++] = c;
  // Keeps the number to three digits: 1002 shows as 002, a negative code as 000. The whole report
  // then takes 32 of the 40 characters, its NUL included.
  const int shown = code < 0 ? 0 : code % 1000;
  out[at++] = static_cast<char>('0' + shown / 100);
  out[at++] = static_cast<char>('0' + shown / 10 % 10);
  out[at++] = static_cast<char>('0' + shown % 10);
  for (char c : std::string_view(" at ")) out[at++] = c;
  for (int shift = 28; shift >= 0; shift -= 4) {
    out[at++] = kHex[(place >> shift) & 0xF];
    if (shift == 16) out[at++] = ':';
  }
  out[at++] = '.';
  out[at] = '\0';
}

// IoResult comes first because ConsoleWriteLine writes nothing while an error code is pending.
void RuntimeError(int code, std::source_location where) {
  (void)IoResult();
  char report[40];
  FormatRuntimeError(code, where, report);
  ConsoleWriteLine(report);
  EndProgram(code);
}

void CreateDirectory(std::string_view dosPath) {
  const HostPath host = MapDosPath(WithoutTrailingSeparator(dosPath));
  if (host.error != 0) {
    SetIoError(host.error);
    return;
  }
  if (host.device != DeviceKind::None) {
    SetIoError(5);
    return;
  }
  // From mkdir, ENOENT means that a level above is missing, hence 3 here rather than the general
  // conversion.
  if (mkdir(host.path.c_str(), 0777) != 0) SetIoError(errno == ENOENT ? 3 : DosErrorFromErrno(errno));
}

bool DirectoryExists(std::string_view dosPath) {
  const HostPath host = MapDosPath(WithoutTrailingSeparator(dosPath));
  if (host.error != 0 || host.device != DeviceKind::None) return false;
  struct stat info {};
  return stat(host.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
