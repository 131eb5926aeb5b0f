// VIEW.EXE [file]: shows a log file a page at a time, from its end. Without a name it shows
// the default log that the logbook would open.
#include "host/terminal/console.h"
#include "host/dos/environment.h"
#include "host/dos/program_start.h"
#include "host/terminal/ending.h"
#include "viewer/view_file.h"
#include "viewer/view_screen.h"

int main(int argc, char** argv) {
  StartDosProgram();
  StartConsole();
  SetCommandLine(argc, argv);
  Text80 name = ParamCount() >= 1 ? Text80(ParamWord(1)) : DefaultViewName();
  const OpenResult result = OpenViewedFile(name);
  if (result.code != 0) {
    // Like the logbook's own message: one line at the cursor, exit code 0.
    ConsoleWriteLine(OpenFailureMessage(name, result));
    EndProgram(0);
  }
  RunViewer();
}
