// SPDX-License-Identifier: MIT
#include "host/dos/program_face.h"

#include <cstring>
#include <string>

#include "host/dos/codepage.h"
#include "host/dos/codepage.h"
#include "host/dos/write_all.h"

#ifndef JOTTA_VERSION
// Must stay a string literal, as HostVersionText joins it to its neighbours at compile time.
#define JOTTA_VERSION "2.0"
#endif

namespace {

struct FaceState {
  char name[64] = "";
  bool host = false;
};

FaceState& State() {
  static FaceState state;
  return state;
}

// A DOS name ends in .EXE or .COM, in any case (DOS names are case-blind).
bool IsDosName(std::string_view base) {
  // Without this test the unsigned subtraction below would wrap for a short name and substr would
  // throw.
  if (base.size() < 4) return false;
  const std::string_view extension = base.substr(base.size() - 4);
  auto same = [](std::string_view a, const char* b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Only the name's side is upper-cased, so the extension compared with must be given in
      // capitals.
      if (AsciiUpper(a[i]) != b[i]) return false;
    }
    return true;
  };
  return same(extension, ".EXE") || same(extension, ".COM");
}

}  // namespace

void SetProgramName(const char* argv0) {
  FaceState& state = State();
  std::string_view base = argv0 != nullptr ? argv0 : "";
  const std::size_t slash = base.rfind('/');
  // "/usr/bin/jl" has its last slash at 8, so nine characters go and "jl" stays.
  if (slash != std::string_view::npos) base.remove_prefix(slash + 1);
  // At most 63 characters are kept, leaving room for the closing zero.
  const std::size_t length = base.size() < sizeof state.name - 1 ? base.size() : sizeof state.name - 1;
  std::memcpy(state.name, base.data(), length);
  state.name[length] = '\0';
  // Judged on the whole base name, not the cut copy, so a long name still shows its extension; an
  // empty one keeps the DOS face.
  state.host = !base.empty() && !IsDosName(base);
}

bool HostFace() { return State().host; }

// The view points into the static buffer, so a later SetProgramName changes what it shows.
std::string_view HostProgramName() { return State().name; }

void WriteHostText(std::string_view text) { (void)WriteStandardOutput(text); }

void SayHostError(std::string_view message) {
  std::string line(HostProgramName());
  line += ": ";
  line += message;
  line += '\n';
  (void)WriteStandardError(line);
}

std::string HostVersionText(std::string_view program) {
  std::string text(program);
  text += " " JOTTA_VERSION "\n";
  return text;
}

void SayUnknownOption(std::string_view word) {
  SayHostError("unknown option " + ToHostText(word));
  std::string hint = "Try '";
  hint += HostProgramName();
  hint += " --help'.\n";
  (void)WriteStandardError(hint);
}
