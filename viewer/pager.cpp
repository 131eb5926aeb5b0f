#include "viewer/pager.h"

#include <algorithm>

#include "host/terminal/keys.h"
#include "viewer/line_count.h"
#include "viewer/view_file.h"
#include "viewer/view_lines.h"

namespace {

constexpr std::string_view KeysHint = "h help  q quit";
constexpr long MaxNumber = 999999999999L;

std::int64_t LastTop(const Pager& pager) { return LastPageTop(pager.rows); }

bool SetTop(Pager& pager, std::int64_t top) {
  top = std::clamp<std::int64_t>(top, 0, LastTop(pager));
  if (top == pager.top) return false;
  pager.top = top;
  return true;
}

// The text's end moved back (a read met an end mark, or the file shrank): the page keeps
// within it. True when it did.
bool KeepWithinTheText(Pager& pager) {
  const std::int64_t end = TextEnd();
  if (end == pager.textEnd) return false;
  pager.textEnd = end;
  if (pager.matchAt + static_cast<std::int64_t>(pager.matchLength) > end) pager.matchLength = 0;
  if (pager.headerAt >= end) pager.headerAt = -1;
  if (pager.top > LastTop(pager)) pager.top = LastTop(pager);
  return true;
}

// Forward from the last page asks the file's size again first: the log may have grown.
void RefreshAtEnd(const Pager& pager) {
  if (pager.top >= LastTop(pager)) RefreshViewedFile();
}

bool LinesDown(Pager& pager, int count) {
  RefreshAtEnd(pager);
  std::int64_t top = pager.top;
  for (int i = 0; i < count && top < TextEnd(); ++i) top = NextLineStart(top);
  return SetTop(pager, top);
}

bool LinesUp(Pager& pager, int count) {
  std::int64_t top = pager.top;
  for (int i = 0; i < count && top > 0; ++i) top = PreviousLineStart(top);
  return SetTop(pager, top);
}

bool ToEnd(Pager& pager) {
  RefreshViewedFile();
  return SetTop(pager, LastTop(pager));
}

bool OnPage(const Pager& pager, std::int64_t offset) {
  const PageLines page = LinesOnPage(pager);
  if (page.count == 0 || offset < pager.top) return false;
  return offset < NextLineStart(page.starts[page.count - 1]);
}

// Shows the line that holds `offset`: where it stands, when it is on the page already;
// else on the first row (or as near as the last page allows).
bool ShowLineAt(Pager& pager, std::int64_t offset) {
  const std::int64_t start = LineStartAt(offset);
  return !OnPage(pager, start) && SetTop(pager, start);
}

void StartTextSearch(Pager& pager, bool forward) {
  const bool shown = pager.matchLength > 0 && OnPage(pager, pager.matchAt);
  std::int64_t origin = pager.top;
  if (shown) origin = forward ? pager.matchAt + 1 : pager.matchAt;
  StartSearch(pager.search, pager.lastPattern, forward, false, origin);
}

void StartHeaderSearch(Pager& pager, bool forward) {
  const bool shown = pager.headerAt >= 0 && OnPage(pager, pager.headerAt);
  std::int64_t origin = pager.top;
  if (shown) origin = forward ? std::max(pager.top, pager.headerAt) : std::min(pager.top, pager.headerAt);
  StartSearch(pager.search, {}, forward, true, forward ? origin + 1 : origin);
}

bool GoToLine(Pager& pager, std::int64_t number) {
  const std::int64_t start = StartOfLine(number);
  if (start >= 0) return SetTop(pager, start);
  if (CountDone()) return SetTop(pager, LastTop(pager));  // past the last line: the end
  pager.goalLine = number;
  pager.message.Assign("Going to line ");
  AppendNumber(pager.message, number);
  return true;
}

bool GoToPercent(Pager& pager, long percent) {
  const std::int64_t end = TextEnd();
  if (end == 0) return false;
  const std::int64_t offset = end / 100 * std::min(percent, 100L) + end % 100 * std::min(percent, 100L) / 100;
  return SetTop(pager, LineStartAt(std::min(offset, end - 1)));
}

PagerAnswer PromptKey(Pager& pager, int key) {
  switch (key) {
    case KeyEndOfInput:
      return PagerAnswer::Leave;
    case KeyEscape:
      pager.mode = PagerMode::Page;
      return PagerAnswer::Redraw;
    case KeyBackspace:
      if (pager.prompt.Line().Empty()) {
        pager.mode = PagerMode::Page;
        return PagerAnswer::Redraw;
      }
      break;
    case KeyEnter: {
      pager.mode = PagerMode::Page;
      // Nothing typed: the last text again, the way this prompt goes.
      if (!pager.prompt.Line().Empty()) pager.lastPattern = pager.prompt.Line();
      if (pager.lastPattern.Empty()) return PagerAnswer::Redraw;
      pager.lastForward = pager.promptForward;
      StartTextSearch(pager, pager.promptForward);
      return PagerAnswer::Redraw;
    }
    default:
      break;
  }
  pager.prompt.HandleKey(key);
  return PagerAnswer::Redraw;
}

// PagerWork's chunk of work.
PagerAnswer WorkSome(Pager& pager) {
  if (pager.search.running) {
    std::int64_t found = 0;
    const SearchResult result = SearchSome(pager.search, found);
    if (result == SearchResult::Working) return PagerAnswer::Unchanged;
    const Search& search = pager.search;
    if (result == SearchResult::NotFound) {
      if (search.headers) {
        pager.message.Assign(search.forward ? "No date header after this" : "No date header before this");
      } else {
        pager.message.Assign("Not found: ");
        pager.message.Append(pager.lastPattern);
      }
      return PagerAnswer::Redraw;
    }
    if (search.headers) {
      pager.headerAt = found;
      SetTop(pager, found);
    } else {
      pager.matchAt = found;
      pager.matchLength = pager.lastPattern.Length();
      ShowLineAt(pager, found);
      if (search.wrapped) pager.message.Assign(search.forward ? "Search wrapped to the top" : "Search wrapped to the end");
    }
    return PagerAnswer::Redraw;
  }
  if (pager.goalLine != 0) {
    if (!CountDone() && StartOfLine(pager.goalLine) < 0) {
      CountSome();
      return PagerAnswer::Unchanged;
    }
    const std::int64_t goal = pager.goalLine;
    pager.goalLine = 0;
    pager.message.Clear();
    GoToLine(pager, goal);
    return PagerAnswer::Redraw;
  }
  if (!CountDone()) CountSome();
  return PagerAnswer::Unchanged;
}


}  // namespace

void StartPager(Pager& pager, int rows) {
  pager = Pager{};
  pager.rows = std::clamp(rows, 1, 24);
  StartCount();
  pager.top = LastTop(pager);
  pager.textEnd = TextEnd();
}

void SetPagerRows(Pager& pager, int rows) {
  rows = std::clamp(rows, 1, 24);
  if (rows == pager.rows) return;
  const bool atEnd = pager.top >= LastTop(pager);
  pager.rows = rows;
  SetTop(pager, atEnd ? LastTop(pager) : pager.top);
}

PagerAnswer PagerKey(Pager& pager, int key) {
  KeepWithinTheText(pager);
  if (pager.mode == PagerMode::Prompt) return PromptKey(pager, key);
  const bool hadMessage = !pager.message.Empty();
  pager.message.Clear();
  if (pager.mode == PagerMode::Help) {
    pager.mode = PagerMode::Page;
    return key == KeyEndOfInput ? PagerAnswer::Leave : PagerAnswer::Redraw;
  }
  // A key stops what was under way; Esc does only that.
  bool stopped = false;
  if (pager.search.running) {
    pager.search.running = false;
    pager.message.Assign("Search stopped");
    stopped = true;
  }
  if (pager.goalLine != 0) {
    pager.goalLine = 0;
    stopped = true;
  }
  const long number = pager.number;
  pager.number = -1;
  if (key == KeyEscape && (stopped || number >= 0)) return PagerAnswer::Redraw;

  if (key >= '0' && key <= '9') {
    const long digit = key - '0';
    pager.number = std::min(MaxNumber, (number < 0 ? 0 : number) * 10 + digit);
    pager.message.Clear();
    AppendNumber(pager.message, pager.number);
    pager.message.Append(" (g: that line, %: that far)");
    return PagerAnswer::Redraw;
  }

  bool moved = false;
  switch (key) {
    case KeyEscape:
    case KeyEndOfInput:
    case 'q':
    case 'Q':
      return PagerAnswer::Leave;
    case KeyUp:
    case 'k':
      moved = LinesUp(pager, 1);
      break;
    case KeyDown:
    case KeyEnter:
    case 'j':
      moved = LinesDown(pager, 1);
      break;
    case KeyPageUp:
    case 'b':
      moved = LinesUp(pager, pager.rows);
      break;
    case KeyPageDown:
    case ' ':
      moved = LinesDown(pager, pager.rows);
      break;
    case KeyHome:
      moved = SetTop(pager, 0);
      break;
    case 'g':
      moved = number > 0 ? GoToLine(pager, number) : SetTop(pager, 0);
      break;
    case 'G':
      moved = number > 0 ? GoToLine(pager, number) : ToEnd(pager);
      break;
    case KeyEnd:
      moved = ToEnd(pager);
      break;
    case '%':
      moved = number >= 0 && GoToPercent(pager, number);
      break;
    case '/':
    case '?':
      pager.mode = PagerMode::Prompt;
      pager.promptForward = key == '/';
      pager.prompt.Reset();
      return PagerAnswer::Redraw;
    case 'n':
    case 'N':
      if (pager.lastPattern.Empty()) {
        pager.message.Assign("No text searched for yet: / or ?");
        return PagerAnswer::Redraw;
      }
      StartTextSearch(pager, key == 'n' ? pager.lastForward : !pager.lastForward);
      return PagerAnswer::Redraw;
    case '[':
    case ']':
      StartHeaderSearch(pager, key == ']');
      return PagerAnswer::Redraw;
    case 'h':
    case 'H':
      pager.mode = PagerMode::Help;
      return PagerAnswer::Redraw;
    default:
      break;
  }
  return moved || hadMessage || stopped || number >= 0 ? PagerAnswer::Redraw : PagerAnswer::Unchanged;
}

bool PagerBusy(const Pager& pager) { return pager.search.running || pager.goalLine != 0 || !CountDone(); }

PagerAnswer PagerWork(Pager& pager) {
  const PagerAnswer answer = WorkSome(pager);
  return KeepWithinTheText(pager) ? PagerAnswer::Redraw : answer;
}

PageLines LinesOnPage(const Pager& pager) {
  PageLines page;
  const std::int64_t end = TextEnd();
  std::int64_t start = std::min(pager.top, end);
  for (int row = 0; row < pager.rows; ++row) {
    page.starts[row] = start;
    if (start < end) {
      ++page.count;
      start = NextLineStart(start);
    }
  }
  page.atEnd = start >= end;
  return page;
}

Text80 StatusLine(const Pager& pager) {
  if (pager.mode == PagerMode::Prompt) {
    Text80 row(pager.promptForward ? "/" : "?");
    const std::string_view typed = pager.prompt.Line();
    // The end of a long text stays in sight.
    row.Append(typed.substr(typed.size() > 78 ? typed.size() - 78 : 0));
    while (row.Length() < 80) row.Append(' ');
    return row;
  }

  Text80 where;
  if (TextEnd() == 0) {
    where.Assign("Empty file");
  } else {
    const PageLines page = LinesOnPage(pager);
    const std::int64_t first = LineNumberOf(pager.top);
    if (first > 0) {
      where.Assign("Lines ");
      AppendNumber(where, first);
      where.Append('-');
      AppendNumber(where, first + std::max(page.count, 1) - 1);
      if (CountDone()) {
        where.Append(" of ");
        AppendNumber(where, CountedLines());
      } else {
        where.Append(", counting ");
        AppendNumber(where, CountPercent());
        where.Append('%');
      }
    } else {
      where.Assign("Counting lines ");
      AppendNumber(where, CountPercent());
      where.Append('%');
    }
    if (page.atEnd) where.Append(" (end)");
  }

  Text80 right;
  if (pager.mode == PagerMode::Help) {
    right.Assign("any key goes back");
  } else if (pager.search.running) {
    right.Assign("Searching ");
    AppendNumber(right, SearchPercent(pager.search));
    right.Append("%, Esc stops");
  } else if (!pager.message.Empty()) {
    right = pager.message;
  } else {
    right.Assign(KeysHint);
  }

  // One blank at each edge and at least two between the parts; the name gives way first,
  // then what stands at the right.
  const std::string_view name = Viewed().name;
  const std::size_t fixed = 1 + 2 + where.Length() + 2 + 1;
  const std::size_t rightRoom = fixed < 80 ? 80 - fixed : 0;
  const std::string_view shownRight = right.View().substr(0, std::min(right.Length(), rightRoom));
  const std::size_t nameRoom = 80 - fixed - shownRight.size();
  Text80 status(" ");
  status.Append(name.substr(0, std::min(name.size(), nameRoom)));
  status.Append("  ");
  status.Append(where);
  while (status.Length() < 80 - shownRight.size() - 1) status.Append(' ');
  status.Append(shownRight);
  status.Append(' ');
  return status;
}
