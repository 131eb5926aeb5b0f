#include "viewer/view_screen.h"

#include <cstddef>

#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "host/terminal/screen_model.h"
#include "screen/screen_writer.h"

namespace {

constexpr unsigned TextForeground = 7;
constexpr unsigned TextBackground = 0;

}  // namespace

void DrawView(const ViewedFile& file, const Pager& pager) {
  for (int row = 1; row <= PageRows; ++row) {
    std::size_t index = static_cast<std::size_t>(pager.top + row - 1);
    Text80 line;
    if (index < file.lines.size()) line = file.lines[index];
    while (line.Length() < Text80::capacity) line.Append(' ');
    WriteAt(1, row, TextForeground, TextBackground, line);
  }
  WriteAt(1, PageRows + 1, TextBackground, TextForeground, StatusLine(file.name, pager));
}

void RunViewer() {
  const ViewedFile& file = Viewed();
  Pager pager;
  pager.lineCount = static_cast<int>(file.lines.size());

  // Clearing is what hands the terminal to the screen model.
  SetTextColour(static_cast<int>(TextForeground));
  SetBackground(static_cast<int>(TextBackground));
  ClearScreen();
  Screen().cursorVisible = false;
  DrawView(file, pager);
  for (;;) {
    PagerAnswer answer = PagerKey(pager, ReadKey());
    if (answer == PagerAnswer::Leave) break;
    if (answer == PagerAnswer::Moved) DrawView(file, pager);
  }

  Screen().cursorVisible = true;
  ClearScreen();
  EndProgram(0);
}
