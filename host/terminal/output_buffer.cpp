// SPDX-License-Identifier: MIT
#include "host/terminal/output_buffer.h"

#include <algorithm>
#include <cstring>

#include "host/dos/text.h"
#include "host/dos/write_all.h"

void TerminalOutput::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (length_ == Capacity) Flush();
    std::size_t n = std::min(bytes.size(), Capacity - length_);
    std::memcpy(data_ + length_, bytes.data(), n);
    length_ += n;
    bytes.remove_prefix(n);
  }
}

void TerminalOutput::Append(char c) { Append(std::string_view(&c, 1)); }

void TerminalOutput::AppendNumber(int value) {
  BoundedText<12> digits;
  ::AppendNumber(digits, value);
  Append(digits.View());
}

void TerminalOutput::Flush() {
  if (fd_ >= 0) {
    WriteAllBytes(fd_, View());  // a terminal that is gone takes nothing more
    length_ = 0;
  } else if (length_ == Capacity) {
    length_ = 0;  // a test's buffer that overflowed keeps the latest part only
  }
}
