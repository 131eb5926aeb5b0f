// SPDX-License-Identifier: MIT
#include "command/command_parse.h"

#include <cstddef>

#include "host/dos/codepage.h"

namespace {

// Splits a command line in one left-to-right pass. The helpers share one position by reference and
// only move it forward. Once the switch is found, an error sets a flag and the scan goes on, so
// the result describes the whole line.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// Reads the run of characters from `pos` up to a separator or ">", and moves `pos` past it.
std::string_view TakeWord(std::string_view line, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < line.size() && !IsSeparator(line[pos]) && line[pos] != '>') ++pos;
  return line.substr(start, pos - start);
}

void SkipSeparators(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsSeparator(line[pos])) ++pos;
}

void Store(Text255& into, std::string_view word, ParsedCommand& parsed) {
  if (word.size() > Text255::capacity) parsed.tooLong = true;
  into.Assign(word);
}

}  // namespace

ParsedCommand ParseCommandLine(std::string_view line) {
  ParsedCommand parsed;
  std::size_t pos = 0;
  SkipSeparators(line, pos);
  // SkipSeparators stops at line.size() at the latest, so the subtraction cannot wrap. Nothing
  // need separate the C from the command: "/Ccopy a" yields the command "copy".
  if (line.size() - pos < 2 || line[pos] != '/' || AsciiUpper(line[pos + 1]) != 'C') return parsed;
  parsed.commandSwitch = true;
  pos += 2;

  bool haveCommand = false;
  while (true) {
    SkipSeparators(line, pos);
    if (pos >= line.size()) break;
    if (line[pos] == '>') {
      ++pos;
      parsed.redirection = OutputRedirection::Replace;
      // ">>>x" reads as ">>" with an empty name, a syntax error, and then as ">" with the name x.
      if (pos < line.size() && line[pos] == '>') {
        ++pos;
        parsed.redirection = OutputRedirection::Append;
      }
      SkipSeparators(line, pos);
      std::string_view name = TakeWord(line, pos);
      if (name.empty()) parsed.syntaxError = true;
      Store(parsed.outputName, name, parsed);
      continue;
    }
    // The character here is neither a separator nor ">", so the word has at least one character
    // and the loop advances.
    std::string_view word = TakeWord(line, pos);
    if (!haveCommand) {
      haveCommand = true;
      Store(parsed.command, word, parsed);
    } else {
      // Words after the second are counted but neither stored nor checked for length.
      if (parsed.wordCount < 2) Store(parsed.words[parsed.wordCount], word, parsed);
      ++parsed.wordCount;
    }
  }
  return parsed;
}

bool IsCopyCommand(const ParsedCommand& parsed) { return EqualsIgnoringCase(parsed.command, "COPY"); }
