// INSTALL: puts the logbook on a disk by question and answer. It reads no command-line words.
#include "installer/driver.h"

int main() { RunInstaller(); }
