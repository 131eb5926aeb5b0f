// SPDX-License-Identifier: MIT
// DOS path mapping over two scratch drives, fed any path. Drive C holds a few folders and
// files in mixed case (one of them a file where a folder might be expected); drive D is
// empty; the working directory is C:\LOG, so relative names start there.
//
// Properties: a mapped path never leaves the drive it names (no ".." climbs out), and a
// path that starts with "/" is used as it stands; mapping creates nothing; the answers are
// the documented codes; every name that reaches the host from a drive is valid and 8.3;
// IsValidDosName and CutToEightDotThree agree with each other on every component.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "host/dos/codepage.h"
#include "host/dos/paths.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;

std::string driveC;
std::string driveD;
std::set<std::string> entriesBefore;

std::string MakeScratch(const char* pattern) {
  std::string name = pattern;
  if (mkdtemp(name.data()) == nullptr) std::abort();
  return fs::canonical(name).string();
}

std::set<std::string> Entries() {
  std::set<std::string> entries;
  for (const std::string& root : {driveC, driveD}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      entries.insert(entry.path().string());
    }
  }
  return entries;
}

bool IsForbidden(unsigned char c) {
  return c < 32 || std::string_view("\"/\\[]:<|>+=;, ").find(static_cast<char>(c)) != std::string_view::npos;
}

void CheckName(std::string_view name) {
  const bool valid = IsValidDosName(name);
  const std::string cut = CutToEightDotThree(name);
  const std::size_t dot = cut.find('.');
  const std::string_view base = std::string_view(cut).substr(0, dot);
  FuzzCheck(base.size() <= 8, "at most 8 characters before the dot");
  if (dot != std::string::npos) FuzzCheck(cut.size() - dot - 1 <= 3, "at most 3 after the dot");
  FuzzCheck(CutToEightDotThree(cut) == cut, "cutting twice changes nothing");
  FuzzCheck(name.substr(0, base.size()) == base, "the cut keeps the name's first characters");
  if (!valid) return;
  int dots = 0;
  for (char c : name) {
    FuzzCheck(!IsForbidden(static_cast<unsigned char>(c)), "a valid name holds no forbidden character");
    if (c == '.') ++dots;
  }
  FuzzCheck(dots <= 1, "a valid name holds at most one dot");
  FuzzCheck(IsValidDosName(cut), "the cut of a valid name is valid");
}

// Splits a DOS path at its separators.
void CheckComponents(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      CheckName(path.substr(start, i - start));
      start = i + 1;
    }
  }
}

bool Inside(const std::string& path, const std::string& root) {
  return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetHostUtf8(true);
  driveC = MakeScratch("/tmp/fuzz_paths_c.XXXXXX");
  driveD = MakeScratch("/tmp/fuzz_paths_d.XXXXXX");
  fs::create_directories(driveC + "/LOG");
  fs::create_directories(driveC + "/Notes/Old");
  std::ofstream(driveC + "/LOG/MAIN.LOG") << "x\r\n";
  std::ofstream(driveC + "/LOG/work") << "y\r\n";
  std::ofstream(driveC + "/Mixed.Txt") << "z\r\n";
  std::ofstream(driveC + "/FILE") << "not a folder\r\n";
  setenv("JOTTA_DRIVE_C", driveC.c_str(), 1);
  setenv("JOTTA_DRIVE_D", driveD.c_str(), 1);
  for (char drive = 'E'; drive <= 'Z'; ++drive) {
    std::string name = "JOTTA_DRIVE_";
    name += drive;
    unsetenv(name.c_str());
  }
  if (chdir((driveC + "/LOG").c_str()) != 0) std::abort();
  entriesBefore = Entries();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(driveC, ignored);
    fs::remove_all(driveD, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view dosPath(reinterpret_cast<const char*>(data), size);
  CheckComponents(dosPath);

  const HostPath mapped = MapDosPath(dosPath);
  FuzzCheck(mapped.error == 0 || mapped.error == 2 || mapped.error == 3, "the error is 0, 2 or 3");
  const HostPath again = MapDosPath(dosPath);
  FuzzCheck(again.error == mapped.error && again.device == mapped.device && again.path == mapped.path,
            "mapping twice gives the same answer");
  FuzzCheck(Entries() == entriesBefore, "mapping creates and removes nothing");

  if (mapped.error != 0 || mapped.device != DeviceKind::None) return 0;
  FuzzCheck(!mapped.path.empty(), "a mapped path is not empty");
  FuzzCheck(mapped.path.find('\0') == std::string::npos, "a mapped path holds no NUL");
  if (dosPath.starts_with("/")) {
    FuzzCheck(mapped.path == ToHostText(dosPath), "a host path is used as it stands");
    return 0;
  }
  const bool onD = size >= 2 && (data[0] == 'D' || data[0] == 'd') && data[1] == ':';
  const std::string& root = onD ? driveD : driveC;
  FuzzCheck(Inside(mapped.path, root), "a mapped path stays on its drive");
  const std::string below = mapped.path.substr(root.size());
  FuzzCheck(below.find("/../") == std::string::npos && !below.ends_with("/.."),
            "no .. is left in a mapped path");
  return 0;
}
