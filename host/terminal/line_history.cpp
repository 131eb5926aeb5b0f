// SPDX-License-Identifier: MIT
#include "host/terminal/line_history.h"

void LineHistory::Add(std::string_view line) {
  if (line.empty() || (count_ > 0 && lines_[newest_] == line)) return;
  newest_ = (newest_ + 1) % Capacity;
  lines_[newest_].Assign(line);
  if (count_ < Capacity) ++count_;
}

Text126 LineHistory::Back(int back) const {
  if (back < 0 || back >= count_) return {};
  // Adding Capacity keeps the index from going negative once the ring has wrapped: newest_ 2 and
  // back 5 give slot 97.
  return lines_[(newest_ - back + Capacity) % Capacity];
}
