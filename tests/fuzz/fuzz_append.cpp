// SPDX-License-Identifier: MIT
// Opening for appending on a scratch file, fed any file contents: the end-of-file mark (26)
// is looked for in the last 128 bytes, the file is cut at the first one there, and the new
// line starts at the cut.
//
// Property: after one append of a line the file is exactly the bytes before the cut point,
// unchanged, followed by the line and CR LF; and nothing fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dos/files.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string hostFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hostFile = ScratchDriveFile("APPEND.LOG");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string before(reinterpret_cast<const char*>(data), size);
  WriteBytes(hostFile, before);

  std::size_t cut = before.size();
  const std::size_t windowStart = before.size() > 128 ? before.size() - 128 : 0;
  if (std::size_t mark = before.find('\x1a', windowStart); mark != std::string::npos) cut = mark;
  constexpr std::string_view entry = " 9:05 an entry";

  static TextFile file;
  AssignFile(file, "C:\\APPEND.LOG");
  OpenForAppending(file);
  FuzzCheck(IoResult() == 0, "an existing file opens for appending");
  FileWriteLine(file, entry);
  FuzzCheck(IoResult() == 0, "the line is written");
  CloseFile(file);
  FuzzCheck(IoResult() == 0, "the file closes");

  const std::string after = ReadBytes(hostFile);
  FuzzCheck(after.size() == cut + entry.size() + 2, "the file ends right after the new line");
  FuzzCheck(after.compare(0, cut, before, 0, cut) == 0, "no byte before the cut changes");
  FuzzCheck(after.compare(cut, entry.size(), entry) == 0, "the line starts at the cut");
  FuzzCheck(after.compare(cut + entry.size(), 2, "\r\n") == 0, "the line ends with CR LF");
  return 0;
}
