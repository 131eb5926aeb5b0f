// SPDX-License-Identifier: MIT
#include "logbook/host_options.h"

#include <string>

#include "host/dos/environment.h"
#include "host/dos/program_face.h"
#include "host/terminal/ending.h"

namespace {

// Put together at run time because the program's name stands in the first two lines.
std::string Usage() {
  const std::string name(HostProgramName());
  std::string usage = "Usage: " + name + " [WORD]...\n";
  // Seven blanks, the width of "Usage: ", bring both forms under each other.
  usage += "       " + name + " :LOG [WORD]...\n";
  usage += R"(Adds the words as one time-stamped entry to MAIN.LOG in the log folder. With no
words it asks for entries at a LOG: prompt until a line of fewer than two
characters; from standard input that is not a terminal, every line is an entry.
A first word :LOG or ;LOG switches to the log LOG (a DOS name: one cut to 8.3
is said) in the same folder. The log folder is LOGDIR, of any length, or a DOS
path such as C:\LOG\ (the default), where drive C is your home folder
(JOTTA_DRIVE_C names another, JOTTA_DRIVE_D and so on the other drives).

  VERS         show the version and the path of the default log
  -h, --help   show this help and exit
  --version    show the version and exit
  --           take the words that follow as the entry, whatever they are

Exit status: 0 when the entry was recorded, 1 when the log or standard output
could not be written (the reason goes to standard error), 2 for an unknown
option. Ctrl-C ends it by SIGINT. See jotta(1) for the whole story.
)";
  return usage;
}

}  // namespace

// RunLogbook calls this before it enters the log folder, so the help can be shown even when that
// folder is missing.
bool AnswerHostOption() {
  switch (TakeHostOption()) {
    case HostOption::Help:
      // No break is needed after EndProgram, which does not come back.
      EndProgram(WriteHostText(Usage()) ? 0 : 1);
    case HostOption::Version:
      EndProgram(WriteHostText(HostVersionText("jotta")) ? 0 : 1);
    case HostOption::Unknown:
      SayUnknownOption(ParamWord(1));
      EndProgram(2);
    case HostOption::Words:
      // Makes RunLogbook skip its VERS test.
      return true;
    case HostOption::None:
      break;
  }
  // Without an option word the VERS test still applies.
  return false;
}
