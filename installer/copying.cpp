// Placeholder so that the installer links; the real steps replace it.
#include "installer/copying.h"

void EnsureDirectory(std::string_view) {}
void RunCopy(std::string_view, std::string_view) {}
void MakeDirectories() {}
void CopyFiles() {}
