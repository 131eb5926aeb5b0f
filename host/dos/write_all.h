// Writing every byte of a buffer to a host descriptor.
#pragma once

#include <string_view>

// Writes all of `bytes` to `fd`, going on after an interrupted or short write. Gives 0, or
// the errno of the write that failed (EIO for a write that took nothing).
int WriteAllBytes(int fd, std::string_view bytes);
// WriteAllBytes to standard output.
int WriteStandardOutput(std::string_view bytes);
