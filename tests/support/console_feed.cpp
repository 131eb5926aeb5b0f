// SPDX-License-Identifier: MIT
#include "tests/support/console_feed.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/dos/clock.h"
#include "host/terminal/console.h"
#include "host/terminal/key_input.h"
#include "host/terminal/screen_model.h"

namespace {

// Keys are queued in one process-wide source, from which the console reads them through Next.
// Feeding, capturing and resetting each start the console first, at most once per process. Pinning
// the clock needs no console and swaps only the time source.
class FedKeys final : public KeySource {
 public:
  void Add(std::string_view bytes) { parts_.emplace_back(bytes); }
  void Clear() {
    parts_.clear();
    part_ = 0;
    at_ = 0;
  }
  std::size_t Next(char* out, std::size_t capacity, bool& partEnds) override {
    // The loop also steps over empty parts, which would otherwise return 0 while later parts still
    // wait.
    while (part_ < parts_.size() && at_ == parts_[part_].size()) {
      ++part_;
      at_ = 0;
    }
    if (part_ == parts_.size()) return 0;
    const std::string& part = parts_[part_];
    const std::size_t count = std::min(capacity, part.size() - at_);
    std::memcpy(out, part.data() + at_, count);
    at_ += count;
    // With a capacity of 2, the part "abc" comes as "ab" with partEnds false, then "c" with it
    // true.
    partEnds = at_ == part.size();
    return count;
  }

 private:
  std::vector<std::string> parts_;
  std::size_t part_ = 0;
  std::size_t at_ = 0;
};

FedKeys fed;
bool fedHandedIn = false;

// PinnedNow takes no argument, so it reads the moment from here.
std::time_t pinnedMoment = 0;
std::time_t PinnedNow() { return pinnedMoment; }

// The console's services go to the DOS layer as a program's start hands them in, once.
void StartConsoleOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartConsole();
}

}  // namespace

void FeedKeys(std::string_view bytes) {
  StartConsoleOnce();
  if (!fedHandedIn) {
    SetKeySource(&fed);
    fedHandedIn = true;
  }
  fed.Add(bytes);
}

void CaptureConsoleOutput(std::string* sink) {
  StartConsoleOnce();
  SetConsoleSink(sink);
}

void ResetConsole() {
  StartConsoleOnce();
  Screen() = ScreenModel{};
  fed.Clear();
  // With the queue just cleared, a read before the next FeedKeys gets 0.
  SetKeySource(&fed);
  fedHandedIn = true;
}

void PinClock(std::time_t moment) {
  pinnedMoment = moment;
  SetClockSource(PinnedNow);
}

void UnpinClock() { SetClockSource(nullptr); }
