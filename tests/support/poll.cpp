// SPDX-License-Identifier: MIT
#include "tests/support/poll.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The pause between two looks: short at first, for what comes at once, then longer, so that
// a long wait costs the machine little.
constexpr std::chrono::milliseconds kFirstInterval{1};
constexpr std::chrono::milliseconds kInterval{20};

// A process's entry in the process table: its parent and its name.
struct ProcessEntry {
  bool found = false;
  pid_t parent = -1;
  char state = '\0';
  std::string name;
};

ProcessEntry ReadEntry(const std::string& pid) {
  ProcessEntry entry;
  std::ifstream in("/proc/" + pid + "/stat");
  std::stringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  // "pid (name) state ppid ...": the name may hold blanks and parentheses, the last ')' ends it.
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close + 4 > stat.size()) return entry;
  entry.found = true;
  entry.name = stat.substr(open + 1, close - open - 1);
  entry.state = stat[close + 2];
  entry.parent = static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
  return entry;
}

pid_t FindChild(pid_t parent, std::string_view name) {
  DIR* table = ::opendir("/proc");
  if (table == nullptr) return -1;
  pid_t found = -1;
  while (const dirent* item = ::readdir(table)) {
    const std::string pid = item->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const ProcessEntry entry = ReadEntry(pid);
    if (entry.found && entry.parent == parent && (name.empty() || entry.name == name.substr(0, 15))) {
      found = static_cast<pid_t>(std::atol(pid.c_str()));
      break;
    }
  }
  ::closedir(table);
  return found;
}

}  // namespace

testing::AssertionResult PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                                   const std::function<std::string()>& shown) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (auto interval = kFirstInterval;; interval = std::min(interval * 2, kInterval)) {
    if (condition()) return testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) break;
    // The poll's own pause between two looks at the state (never a wait for it): short at
    // first, then at most kInterval, so that a look costs little and comes soon.
    std::this_thread::sleep_for(interval);
  }
  // Once more after the deadline: a condition that came true during the last pause counts.
  if (condition()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "not within " << limit.count() << " ms; instead:\n" << shown();
}

pid_t ChildPid(pid_t parent, std::string_view name, std::chrono::milliseconds limit) {
  pid_t pid = -1;
  const testing::AssertionResult there =
      PollUntil([&] { return (pid = FindChild(parent, name)) > 0; }, limit, [] { return std::string(); });
  return there ? pid : -1;
}

char ProcessState(pid_t pid) { return ReadEntry(std::to_string(pid)).state; }

long ContextSwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  long switches = 0;
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      if (line.starts_with(field)) {
        switches += std::atol(line.c_str() + std::strlen(field));
        ++found;
      }
    }
  }
  return found == 2 ? switches : -1;
}
