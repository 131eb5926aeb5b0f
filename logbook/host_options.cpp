// SPDX-License-Identifier: MIT
#include "logbook/host_options.h"

#include <string>

#include "host/dos/environment.h"
#include "host/dos/program_face.h"
#include "host/terminal/ending.h"

namespace {

void ShowUsage() {
  const std::string name(HostProgramName());
  std::string usage = "Usage: " + name + " [WORD]...\n";
  usage += "       " + name + " :LOG [WORD]...\n";
  usage += R"(Adds the words as one time-stamped entry to the log MAIN.LOG in the log folder.
With fewer than two words it then asks for entries at a LOG: prompt, a line at
a time, until a line of fewer than two characters.

A first word :LOG or ;LOG switches to the log LOG in the same folder first.
The log folder is LOGDIR, a DOS path ending in \ (or a host path ending in /);
without it C:\LOG\, where drive C is your home folder (JOTTA_DRIVE_C names
another, JOTTA_DRIVE_D and so on the other drives).

  VERS         show the version and the path of the default log
  -h, --help   show this help and exit
  --version    show the version and exit
  --           take the words that follow as the entry, whatever they are

Exit status: 0 when the entry was recorded, 1 when the log could not be opened
(the reason goes to standard error), 255 after Ctrl-C.
See jotta(1) for the whole story.
)";
  WriteHostText(usage);
}

}  // namespace

bool AnswerHostOption() {
  switch (TakeHostOption()) {
    case HostOption::Help:
      ShowUsage();
      EndProgram(0);
    case HostOption::Version:
      WriteHostText(HostVersionText("jotta"));
      EndProgram(0);
    case HostOption::Words:
      return true;
    case HostOption::None:
    case HostOption::Unknown:
      break;
  }
  return false;
}
