// What the fuzz targets share: FuzzCheck, which stops the run with the failed property and
// its place in the source, so that libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>

inline void FuzzCheck(bool holds, const char* property,
                      std::source_location where = std::source_location::current()) {
  if (holds) return;
  std::fprintf(stderr, "%s:%u: property failed: %s\n", where.file_name(),
               static_cast<unsigned>(where.line()), property);
  std::abort();
}
