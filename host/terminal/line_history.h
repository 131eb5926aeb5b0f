// SPDX-License-Identifier: MIT
// The lines typed in this session, for the prompt's Up and Down: the newest Capacity of
// them, oldest forgotten first. Kept in memory only: the log already holds every entry, and
// no second copy of it is written anywhere.
#pragma once

#include "host/dos/text.h"

class LineHistory {
 public:
  static constexpr int Capacity = 100;
  // Keeps `line`, unless it is empty or the same as the newest.
  void Add(std::string_view line);
  int Count() const { return count_; }
  // The line `back` lines before the newest (0: the newest); empty outside the count.
  Text126 Back(int back) const;

 private:
  Text126 lines_[Capacity];
  int newest_ = -1;  // the slot of the newest line
  int count_ = 0;
};
