// SPDX-License-Identifier: MIT
#include "host/dos/paths.h"

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "host/dos/codepage.h"
#include "host/dos/dos_codes.h"

namespace {

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

char UpperChar(char c) { return static_cast<char>(FileNameUpper(static_cast<std::uint8_t>(c))); }

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool IsHostDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The host name of the entry of `folder` that DOS name `dosName` (already cut) matches: the
// name as given or upper-cased when such an entry exists (checked first: no folder read),
// else the first entry equal to it without regard to case. `found` tells whether one exists;
// when none does, the result is the upper-cased name a new entry gets. `givenMissing`: the
// name as given was looked for already and is not there.
std::string FindEntry(const std::string& folder, std::string_view dosName, bool& found, bool givenMissing = false) {
  found = true;
  std::string given = ToHostText(dosName);
  if (!givenMissing && EntryExists(Join(folder, given))) return given;
  std::string upper = ToHostText(UpperText(dosName));
  if (upper != given && EntryExists(Join(folder, upper))) return upper;
  if (DIR* dir = opendir(folder.c_str())) {
    std::string match;
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (SameIgnoringCase(FromHostText(name), dosName)) {
        match = name;
        break;
      }
    }
    closedir(dir);
    if (!match.empty()) return match;
  }
  found = false;
  return upper;
}

// The device a last component names, with or without an extension or a trailing ":".
DeviceKind DeviceOf(std::string_view component) {
  if (!component.empty() && component.back() == ':') component.remove_suffix(1);
  const std::string_view base = component.substr(0, component.find('.'));
  static constexpr struct {
    std::string_view name;
    DeviceKind device;
  } kDevices[] = {
      {"NUL", DeviceKind::Nul},      {"PRN", DeviceKind::Printer},  {"LPT1", DeviceKind::Printer},
      {"LPT2", DeviceKind::Printer}, {"LPT3", DeviceKind::Printer}, {"CON", DeviceKind::Console},
      {"AUX", DeviceKind::Serial},   {"COM1", DeviceKind::Serial},  {"COM2", DeviceKind::Serial},
      {"COM3", DeviceKind::Serial},  {"COM4", DeviceKind::Serial},
  };
  for (const auto& device : kDevices) {
    if (SameIgnoringCase(base, device.name)) return device.device;
  }
  return DeviceKind::None;
}

std::string RealFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) == nullptr) return {};
  return resolved;
}

// Where relative DOS names start: a drive's root folder and the host names of the folders
// below it down to the current directory.
struct Location {
  char drive = 0;                    // 0 when the working directory lies in no drive
  std::string root;                  // the drive's folder, or the working directory
  std::vector<std::string> folders;  // host names below root
  bool known = false;                // false when the working directory is gone (removed)
};

// The current drive and directory come from the working directory: the drive whose folder
// holds it (the deepest one when folders nest). Outside every drive the working directory
// itself is where relative names start. A working directory that no longer exists (removed
// while the program runs in it) is no place: `known` stays false.
Location CurrentLocation() {
  Location location;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return location;
  location.known = true;
  const std::string_view here = cwd;
  std::size_t best = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const std::string folder = DriveFolder(drive);
    if (folder.empty()) continue;
    std::string real = RealFolder(folder);
    if (real.empty()) continue;
    if (real != "/" && real.back() == '/') real.pop_back();
    const bool inside = here == real || real == "/" ||
                        (here.starts_with(real) && here.size() > real.size() && here[real.size()] == '/');
    if (inside && (location.drive == 0 || real.size() > best)) {
      location.drive = drive;
      location.root = real;
      best = real.size();
    }
  }
  if (location.drive == 0) {
    location.root = cwd;
    return location;
  }
  std::string_view rest = here.substr(location.root == "/" ? 0 : location.root.size());
  while (!rest.empty()) {
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const std::size_t end = rest.find('/');
    const std::string_view name = rest.substr(0, end);
    if (!name.empty()) location.folders.emplace_back(name);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  }
  return location;
}

std::string FolderOf(const std::string& root, const std::vector<std::string>& folders) {
  std::string folder = root;
  for (const std::string& name : folders) folder = Join(folder, name);
  return folder;
}

void ApplyDots(std::string_view component, std::vector<std::string>& folders) {
  if (component == ".." && !folders.empty()) folders.pop_back();
}

// Takes the next component off `rest`, with the separator after it; `last` tells whether
// no separator followed.
std::string_view TakeComponent(std::string_view& rest, bool& last) {
  std::size_t end = 0;
  while (end < rest.size() && !IsDosSeparator(rest[end])) ++end;
  const std::string_view component = rest.substr(0, end);
  last = end == rest.size();
  if (!last) rest.remove_prefix(end + 1);
  return component;
}

// The whole path as given, when every component is a plain name (no dots, no device at its
// end) and the entry it names exists: the walk in MapDosPath would take each component as
// given, so one look answers for all of them. Empty when the walk must decide; `looked` tells
// whether the whole path was looked for.
std::string WholePathAsGiven(const std::string& root, const std::vector<std::string>& folders, std::string_view rest,
                             bool& looked) {
  std::string path = FolderOf(root, folders);
  for (;;) {
    bool last = false;
    const std::string_view component = TakeComponent(rest, last);
    if (component == "." || component == "..") return {};
    if (component.empty()) {
      if (last) return {};
      continue;
    }
    if (!IsValidDosName(component) || (last && DeviceOf(component) != DeviceKind::None)) return {};
    path = Join(path, ToHostText(CutToEightDotThree(component)));
    if (last) {
      looked = true;
      return EntryExists(path) ? path : std::string{};
    }
  }
}

// The names of `rest` behind `path`, each as a new entry would be named, for a message about
// a path that could not be followed to its end.
std::string SpelledOut(std::string path, std::string_view rest) {
  for (bool last = rest.empty(); !last;) {
    const std::string_view component = TakeComponent(rest, last);
    if (component.empty()) continue;
    const bool plain = IsValidDosName(component);
    path = Join(path, ToHostText(plain ? UpperText(CutToEightDotThree(component)) : std::string(component)));
  }
  return path;
}

HostPath Failed(int error, PathProblem problem, std::string shown) {
  HostPath result;
  result.error = error;
  result.problem = problem;
  result.shown = std::move(shown);
  return result;
}

}  // namespace

std::string DriveFolder(char drive) {
  drive = AsciiUpper(drive);
  if (drive < 'A' || drive > 'Z') return {};
  char name[] = "JOTTA_DRIVE_X";
  name[sizeof name - 2] = drive;
  const char* folder = std::getenv(name);
  if (folder != nullptr && *folder != '\0') return folder;
  if (drive == 'C') {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    // No HOME (a service, a cron job, env -i): the home the system knows for the user.
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr && *user->pw_dir != '\0') {
      return user->pw_dir;
    }
  }
  return {};
}

bool IsValidDosName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  int dots = 0;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) return false;
    switch (c) {
      case '"': case '/': case '\\': case '[': case ']': case ':': case '<': case '|':
      case '>': case '+': case '=': case ';': case ',': case ' ':
      // DOS's wildcards name no single file.
      case '*': case '?':
        return false;
      case '.':
        if (++dots > 1) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

std::string CutToEightDotThree(std::string_view name) {
  const std::size_t dot = name.find('.');
  std::string cut(name.substr(0, dot).substr(0, 8));
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1).substr(0, 3);
    if (!extension.empty()) {
      cut += '.';
      cut += extension;
    }
  }
  return cut;
}

HostPath MapDosPath(std::string_view dosPath) {
  HostPath result;
  if (!dosPath.empty() && dosPath.front() == '/') {
    // A NUL would silently name a shorter path on the host: no such file, as DOS would say.
    if (const std::size_t nul = dosPath.find('\0'); nul != std::string_view::npos) {
      return Failed(DosCode::FileNotFound, PathProblem::InvalidName, ToHostText(dosPath.substr(0, nul)));
    }
    result.path = ToHostText(dosPath);
    return result;
  }

  std::string root;
  std::vector<std::string> folders;
  std::string_view rest = dosPath;
  const bool hasDrive = rest.size() >= 2 && rest[1] == ':' &&
                        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
  if (hasDrive) {
    const char drive = AsciiUpper(rest[0]);
    rest.remove_prefix(2);
    root = DriveFolder(drive);
    if (root.empty()) return Failed(DosCode::PathNotFound, PathProblem::NoDrive, ToHostText(dosPath));
    if (rest.empty() || !IsDosSeparator(rest.front())) {
      // "X:" and "X:NAME" start in X's current directory, which is its root unless X is the
      // drive of the working directory.
      Location here = CurrentLocation();
      if (here.drive == drive) folders = std::move(here.folders);
    }
  } else {
    Location here = CurrentLocation();
    const bool absolute = !rest.empty() && IsDosSeparator(rest.front());
    if (here.drive != 0) {
      root = here.root;
      if (!absolute) folders = std::move(here.folders);
    } else if (absolute) {
      // Outside every drive a rooted path means drive C, the drive DOS starts on.
      root = DriveFolder('C');
      if (root.empty()) return Failed(DosCode::PathNotFound, PathProblem::NoDrive, "C:" + ToHostText(dosPath));
    } else if (here.known) {
      root = here.root;
    } else {
      // A relative name in a working directory that is gone names nothing (never a file at
      // the host's root).
      return Failed(DosCode::PathNotFound, PathProblem::MissingFolder, ToHostText(dosPath));
    }
  }

  // While every folder of the walk is taken as given, the last component as given is the
  // path WholePathAsGiven looked for.
  bool asGiven = false;
  if (std::string whole = WholePathAsGiven(root, folders, rest, asGiven); !whole.empty()) {
    result.path = std::move(whole);
    return result;
  }
  // Every component but the last must be an existing directory.
  for (;;) {
    bool last = false;
    const std::string_view component = TakeComponent(rest, last);

    if (component.empty() || component == "." || component == "..") {
      ApplyDots(component, folders);
      if (last) {
        result.path = FolderOf(root, folders);
        return result;
      }
      continue;
    }
    if (last) {
      result.device = DeviceOf(component);
      if (result.device != DeviceKind::None) return result;
      if (!IsValidDosName(component)) {
        return Failed(DosCode::FileNotFound, PathProblem::InvalidName,
                      Join(FolderOf(root, folders), ToHostText(component)));
      }
      bool found = false;
      const std::string folder = FolderOf(root, folders);
      result.path = Join(folder, FindEntry(folder, CutToEightDotThree(component), found, asGiven));
      return result;
    }
    const std::string folder = FolderOf(root, folders);
    if (!IsValidDosName(component)) {
      return Failed(DosCode::PathNotFound, PathProblem::InvalidName, SpelledOut(Join(folder, ToHostText(component)), rest));
    }
    const std::string cut = CutToEightDotThree(component);
    // The name as given, when it is a folder, is what FindEntry would find: one look.
    std::string name = ToHostText(cut);
    if (IsHostDirectory(Join(folder, name))) {
      folders.push_back(std::move(name));
      continue;
    }
    asGiven = false;
    bool found = false;
    name = FindEntry(folder, cut, found);
    if (!found || !IsHostDirectory(Join(folder, name))) {
      return Failed(DosCode::PathNotFound, found ? PathProblem::NotAFolder : PathProblem::MissingFolder,
                    SpelledOut(Join(folder, name), rest));
    }
    folders.push_back(std::move(name));
  }
}

std::string HostPathOfArgument(std::string_view word) {
  const bool drive = word.size() >= 2 && word[1] == ':' &&
                     ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
  if (drive || word.find('\\') != std::string_view::npos || word.starts_with('/') || word.empty()) {
    return std::string(word);
  }
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return std::string(word);
  std::string path = FromLocaleText(cwd);
  if (path.empty() || path.back() != '/') path += '/';
  path += word;
  return path;
}
