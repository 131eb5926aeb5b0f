// SPDX-License-Identifier: MIT
// Reading a trace that strace wrote (-f -o file, the calls open*, write*, fsync, fdatasync,
// close and read): which files a program wrote and whether each was put on stable storage
// before it was closed, and before the program next waited for input. Header only.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sync_trace {

// One traced call: the process, the call's name, its first argument as a number (the
// descriptor, or -1), the path of an open, and its result.
struct Call {
  std::string pid;
  std::string name;
  long fd = -1;
  std::string path;
  long result = -1;
  std::string text;  // the whole line
};

// The calls of the trace, in order. Calls that strace split ("<unfinished ...>" and
// "<... resumed>") are joined at their start.
inline std::vector<Call> Calls(const std::string& trace) {
  std::vector<Call> calls;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    Call call;
    call.text = line;
    // With -f, each line begins with the process's id.
    std::string rest = line;
    const std::size_t digits = line.find_first_not_of("0123456789");
    if (digits != std::string::npos && digits > 0 && line[digits] == ' ') {
      call.pid = line.substr(0, digits);
      rest = line.substr(digits + 1);
    }
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    if (rest.starts_with("<...") || rest.starts_with("+++") || rest.starts_with("---")) continue;
    const std::size_t open = rest.find('(');
    if (open == std::string::npos) continue;
    call.name = rest.substr(0, open);
    const std::string arguments = rest.substr(open + 1);
    if (call.name == "openat") {
      const std::size_t quote = arguments.find('"');
      const std::size_t end = quote == std::string::npos ? quote : arguments.find('"', quote + 1);
      if (end != std::string::npos) call.path = arguments.substr(quote + 1, end - quote - 1);
    } else {
      call.fd = std::strtol(arguments.c_str(), nullptr, 10);
    }
    const std::size_t equals = rest.rfind(") = ");
    if (equals != std::string::npos) call.result = std::strtol(rest.c_str() + equals + 4, nullptr, 10);
    calls.push_back(call);
  }
  return calls;
}

inline bool IsWrite(const Call& call) {
  return call.name == "write" || call.name == "writev" || call.name == "pwrite64";
}
inline bool IsSync(const Call& call) { return call.name == "fsync" || call.name == "fdatasync"; }

// The files that were written and then closed without a sync after their last write, as
// "path" (or "descriptor N"), for the descriptors a program opened itself. Paths for which
// `ignored` gives true (devices, the printer's file) are left out.
template <typename Ignored>
std::vector<std::string> ClosedUnsynced(const std::vector<Call>& calls, Ignored ignored) {
  struct Open {
    std::string path;
    bool dirty = false;
  };
  std::map<std::string, Open> open;  // "pid fd"
  std::vector<std::string> unsynced;
  for (const Call& call : calls) {
    if (call.name == "openat") {
      if (call.result >= 0) open[call.pid + " " + std::to_string(call.result)] = Open{call.path};
      continue;
    }
    const auto found = open.find(call.pid + " " + std::to_string(call.fd));
    if (found == open.end()) continue;
    if (IsWrite(call)) found->second.dirty = true;
    if (IsSync(call)) found->second.dirty = false;
    if (call.name == "close") {
      if (found->second.dirty && !ignored(found->second.path)) unsynced.push_back(found->second.path);
      open.erase(found);
    }
  }
  for (const auto& [key, file] : open) {
    if (file.dirty && !ignored(file.path)) unsynced.push_back(file.path + " (never closed)");
  }
  return unsynced;
}

}  // namespace sync_trace
