// Reading a text file line by line, as VIEW.EXE reads a log (and the installer the manual),
// fed any file contents on a scratch drive.
//
// Property: the lines read are exactly the text before the first end-of-file mark (26),
// split after each LF, CR LF or lone CR, with no line after a final line end; each shown
// with its tabs expanded and cut at 80 columns; and nothing fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "viewer/view_file.h"

namespace {

std::string hostFile;

std::vector<std::string> ExpectedLines(std::string_view bytes) {
  std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hostFile = ScratchDriveFile("VIEWED.LOG");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteBytes(hostFile, std::string(bytes));
  const LoadResult result = LoadViewedFile("C:\\VIEWED.LOG");
  FuzzCheck(result.code == 0 && result.opened, "the file is read without a failure");

  const std::vector<std::string> expected = ExpectedLines(bytes);
  const std::vector<Text80>& lines = Viewed().lines;
  FuzzCheck(lines.size() == expected.size(), "one line for every line end, and the rest");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    FuzzCheck(lines[i] == ScreenLine(std::string_view(expected[i]).substr(0, 80)).View(),
              "a line is its bytes as the screen shows them");
  }
  return 0;
}
