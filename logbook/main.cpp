// JOTTA: adds time-stamped one-line entries to a log file.
#include "host/dos/environment.h"
#include "logbook/command_line.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  RunLogbook();
}
