// Placeholder so that the installer links; the real steps replace it.
#include "installer/batch_files.h"

TextFile OutFile;
void WriteViewBatch() {}
void WritePrintBatch() {}
