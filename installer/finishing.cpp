// Placeholder so that the installer links; the real steps replace it.
#include "installer/finishing.h"

TextFile AuxFile;
bool AutoexecStepOffered() { return false; }
void UpdateAutoexec() {}
void PrintManual() {}
