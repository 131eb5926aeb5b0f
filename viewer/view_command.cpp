// SPDX-License-Identifier: MIT
#include "viewer/view_command.h"

#include "host/dos/decimal.h"
#include "host/dos/environment.h"
#include "host/dos/failure_reason.h"
#include "host/dos/program_face.h"
#include "viewer/view_file.h"

namespace {

// The furthest +NUMBER reaches: twelve digits.
constexpr std::int64_t MaxStartLine = 999'999'999'999;

// An option word ("-N", "-S", "-NS"); false when it is none.
bool TakeOption(std::string_view word, ViewStart& start) {
  if (word.size() < 2 || word[0] != '-' || word[1] == '-') return false;
  // The letters go into a copy, so a word counts whole or not at all: "-NS" sets both flags, while
  // "-Nx" fails at x and leaves `start` without numbers, free to be refused or taken as a name.
  ViewStart changed = start;
  for (char c : word.substr(1)) {
    if (c == 'N') {
      changed.numbers = true;
    } else if (c == 'S') {
      changed.chop = true;
    } else if (c == 'i') {
      changed.smartCase = true;
    } else if (c == 'I') {
      changed.blindCase = true;
    } else {
      return false;
    }
  }
  start = changed;
  return true;
}

// A "+" word; false when it is none of the known ones.
bool TakePlus(std::string_view word, ViewStart& start) {
  if (word.size() < 2 || word[0] != '+') return false;
  const std::string_view what = word.substr(1);
  if (what == "G") {
    start.line = -1;
  } else if (what == "g") {
    start.line = 0;
  } else if (std::int64_t line = 0; ReadWholeDecimal(what, MaxStartLine, line)) {
    start.line = line;
  } else if (what[0] == '/' && what.size() > 1) {
    // A bare "+/" has no text to look for and falls through to false.
    start.pattern.Assign(what.substr(1));
  } else if (what.starts_with(":d") && what.size() > 2) {
    // The joined form, "+:d1/4/2027", keeps "1/4/2027" unread. A bare "+:d" gets here only as the
    // last word, and is then no option.
    start.day.Assign(what.substr(2));
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Goes through the words once, from left to right. Options may stand between names until the word
// that ReadHostOption answers with Words; after it even "-" and "+G" are names.
ViewCommand ReadViewCommand() {
  ViewCommand command;
  const bool host = HostFace();
  const int count = host ? HostArgumentCount() : ParamCount();
  bool namesOnly = false;
  for (int i = 1; i <= count; ++i) {
    // Under the host name each argument is one word as the host gave it, blanks and all.
    const Text255 word = host ? Text255(HostArgument(i)) : ParamWord(i);
    // Under the DOS name `text` looks into `word`, so it must not outlive this turn of the loop.
    const std::string_view text = host ? HostArgument(i) : word.View();
    if (!namesOnly && text == "-") {
      // Only the first "-" sets the place: "a - b -" gives 1, the count of names before it. The
      // "-" itself takes no slot in `names`.
      if (!command.standardInput) command.standardInputAt = command.nameCount;
      command.standardInput = true;
      continue;
    }
    // The word after "+:d" is taken as the date whatever it looks like, even when it begins with
    // "-". This has to come before the option tests, which would otherwise claim that word.
    if (!namesOnly && text == "+:d" && i < count) {
      ++i;
      command.start.day = Text40(host ? HostArgument(i) : ParamWord(i).View());
      continue;
    }
    if (!namesOnly) {
      const HostOption option = ReadHostOption(text, i == 1);
      if (option == HostOption::Words) {
        namesOnly = true;  // under both names, as it always was
        continue;
      }
      if (host && option == HostOption::Help) {
        command.ask = ViewCommand::Ask::Help;
        return command;
      }
      if (host && option == HostOption::Version) {
        command.ask = ViewCommand::Ask::Version;
        return command;
      }
      // Tried before the Unknown answer is acted on, so the viewer's own words pass whatever
      // ReadHostOption made of them.
      if (TakeOption(text, command.start) || TakePlus(text, command.start)) continue;
      // A "+" word that is none of the viewer's is refused as an unknown "-" word is.
      const bool unknownPlus = text.size() > 1 && text[0] == '+';
      // A lone "+" is not refused but kept as a name. Under the DOS name nothing is refused, and
      // such words fall through to the names.
      if (host && (option == HostOption::Unknown || unknownPlus)) {
        command.ask = ViewCommand::Ask::Bad;
        command.bad = word;
        return command;
      }
    }
    if (command.nameCount < MaxViewFiles) command.names[command.nameCount++] = word;
  }
  return command;
}

// The usage line and all the text below share the 2048 characters of the result, so lines added
// here must leave room for the program's name.
BoundedText<2048> ViewHelpText(std::string_view program) {
  BoundedText<2048> text("Usage: ");
  text.Append(program);
  text.Append(" [OPTION]... [FILE]...\n");
  text.Append(
      "Shows a log (or any text) a page at a time, from its end. Without FILE it shows\n"
      "the log the logbook writes by default (MAIN.LOG in LOGDIR), or standard input\n"
      "when text is piped in; the keys then come from the terminal.\n"
      "\n"
      "  -N          show line numbers\n"
      "  -S          chop long lines instead of wrapping them (Left, Right: sideways)\n"
      "  -i          searches mind case only for a text with a capital (as without it)\n"
      "  -I          searches never mind case\n"
      "  +G          begin on the last page (as without it)\n"
      "  +NUMBER     begin on that line (+g: the first)\n"
      "  +/TEXT      begin on the first line that holds TEXT (a regular expression)\n"
      "  +:d DATE    begin on the date header of DATE (1/4/2027 or 2027-01-04), or on\n"
      "              the first day after it\n"
      "  -           show standard input\n"
      "  --          every word after it is a file's name\n"
      "  -h, --help  show this help and end\n"
      "  --version   show the version and end\n"
      "\n"
      "With more than one FILE, :n and :p go to the next and the one before. When\n"
      "standard output is not a terminal, the files (or standard input) are copied to\n"
      "it as they are.\n"
      "In the viewer, h lists the keys.\n");
  return text;
}

std::string HostOpenFailure(std::string_view name, const OpenResult& result) {
  // The reason is first worked out from the error codes, then replaced when the name leads to
  // something other than a regular file, which `notAFile` alone tells.
  FailureReason why = DescribeFileFailure(name, IoFailure{result.code, result.hostErr});
  if (result.notAFile) why.reason = "not a regular file";
  return HostFailureText("open", why);
}
