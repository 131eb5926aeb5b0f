// SPDX-License-Identifier: MIT
// The command interpreter's parser, fed any command line.
//
// Properties: without "/C" nothing else is read; words and names hold no separator and no
// ">"; a redirection without a syntax error names its file; a word or name that is kept is
// never cut without tooLong saying so; and the line rebuilt from the parsed pieces parses
// the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "command/command_parse.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void CheckWord(std::string_view word) {
  for (char c : word) {
    FuzzCheck(static_cast<unsigned char>(c) > ' ' && c != '>', "a word holds no separator or >");
  }
}

// The longest run of word characters behind the "/C" that begins the line.
std::size_t LongestRunAfterSwitch(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size() && static_cast<unsigned char>(line[pos]) <= ' ') ++pos;
  std::size_t longest = 0;
  std::size_t run = 0;
  for (char c : line.substr(pos + 2)) {
    run = (static_cast<unsigned char>(c) > ' ' && c != '>') ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

bool SameParse(const ParsedCommand& a, const ParsedCommand& b) {
  if (a.commandSwitch != b.commandSwitch || a.syntaxError != b.syntaxError || a.tooLong != b.tooLong ||
      a.command != b.command || a.wordCount != b.wordCount || a.redirection != b.redirection ||
      a.outputName != b.outputName) {
    return false;
  }
  for (int i = 0; i < a.wordCount && i < 2; ++i) {
    if (a.words[i] != b.words[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const ParsedCommand parsed = ParseCommandLine(line);

  if (!parsed.commandSwitch) {
    FuzzCheck(parsed.command.Empty() && parsed.wordCount == 0 && !parsed.syntaxError &&
                  parsed.redirection == OutputRedirection::None && parsed.outputName.Empty(),
              "nothing is read without /C");
    return 0;
  }
  FuzzCheck(parsed.wordCount >= 0, "the word count is not negative");
  FuzzCheck(!parsed.command.Empty() || parsed.wordCount == 0, "words follow a command");
  CheckWord(parsed.command);
  CheckWord(parsed.outputName);
  for (int i = 0; i < parsed.wordCount && i < 2; ++i) {
    FuzzCheck(!parsed.words[i].Empty(), "a word is not empty");
    CheckWord(parsed.words[i]);
  }
  if (parsed.redirection == OutputRedirection::None) {
    FuzzCheck(parsed.outputName.Empty() && !parsed.syntaxError, "no name without a redirection");
  } else if (!parsed.syntaxError) {
    FuzzCheck(!parsed.outputName.Empty(), "a redirection names its file");
  }
  const bool longRun = LongestRunAfterSwitch(line) > Text255::capacity;
  FuzzCheck(!parsed.tooLong || longRun, "tooLong only for a word longer than a text holds");
  if (parsed.wordCount <= 2 && parsed.redirection == OutputRedirection::None) {
    // Every word is kept, so any long one is cut and must be told.
    FuzzCheck(parsed.tooLong == longRun, "a word longer than a text holds is told");
  }
  if (parsed.syntaxError || parsed.tooLong || parsed.wordCount > 2) return 0;

  std::string rebuilt = "/C";
  for (std::string_view word : {parsed.command.View(), parsed.words[0].View(), parsed.words[1].View()}) {
    if (word.empty()) break;
    rebuilt += ' ';
    rebuilt += word;
  }
  if (parsed.redirection != OutputRedirection::None) {
    rebuilt += parsed.redirection == OutputRedirection::Append ? " >> " : " > ";
    rebuilt += parsed.outputName.View();
  }
  FuzzCheck(SameParse(ParseCommandLine(rebuilt), parsed), "the rebuilt line parses the same");
  return 0;
}
