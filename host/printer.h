// The printer device "PRN". Its lines go to the host file named by JOTTA_PRN (appended), or,
// with that unset, to the host's print spooler (lp, started without a shell) where there is
// one. With neither, a write fails with 152 (drive not ready).
#pragma once

#include <string_view>

struct TextFile;

// Opens the printer for `file` (always succeeds: the device is tested when written to).
void PrinterOpen(TextFile& file);
// Hands the bytes on at once; gives 0 or the DOS error code.
int PrinterWrite(TextFile& file, std::string_view bytes);
void PrinterClose(TextFile& file);
