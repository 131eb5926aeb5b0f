// SPDX-License-Identifier: MIT
#include "host/dos/environment.h"

#include <cstdlib>
#include <string>

#include "host/dos/codepage.h"
#include "host/dos/program_face.h"

namespace {

// The command tail as DOS would hand it over: the arguments joined by blanks, code page 437.
std::string& Tail() {
  // Made at the first call and shared by every function here. The views that FindWord and
  // CommandTail give point into this string, so they do not outlast a change by SetCommandLine or
  // DropFirstParamWord.
  static std::string tail;
  return tail;
}

// Without the cast, bytes above 127 would be negative where char is signed, and the accented
// letters of code page 437 would split words.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// Finds word `index` (from 1) of the tail; gives an empty view beyond the count.
std::string_view FindWord(int index) {
  const std::string_view tail = Tail();
  std::size_t at = 0;
  int number = 0;
  while (at < tail.size()) {
    while (at < tail.size() && IsSeparator(tail[at])) ++at;
    if (at == tail.size()) break;
    std::size_t end = at;
    while (end < tail.size() && !IsSeparator(tail[end])) ++end;
    // A word found is never empty, which lets callers take an empty view as "beyond the count".
    if (++number == index) return tail.substr(at, end - at);
    at = end;
  }
  return {};
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  SetProgramName(argc > 0 ? argv[0] : nullptr);
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    // The bounds between arguments are lost here: one argument "A B" later counts as two words.
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  Tail() = FromLocaleText(joined);
}

std::string_view CommandTail() { return Tail(); }

Text255 GetEnvVar(std::string_view name) {
  char upper[256];
  std::size_t length = 0;
  for (char c : name) {
    // Stops at 255 characters, which leaves room for the closing zero; a longer name is looked up
    // by its first 255.
    if (length + 1 == sizeof upper) break;
    upper[length++] = AsciiUpper(c);
  }
  upper[length] = '\0';
  const char* value = std::getenv(upper);
  if (value == nullptr) return {};
  return Text255(FromLocaleText(value));
}

int ParamCount() {
  int count = 0;
  while (!FindWord(count + 1).empty()) ++count;
  return count;
}

Text255 ParamWord(int index) {
  if (index < 1) return {};
  return Text255(FindWord(index));
}

void DropFirstParamWord() {
  const std::string_view first = FindWord(1);
  if (first.empty()) return;
  // The view points into the tail, so the difference of the pointers is the word's offset. In " --
  // A B" the word starts at 1 and ends at 3, which leaves " A B"; FindWord skips the blank in
  // front.
  const std::size_t end = static_cast<std::size_t>(first.data() - Tail().data()) + first.size();
  Tail().erase(0, end);
}

HostOption ReadHostOption(std::string_view word, bool first) {
  if (first && (word == "--help" || word == "-h")) return HostOption::Help;
  if (first && word == "--version") return HostOption::Version;
  // Must come before the test below, which would take "--" for an unknown option. A lone "-"
  // passes both and stays the program's word.
  if (word == "--") return HostOption::Words;
  if (word.size() > 1 && word[0] == '-') return HostOption::Unknown;
  return HostOption::None;
}

HostOption TakeHostOption() {
  if (!HostFace()) return HostOption::None;
  const HostOption option = ReadHostOption(ParamWord(1).View(), true);
  // Only "--" is taken off; the other options stay in the tail. A second call would judge the word
  // behind the "--" as a first word again, so one call at the start is enough.
  if (option == HostOption::Words) DropFirstParamWord();
  return option;
}
