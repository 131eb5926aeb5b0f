// SPDX-License-Identifier: MIT
// The viewer's lines, fed any file contents on a scratch drive.
//
// Property: the lines found going forward from the start, the lines found going back from
// the end, the line that a byte at either end of a line is found to belong to, and the count, are all those of the
// plain split of the whole text (tests/support/line_split.h: the bytes before the first
// end-of-file mark, split after each LF, CR LF or lone CR, whatever the lines' length); each line shown with its tabs expanded and cut at 80 columns; and nothing
// fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/line_split.h"
#include "viewer/line_count.h"
#include "viewer/view_file.h"
#include "viewer/view_lines.h"

namespace {

std::string hostFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hostFile = ScratchDriveFile("VIEWED.LOG");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteBytes(hostFile, std::string(bytes));
  FuzzCheck(OpenViewedFile("C:\\VIEWED.LOG").code == 0, "the file opens");

  const std::string_view text = TextBeforeMark(bytes);
  const std::vector<SplitLine> lines = SplitLines(text);
  const auto end = static_cast<std::int64_t>(text.size());
  FuzzCheck(TextEnd() == end, "the text ends at the first end mark (a small file is read whole at once)");

  std::int64_t start = 0;
  for (const SplitLine& line : lines) {
    FuzzCheck(start == line.start, "going forward meets each line start");
    FuzzCheck(LineBytes(start).View() == line.bytes.substr(0, 80), "a line holds its bytes");
    FuzzCheck(ScreenLine(LineBytes(start)).View() == ScreenLine(line.bytes.substr(0, 80)).View(),
              "a line is its bytes as the screen shows them");
    start = NextLineStart(start);
  }
  FuzzCheck(start == end, "no line after the last one");

  std::int64_t back = LastPageTop(1);
  for (std::size_t i = lines.size(); i-- > 0;) {
    FuzzCheck(back == lines[i].start, "going back meets each line start");
    back = PreviousLineStart(back);
  }
  // The first two and the last two bytes of each line (its line end included).
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t next = i + 1 < lines.size() ? lines[i + 1].start : end;
    for (std::int64_t q : {lines[i].start, lines[i].start + 1, next - 2, next - 1}) {
      if (q >= lines[i].start && q < next) FuzzCheck(LineStartAt(q) == lines[i].start, "each byte belongs to its line");
    }
  }

  StartCount();
  while (!CountDone()) CountSome();
  FuzzCheck(CountedLines() == static_cast<std::int64_t>(lines.size()), "the count is the number of lines");
  ClosePositioned(Viewed().file);
  return 0;
}
