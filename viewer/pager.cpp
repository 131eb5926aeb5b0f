#include "viewer/pager.h"

#include <algorithm>
#include <cstdio>

#include "host/terminal/keys.h"

int LastTop(int lineCount) { return std::max(0, lineCount - PageRows); }

PagerAnswer PagerKey(Pager& pager, int key) {
  int top = pager.top;
  switch (key) {
    case KeyUp: --top; break;
    case KeyDown: ++top; break;
    case KeyPageUp: top -= PageRows; break;
    case KeyPageDown: top += PageRows; break;
    case KeyHome: top = 0; break;
    case KeyEnd: top = LastTop(pager.lineCount); break;
    case KeyEscape:
    case KeyEndOfInput: return PagerAnswer::Leave;
    default: return PagerAnswer::Unchanged;
  }
  top = std::clamp(top, 0, LastTop(pager.lineCount));
  if (top == pager.top) return PagerAnswer::Unchanged;
  pager.top = top;
  return PagerAnswer::Moved;
}

Text80 StatusLine(std::string_view name, const Pager& pager) {
  constexpr std::string_view keys = "PgUp PgDn Esc";
  char lines[48];
  if (pager.lineCount == 0) {
    std::snprintf(lines, sizeof lines, "Empty file");
  } else {
    int last = std::min(pager.top + PageRows, pager.lineCount);
    std::snprintf(lines, sizeof lines, "Lines %d-%d of %d", pager.top + 1, last, pager.lineCount);
  }
  std::string_view linesText = lines;

  // One blank at each edge and at least two between the parts.
  std::size_t fixed = 1 + 2 + linesText.size() + 2 + keys.size() + 1;
  std::size_t room = fixed < 80 ? 80 - fixed : 0;
  std::string_view shownName = name.substr(0, std::min(name.size(), room));

  Text80 status(" ");
  status.Append(shownName);
  status.Append("  ");
  status.Append(linesText);
  while (status.Length() < 80 - keys.size() - 1) status.Append(' ');
  status.Append(keys);
  status.Append(' ');
  return status;
}
