// SPDX-License-Identifier: MIT
// The command line that the COMMAND.COM stand-in is given: "/C" and one command, split into
// the command word, the words behind it and the output redirection. A pure function over
// any bytes, so that it can be fed anything.
//
// Words are separated by blanks and control characters. ">" and ">>" redirect the output to
// the name behind them (blanks between are allowed; the last redirection wins) and need no
// blank before them. Nothing else is special: there are no quotes, pipes, input redirection
// or variables, so "|", "<", "&", ";", "$" and quotes stay inside the words, where they make
// names that are not valid.
#pragma once

#include <string_view>

#include "host/dos/text.h"

enum class OutputRedirection { None, Replace, Append };

struct ParsedCommand {
  bool commandSwitch = false;  // the line began with "/C" (either case); nothing else is read
                               // without it
  bool syntaxError = false;    // a ">" or ">>" with no name behind it
  bool tooLong = false;        // a word or name longer than a Text255 holds: never cut
  Text255 command;             // the command word as typed, "" when there is none
  int wordCount = 0;           // the words behind the command, every one counted
  Text255 words[2];            // the first two of them
  OutputRedirection redirection = OutputRedirection::None;
  Text255 outputName;          // the name behind the last ">" or ">>"
};

ParsedCommand ParseCommandLine(std::string_view line);

// True when the command word is COPY, in any case.
bool IsCopyCommand(const ParsedCommand& parsed);
