// SPDX-License-Identifier: MIT
#include "viewer/pager.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos/piped_text.h"
#include "host/dos/decimal.h"
#include "host/dos/dos_codes.h"
#include "host/dos/files.h"
#include "host/dos/io_result.h"
#include "host/dos/program_face.h"
#include "host/dos/run_program.h"
#include "host/terminal/keys.h"
#include "viewer/line_count.h"
#include "viewer/view_file.h"
#include "viewer/view_keys.h"
#include "viewer/view_lines.h"

namespace {

void StartFileView(Pager& pager);

constexpr long MaxNumber = 999999999999L;

// ---------------------------------------------------------------------------------------
// The lines the view shows: every line of the text, or with the filter on only those it
// found. A line is known by its start; the text's end stands for "no line".

bool Filtering(const Pager& pager) { return pager.filter.on; }

// The first line shown, or TextEnd() when none is.
std::int64_t FirstShown(const Pager& pager) {
  if (!Filtering(pager)) return 0;
  return Filtered().count > 0 ? FilterAt(0) : TextEnd();
}

// The last line shown, or TextEnd() when none is.
std::int64_t LastShown(const Pager& pager) {
  const std::int64_t end = TextEnd();
  if (!Filtering(pager)) return end > 0 ? LineStartAt(end - 1) : end;
  const FilterLines& lines = Filtered();
  for (std::size_t i = lines.count; i-- > 0;) {
    if (FilterAt(i) < end) return FilterAt(i);
  }
  return end;
}

// The line shown after the one at `start`, or TextEnd().
std::int64_t NextShown(const Pager& pager, std::int64_t start) {
  const std::int64_t end = TextEnd();
  if (!Filtering(pager)) return NextLineStart(start);
  const std::size_t next = FilterIndexFrom(start + 1);
  if (next >= Filtered().count) return end;
  const std::int64_t line = FilterAt(next);
  return line < end ? line : end;
}

// The line shown before the one at `start`, or -1.
std::int64_t PreviousShown(const Pager& pager, std::int64_t start) {
  if (!Filtering(pager)) return start <= 0 ? -1 : PreviousLineStart(start);
  const std::size_t at = FilterIndexFrom(start);
  return at == 0 ? -1 : FilterAt(at - 1);
}

// The shown line nearest `offset`: the one that holds it, or the first shown after it, or
// the last one.
std::int64_t ShownLineNear(const Pager& pager, std::int64_t offset) {
  const std::int64_t end = TextEnd();
  if (end == 0) return 0;
  const std::int64_t start = LineStartAt(std::clamp<std::int64_t>(offset, 0, end - 1));
  if (!Filtering(pager)) return start;
  const std::size_t at = FilterIndexFrom(start);
  if (at < Filtered().count && FilterAt(at) < end) return FilterAt(at);
  return LastShown(pager);
}

// ---------------------------------------------------------------------------------------
// Rows: a line takes one row chopped, as many as its width needs wrapped.

int RowsOf(const Pager& pager, std::int64_t start) {
  if (pager.chop || start >= TextEnd()) return 1;
  LineText line;
  ReadLine(start, line);
  const auto width = static_cast<std::int64_t>(ShownWidth(line.View()));
  const auto columns = static_cast<std::int64_t>(TextColumns(pager));
  return static_cast<int>(std::max<std::int64_t>(1, (width + columns - 1) / columns));
}

bool Before(PageRow a, PageRow b) { return a.line < b.line || (a.line == b.line && a.row < b.row); }

bool RowDown(const Pager& pager, PageRow& at) {
  if (at.row + 1 < RowsOf(pager, at.line)) {
    ++at.row;
    return true;
  }
  const std::int64_t next = NextShown(pager, at.line);
  if (next >= TextEnd()) return false;
  at = PageRow{next, 0};
  return true;
}

bool RowUp(const Pager& pager, PageRow& at) {
  if (at.row > 0) {
    --at.row;
    return true;
  }
  const std::int64_t previous = PreviousShown(pager, at.line);
  if (previous < 0) return false;
  at = PageRow{previous, RowsOf(pager, previous) - 1};
  return true;
}

// The top of the last page: `rows` rows up from the last row of the last line.
PageRow LastTop(const Pager& pager) {
  const std::int64_t last = LastShown(pager);
  if (last >= TextEnd()) return PageRow{FirstShown(pager), 0};
  PageRow at{last, RowsOf(pager, last) - 1};
  for (int row = 1; row < pager.rows && RowUp(pager, at);) ++row;
  return at;
}

PageRow Top(const Pager& pager) { return PageRow{pager.top, pager.topRow}; }

bool SetTop(Pager& pager, PageRow top) {
  const PageRow last = LastTop(pager);
  if (Before(last, top)) top = last;
  if (top.line < FirstShown(pager)) top = PageRow{FirstShown(pager), 0};
  if (top.line == pager.top && top.row == pager.topRow) return false;
  pager.top = top.line;
  pager.topRow = top.row;
  return true;
}

bool SetTopLine(Pager& pager, std::int64_t line) { return SetTop(pager, PageRow{line, 0}); }

bool AtLastPage(const Pager& pager) { return !Before(Top(pager), LastTop(pager)); }

// The text's end moved back (a read met an end mark, or the file shrank): the page keeps
// within it. True when it did.
bool KeepWithinTheText(Pager& pager) {
  const std::int64_t end = TextEnd();
  if (end == pager.textEnd) return false;
  pager.textEnd = end;
  if (pager.matchAt + static_cast<std::int64_t>(pager.matchLength) > end) pager.matchLength = 0;
  if (pager.headerAt >= end) pager.headerAt = -1;
  if (pager.top >= end) {
    pager.top = ShownLineNear(pager, end);
    pager.topRow = 0;
  }
  const PageRow last = LastTop(pager);
  if (Before(last, Top(pager))) SetTop(pager, last);
  return true;
}

// Forward from the last page asks the file's size again first: the log may have grown.
void RefreshAtEnd(const Pager& pager) {
  if (AtLastPage(pager)) RefreshViewedFile();
}

bool RowsDown(Pager& pager, long count) {
  RefreshAtEnd(pager);
  PageRow at = Top(pager);
  for (long i = 0; i < count && RowDown(pager, at); ++i) {
  }
  return SetTop(pager, at);
}

bool RowsUp(Pager& pager, long count) {
  PageRow at = Top(pager);
  for (long i = 0; i < count && RowUp(pager, at); ++i) {
  }
  return SetTop(pager, at);
}

bool ToEnd(Pager& pager) {
  RefreshViewedFile();
  return SetTop(pager, LastTop(pager));
}

// The row of its line that shows the byte at `offset`.
int RowOfByte(const Pager& pager, std::int64_t line, std::int64_t offset) {
  if (pager.chop) return 0;
  LineText text;
  ReadLine(line, text);
  const auto index = static_cast<std::size_t>(std::max<std::int64_t>(0, offset - line));
  const std::size_t column = ShownWidth(text.View().substr(0, std::min(index, text.length)));
  return static_cast<int>(column / static_cast<std::size_t>(TextColumns(pager)));
}

bool OnPage(const Pager& pager, std::int64_t offset) {
  const PageLines page = LinesOnPage(pager);
  if (page.count == 0 || offset < pager.top) return false;
  const PageRow last = page.rows[page.count - 1];
  const std::int64_t line = LineStartAt(offset);
  if (line == pager.top && RowOfByte(pager, line, offset) < pager.topRow) return false;
  if (line < last.line) return true;
  return line == last.line && RowOfByte(pager, line, offset) <= last.row;
}

// Shows the line that holds `offset`: where it stands, when it is on the page already;
// else on the first row (or as near as the last page allows).
bool ShowLineAt(Pager& pager, std::int64_t offset) {
  const std::int64_t start = ShownLineNear(pager, offset);
  return !OnPage(pager, start) && SetTopLine(pager, start);
}

// The match's columns come into view when lines are chopped.
void ShiftToMatch(Pager& pager) {
  if (!pager.chop || pager.matchLength == 0) return;
  LineText line;
  const std::int64_t start = LineStartAt(pager.matchAt);
  ReadLine(start, line);
  const std::size_t index = static_cast<std::size_t>(pager.matchAt - start);
  const auto column = static_cast<int>(ShownWidth(line.View().substr(0, std::min(index, line.length))));
  const int columns = TextColumns(pager);
  if (column < pager.shift || column + static_cast<int>(pager.matchLength) > pager.shift + columns) {
    pager.shift = std::max(0, column - columns / 4);
  }
}

void StartTextSearch(Pager& pager, bool forward) {
  const bool shown = pager.matchLength > 0 && OnPage(pager, pager.matchAt);
  std::int64_t origin = pager.top;
  if (shown) origin = forward ? pager.matchAt + 1 : pager.matchAt;
  StartSearch(pager.search, pager.searched, forward, false, origin);
}

void StartHeaderSearch(Pager& pager, bool forward) {
  const bool shown = pager.headerAt >= 0 && OnPage(pager, pager.headerAt);
  std::int64_t origin = pager.top;
  if (shown) origin = forward ? std::max(pager.top, pager.headerAt) : std::min(pager.top, pager.headerAt);
  StartSearch(pager.search, Pattern{}, forward, true, forward ? origin + 1 : origin);
}

bool GoToLine(Pager& pager, std::int64_t number) {
  const std::int64_t start = StartOfLine(number);
  if (start >= 0) return SetTopLine(pager, ShownLineNear(pager, start));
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
  return SetTopLine(pager, ShownLineNear(pager, std::min(offset, end - 1)));
}

// ---------------------------------------------------------------------------------------
// The filter

// Every line again; the line at the top stays there (as far as the last page allows).
void StopFilter(Pager& pager) {
  const std::int64_t top = pager.top;
  pager.filter = Filter{};
  pager.topRow = 0;
  SetTopLine(pager, ShownLineNear(pager, top));
}

void StartFilter(Pager& pager, const Pattern& pattern) {
  const bool atEnd = AtLastPage(pager);
  StartFilterScan(pager.filter, pattern);
  pager.filter.anchor = pager.top;
  pager.filter.pinnedToEnd = atEnd;
  pager.top = TextEnd();
  pager.topRow = 0;
}

// One chunk of the filter's scan; the page follows what was found.
void FilterSome(Pager& pager) {
  Filter& filter = pager.filter;
  if (filter.generation != Viewed().generation) {
    // The file shrank: its lines are found again.
    StartFilter(pager, Pattern(filter.pattern));
  }
  FilterScanSome(filter);
  // The page: on the last page, or from where the view stood once the scan has passed it.
  if (filter.pinnedToEnd) {
    SetTop(pager, LastTop(pager));
  } else if (filter.anchor >= 0) {
    pager.top = ShownLineNear(pager, filter.anchor);
    pager.topRow = 0;
    if (filter.scanned > filter.anchor) filter.anchor = -1;
    SetTop(pager, Top(pager));
  }
}

// ---------------------------------------------------------------------------------------
// Prompts, prefixes and keys

void Remember(Pager& pager, std::string_view text) {
  if (text.empty()) return;
  int kept = 0;
  Text126 earlier[HistoryCapacity];
  for (int i = 0; i < pager.historyCount; ++i) {
    if (pager.history[i] != Text126(text)) earlier[kept++] = pager.history[i];
  }
  pager.history[0].Assign(text);
  pager.historyCount = std::min(kept + 1, HistoryCapacity);
  for (int i = 1; i < pager.historyCount; ++i) pager.history[i] = earlier[i - 1];
}

void Recall(Pager& pager, int at) {
  pager.historyAt = at;
  pager.editor.Reset();
  if (at < 0) return;
  for (char c : pager.history[at].View()) pager.editor.HandleKey(static_cast<unsigned char>(c));
}

void OpenPrompt(Pager& pager, PromptKind kind) {
  pager.mode = PagerMode::Prompt;
  pager.prompt = kind;
  pager.promptLiteral = false;
  pager.editor.Reset();
  pager.historyAt = -1;
}

int MarkIndex(int letter) { return letter >= 'a' && letter <= 'z' ? letter - 'a' : letter - 'A' + 26; }

// A jump to the line at `line`; '' comes back to where it was.
bool JumpTo(Pager& pager, std::int64_t line) {
  const std::int64_t from = pager.top;
  const bool moved = SetTopLine(pager, ShownLineNear(pager, line));
  if (moved) pager.jumpedFrom = from;
  return moved;
}

PagerAnswer GoToMark(Pager& pager, int key) {
  const std::int64_t target = key == '\'' ? pager.jumpedFrom : pager.marks[MarkIndex(key)];
  if (target < 0 || target >= TextEnd()) {
    if (key == '\'') {
      pager.message.Assign("No earlier place");
    } else {
      pager.message.Assign("No mark ");
      pager.message.Append(static_cast<char>(key));
    }
    return PagerAnswer::Redraw;
  }
  JumpTo(pager, target);
  return PagerAnswer::Redraw;
}

// A date typed after :d or +:d, "1/4/2027" (month/day/year, as the headers write it) or
// "2027-01-04", as yyyymmdd; 0 when it is neither. Blanks around each figure are no matter
// (":d 1/4/2027" as the command is written, " 1/ 4/2027" as a header pads it).
std::int32_t ReadDay(std::string_view text) {
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::int64_t c = 0;
  const auto figure = [](std::string_view part, std::int64_t& value) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    return ReadWholeDecimal(part, 9999, value);
  };
  const auto three = [&text, &a, &b, &c, &figure](char separator) {
    const std::size_t first = text.find(separator);
    const std::size_t second = first == std::string_view::npos ? first : text.find(separator, first + 1);
    if (second == std::string_view::npos) return false;
    return figure(text.substr(0, first), a) && figure(text.substr(first + 1, second - first - 1), b) &&
           figure(text.substr(second + 1), c);
  };
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
  if (three('/')) {
    month = a;
    day = b;
    year = c;
  } else if (three('-')) {
    year = a;
    month = b;
    day = c;
  } else {
    return 0;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1) return 0;
  return static_cast<std::int32_t>(year * 10000 + month * 100 + day);
}

void StartDaySearch(Pager& pager, std::int32_t day) {
  pager.dayWanted = day;
  StartSearch(pager.search, Pattern{}, true, true, 0);
  pager.search.dayFrom = day;
}

// The file shown, read again from its name (an editor may have put a new file in its
// place), the page where it was as far as the text still reaches.
void ReadAgainByName(Pager& pager) {
  const std::int64_t top = pager.top;
  if (Viewed().name.View() != PipedTextName) {
    const OpenResult result = OpenViewedFile(Viewed().name);
    if (result.code != 0) {
      pager.message.Assign(Viewed().name);
      pager.message.Append(" (");
      pager.message.Append(OpenFailureReason(result));
      pager.message.Append(')');
    }
  }
  StartFileView(pager);
  SetTopLine(pager, ShownLineNear(pager, top));
}

// v: the editor of $VISUAL, else $EDITOR, else editor or vi, on the file at the top line,
// started directly with "+N" and the file's host path as arguments; the file is read again
// after.
PagerAnswer Edit(Pager& pager) {
  if (Viewed().name.View() == PipedTextName) {
    pager.message.Assign("Piped text has no file to edit");
    return PagerAnswer::Redraw;
  }
  std::vector<std::string> words;
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    std::string_view rest(value);
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      if (blank != 0) words.emplace_back(rest.substr(0, blank));
      if (blank == std::string_view::npos) break;
      rest.remove_prefix(blank + 1);
    }
    if (!words.empty()) break;
  }
  if (words.empty()) words.emplace_back(FindHostProgram("editor").empty() ? "vi" : "editor");
  const std::int64_t line = LineNumberOf(pager.top);
  if (line > 0) words.push_back("+" + std::to_string(line));
  words.push_back(ViewedHostPath());
  const int code = RunHostWords(words);
  pager.repaint = true;
  if (code != 0) {
    pager.message.Assign("Cannot start ");
    pager.message.Append(words[0]);
    return PagerAnswer::Redraw;
  }
  ReadAgainByName(pager);
  return PagerAnswer::Redraw;
}

// The bytes of the text from `next` up to `end`, for a program's standard input.
struct TextFeed {
  std::int64_t next = 0;
  std::int64_t end = 0;
};

std::size_t FeedText(void* context, char* bytes, std::size_t capacity) {
  auto& feed = *static_cast<TextFeed*>(context);
  const auto want = static_cast<std::size_t>(std::clamp<std::int64_t>(feed.end - feed.next, 0, static_cast<std::int64_t>(capacity)));
  const std::size_t got = ReadText(feed.next, bytes, want);
  feed.next += static_cast<std::int64_t>(got);
  return got;
}

// | letter command: the lines from the mark's line to the page's end (or from the page's top
// to the mark's line, when the mark stands below the page) into `command`, run by /bin/sh -c
// as less does, the text on its standard input.
PagerAnswer PipeToCommand(Pager& pager, std::string_view command) {
  const std::int64_t mark = pager.marks[MarkIndex(pager.pipeMark)];
  if (mark < 0 || mark >= TextEnd()) {
    pager.message.Assign("No mark ");
    pager.message.Append(static_cast<char>(pager.pipeMark));
    return PagerAnswer::Redraw;
  }
  const PageLines page = LinesOnPage(pager);
  const std::int64_t pageEnd = page.count > 0 ? NextLineStart(page.rows[page.count - 1].line) : pager.top;
  TextFeed feed{std::min(mark, pager.top), std::max(pageEnd, NextLineStart(mark))};
  const int code = RunHostWords({"/bin/sh", "-c", std::string(command)}, FeedText, &feed);
  pager.repaint = true;
  pager.message.Assign(code == 0 ? "!done" : "The command could not be started");
  return PagerAnswer::Redraw;
}

// s FILE: the piped text, as far as it has come, into a new file (an existing one is never
// emptied).
PagerAnswer SaveText(Pager& pager, std::string_view name) {
  if (name.empty()) return PagerAnswer::Redraw;
  TextFile out;
  AssignFile(out, name);
  CreateNewFile(out);
  int code = IoResult();
  if (code == 0) {
    char bytes[16 * 1024];
    TextFeed feed{0, TextEnd()};
    for (std::size_t got = FeedText(&feed, bytes, sizeof bytes); got > 0 && code == 0; got = FeedText(&feed, bytes, sizeof bytes)) {
      FileWrite(out, std::string_view(bytes, got));
      code = IoResult();
    }
    if (code == 0) CommitFile(out);
    CloseFile(out);
    if (code == 0) code = IoResult();
  }
  if (code != 0) {
    pager.message.Assign("Not saved: ");
    pager.message.Append(name);
    pager.message.Append(code == DosCode::AccessDenied ? " (it exists, or access denied)" : " (error)");
  } else {
    pager.message.Assign("Saved to ");
    pager.message.Append(name);
  }
  return PagerAnswer::Redraw;
}

// :e FILE: the file joins the list and is shown (the one shown stays when it cannot be
// opened).
PagerAnswer ExamineFile(Pager& pager, std::string_view name) {
  ViewFiles& files = Files();
  if (name.empty()) return PagerAnswer::Redraw;
  if (files.count >= MaxViewFiles) {
    pager.message.Assign("No room for more files");
    return PagerAnswer::Redraw;
  }
  files.names[files.count++].Assign(name);
  const int current = files.current;
  SwitchFile(pager, files.count - 1);
  if (files.current == current) --files.count;  // not opened: not kept
  return PagerAnswer::Redraw;
}

PagerAnswer PromptKey(Pager& pager, int key) {
  switch (key) {
    case KeyEndOfInput:
      return PagerAnswer::Leave;
    case KeyWheelUp:
    case KeyWheelDown:
      return PagerAnswer::Unchanged;  // the page stays while a text is typed
    case KeyEscape:
      pager.mode = PagerMode::Page;
      return PagerAnswer::Redraw;
    case KeyBackspace:
      if (pager.editor.Line().Empty()) {
        pager.mode = PagerMode::Page;
        return PagerAnswer::Redraw;
      }
      break;
    case KeyUp:
      if (pager.historyAt + 1 < pager.historyCount) Recall(pager, pager.historyAt + 1);
      return PagerAnswer::Redraw;
    case KeyDown:
      if (pager.historyAt >= 0) Recall(pager, pager.historyAt - 1);
      return PagerAnswer::Redraw;
    case ControlKey('R'):
      pager.promptLiteral = !pager.promptLiteral;
      return PagerAnswer::Redraw;
    case KeyEnter: {
      pager.mode = PagerMode::Page;
      const Text126 typed = pager.editor.Line();
      if (pager.prompt == PromptKind::Examine) return ExamineFile(pager, typed);
      if (pager.prompt == PromptKind::Command) return PipeToCommand(pager, typed);
      if (pager.prompt == PromptKind::Save) return SaveText(pager, typed);
      if (pager.prompt == PromptKind::Day) {
        PagerGoToDay(pager, typed);
        return PagerAnswer::Redraw;
      }
      Remember(pager, typed);
      const Pattern pattern = MakePattern(typed, pager.caseRule, pager.promptLiteral);
      const Text80 error = typed.Empty() ? Text80{} : PatternError(pattern);
      if (!error.Empty()) {
        pager.message.Assign("Bad pattern: ");
        pager.message.Append(error);
        return PagerAnswer::Redraw;
      }
      if (pager.prompt == PromptKind::Filter) {
        // Nothing typed: every line again.
        if (typed.Empty()) {
          if (pager.filter.on) StopFilter(pager);
        } else {
          StartFilter(pager, pattern);
        }
        return PagerAnswer::Redraw;
      }
      // Nothing typed: the last text again, the way this prompt goes.
      if (!typed.Empty()) {
        pager.lastPattern = typed;
        pager.searched = pattern;
      }
      if (pager.lastPattern.Empty()) return PagerAnswer::Redraw;
      pager.lastForward = pager.prompt == PromptKind::Forward;
      StartTextSearch(pager, pager.lastForward);
      return PagerAnswer::Redraw;
    }
    default:
      break;
  }
  pager.editor.HandleKey(key);
  return PagerAnswer::Redraw;
}

void SayOnOff(Pager& pager, bool on, std::string_view what) {
  pager.message.Assign(what);
  pager.message.Append(on ? " on" : " off");
}

void SayUnknown(Pager& pager, int key) {
  pager.message.Clear();
  if (IsCharacterKey(key)) {
    pager.message.Append(static_cast<char>(key));
    pager.message.Append(": no such key (h: the keys)");
  } else {
    pager.message.Assign("No such key (h: the keys)");
  }
}

// Turns a "-" option: -N the numbers, -S chopped lines; a page at the end stays there.
PagerAnswer TurnOption(Pager& pager, ViewAction action, int key) {
  if (action == ViewAction::SmartCase) {
    // -i and -I each turn their own rule on, or back to searches that mind case.
    const CaseRule rule = key == 'i' ? CaseRule::Smart : CaseRule::Blind;
    pager.caseRule = pager.caseRule == rule ? CaseRule::Exact : rule;
    pager.message.Assign(pager.caseRule == CaseRule::Smart   ? "Searches mind case only with a capital"
                         : pager.caseRule == CaseRule::Blind ? "Searches take no notice of case"
                                                             : "Searches mind case");
    if (!pager.lastPattern.Empty()) pager.searched = MakePattern(pager.lastPattern, pager.caseRule, pager.searched.literalAsked);
    return PagerAnswer::Redraw;
  }
  const bool atEnd = AtLastPage(pager);
  if (action == ViewAction::Numbers) {
    pager.numbers = !pager.numbers;
    SayOnOff(pager, pager.numbers, "Line numbers");
  } else {
    pager.chop = !pager.chop;
    pager.shift = 0;
    pager.message.Assign(pager.chop ? "Long lines chopped: Left, Right move" : "Long lines wrap");
  }
  pager.topRow = 0;
  SetTop(pager, atEnd ? LastTop(pager) : Top(pager));
  return PagerAnswer::Redraw;
}

PagerAnswer PrefixKey(Pager& pager, int key) {
  const int prefix = pager.prefix;
  pager.mode = PagerMode::Page;
  pager.prefix = 0;
  if (key == KeyEndOfInput) return PagerAnswer::Leave;
  if (key == KeyEscape) return PagerAnswer::Redraw;
  const ViewCommandKeys* command = CommandOfKey(key, prefix, false, HostFace());
  if (command == nullptr) {
    if (prefix == '-') {
      pager.message.Assign("Options: -N numbers, -S chop, -i -I case");
    } else if (prefix == ':') {
      pager.message.Assign("Files: :n next, :p previous, :x first");
    } else {
      SayUnknown(pager, key);
    }
    return PagerAnswer::Redraw;
  }
  switch (command->action) {
    case ViewAction::Numbers:
    case ViewAction::Chop:
    case ViewAction::SmartCase:
      return TurnOption(pager, command->action, key);
    case ViewAction::SetMark:
      pager.marks[MarkIndex(key)] = pager.top;
      return PagerAnswer::Redraw;
    case ViewAction::GoToMark:
      return GoToMark(pager, key);
    case ViewAction::Day:
      OpenPrompt(pager, PromptKind::Day);
      return PagerAnswer::Redraw;
    case ViewAction::Examine:
      OpenPrompt(pager, PromptKind::Examine);
      return PagerAnswer::Redraw;
    case ViewAction::PipeToCommand:
      OpenPrompt(pager, PromptKind::Command);
      pager.pipeMark = key;
      return PagerAnswer::Redraw;
    case ViewAction::Unlight:
      pager.lit = false;
      return PagerAnswer::Redraw;
    case ViewAction::Leave:
      return PagerAnswer::Leave;
    default:
      break;
  }
  SwitchFile(pager, key == 'x' ? 0 : Files().current + (key == 'n' ? 1 : -1));
  return PagerAnswer::Redraw;
}

void SayWhere(Pager& pager) {
  const std::int64_t end = TextEnd();
  const PageLines page = LinesOnPage(pager);
  std::int64_t last = pager.top;
  if (page.count > 0) last = std::min(end, NextLineStart(page.rows[page.count - 1].line));
  pager.message.Assign("Bytes ");
  AppendNumber(pager.message, pager.top);
  pager.message.Append('-');
  AppendNumber(pager.message, last);
  pager.message.Append(" of ");
  AppendNumber(pager.message, end);
  if (end > 0) {
    pager.message.Append(" (");
    AppendNumber(pager.message, static_cast<long>(last * 100 / end));
    pager.message.Append("%)");
  }
  if (Files().count > 1) {
    pager.message.Append(", file ");
    AppendNumber(pager.message, Files().current + 1);
    pager.message.Append(" of ");
    AppendNumber(pager.message, Files().count);
  }
}


// PagerWork's chunk of work.
PagerAnswer WorkSome(Pager& pager) {
  if (pager.search.running) {
    std::int64_t found = 0;
    const SearchResult result = SearchSome(pager.search, found);
    if (result == SearchResult::Working) return PagerAnswer::Unchanged;
    Search& search = pager.search;
    if (result == SearchResult::Found && Filtering(pager) && !FilterHolds(LineStartAt(found))) {
      // A line the filter does not show: the search goes on past it.
      search.running = true;
      search.next = search.forward ? found + 1 : found;
      return PagerAnswer::Unchanged;
    }
    if (result == SearchResult::NotFound) {
      if (search.dayFrom != 0) {
        pager.message.Assign("No day from that date on");
        pager.dayWanted = 0;
      } else if (search.headers) {
        pager.message.Assign(search.forward ? "No date header after this" : "No date header before this");
      } else {
        pager.message.Assign("Not found: ");
        pager.message.Append(pager.lastPattern);
      }
      return PagerAnswer::Redraw;
    }
    pager.jumpedFrom = pager.top;
    if (search.headers) {
      pager.headerAt = found;
      SetTopLine(pager, found);
      pager.dayWanted = 0;
    } else {
      pager.matchAt = found;
      pager.matchLength = std::max<std::size_t>(1, search.foundLength);
      pager.lit = true;
      ShowLineAt(pager, found);
      ShiftToMatch(pager);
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
  if (FilterBusy(pager)) {
    FilterSome(pager);
    return PagerAnswer::Redraw;
  }
  if (!CountDone()) {
    CountSome();
    // Numbers shown come as the count reaches them.
    return pager.numbers ? PagerAnswer::Redraw : PagerAnswer::Unchanged;
  }
  const bool piped = PipedTextComing();
  if (piped) TakePipedText();
  if (pager.following && ViewedNameMoved()) {
    // Rotated: the new file under the name is followed, from its end.
    ReadAgainByName(pager);
    pager.following = true;
    SetTop(pager, LastTop(pager));
    pager.message.Assign("Replaced: following the new file");
    return PagerAnswer::Redraw;
  }
  if (pager.following || piped) {
    const bool atEnd = AtLastPage(pager);
    if (RefreshViewedFile() && (atEnd || pager.following)) {
      KeepWithinTheText(pager);
      SetTop(pager, LastTop(pager));
      return PagerAnswer::Redraw;
    }
  }
  return PagerAnswer::Unchanged;
}

// Ctrl-C: what is under way stops (a search, a line waited for, the filter's scan, following)
// and the view stays; a text being typed, a prefix, digits and keys typed ahead are dropped.
PagerAnswer Interrupt(Pager& pager) {
  pager.message.Clear();
  if (pager.search.running) {
    pager.search.running = false;
    pager.message.Assign("Search stopped");
  }
  pager.goalLine = 0;
  if (FilterScanBusy(pager.filter)) {
    pager.filter.stopped = true;
    pager.message.Assign("Filter stopped");
  }
  if (pager.following) {
    pager.following = false;
    pager.message.Assign("Following stopped");
  }
  pager.typedAheadCount = 0;
  pager.number = -1;
  pager.mode = PagerMode::Page;
  pager.prefix = 0;
  return PagerAnswer::Redraw;
}

// A fresh view of the file shown: its last page, its count started.
void StartFileView(Pager& pager) {
  static_cast<FileView&>(pager) = FileView{};
  StartCount();
  SetTop(pager, LastTop(pager));
  pager.textEnd = TextEnd();
}

}  // namespace

ViewFiles& Files() {
  static ViewFiles files;
  return files;
}

int TextColumns(const Pager& pager) {
  const int numbers = NumberColumnsOf(pager);
  return std::max(1, pager.columns - (pager.numbers && pager.columns > 2 * numbers ? numbers : 0));
}

int NumberColumnsOf(const Pager& pager) {
  (void)pager;
  // As many digits as the largest number counted so far needs, seven at least, and a blank.
  int digits = 1;
  for (std::int64_t lines = CountedLines(); lines >= 10; lines /= 10) ++digits;
  return std::max(NumberColumns - 1, digits) + 1;
}

void StartPager(Pager& pager, int rows, int columns) {
  pager = Pager{};
  pager.rows = std::clamp(rows, 1, MaxViewRows);
  pager.columns = std::clamp(columns, 1, MaxViewColumns);
  // Under the DOS name a search takes no notice of case, as DOS's own tools; under the host
  // name less's -i rule.
  pager.caseRule = HostFace() ? CaseRule::Smart : CaseRule::Blind;
  StartFileView(pager);
}

void SwitchFile(Pager& pager, int index) {
  ViewFiles& files = Files();
  if (index < 0 || index >= files.count) {
    pager.message.Assign(index < 0 ? "No file before this one" : "No file after this one");
    return;
  }
  const OpenResult probe = ProbeViewedFile(files.names[index]);
  if (probe.code != 0) {
    pager.message.Assign(files.names[index]);
    pager.message.Append(" (");
    pager.message.Append(OpenFailureReason(probe));
    pager.message.Append(')');
    return;
  }
  OpenViewedFile(files.names[index]);
  files.current = index;
  StartFileView(pager);
  pager.message.Assign("File ");
  AppendNumber(pager.message, index + 1);
  pager.message.Append(" of ");
  AppendNumber(pager.message, files.count);
}

void SetPagerSize(Pager& pager, int rows, int columns) {
  rows = std::clamp(rows, 1, MaxViewRows);
  columns = std::clamp(columns, 1, MaxViewColumns);
  if (rows == pager.rows && columns == pager.columns) return;
  const bool atEnd = AtLastPage(pager);
  pager.rows = rows;
  pager.columns = columns;
  pager.topRow = std::min(pager.topRow, RowsOf(pager, pager.top) - 1);
  SetTop(pager, atEnd ? LastTop(pager) : Top(pager));
}

void SetPagerOptions(Pager& pager, bool numbers, bool chop) {
  const bool atEnd = AtLastPage(pager);
  pager.numbers = numbers;
  pager.chop = chop;
  pager.topRow = 0;
  SetTop(pager, atEnd ? LastTop(pager) : Top(pager));
}

void PagerGoToLine(Pager& pager, std::int64_t line) {
  if (line <= 0) {
    SetTopLine(pager, FirstShown(pager));
  } else {
    GoToLine(pager, line);
  }
}

void PagerSearchFromTop(Pager& pager, std::string_view pattern) {
  if (pattern.empty()) return;
  pager.lastPattern.Assign(pattern);
  pager.searched = MakePattern(pattern, pager.caseRule);
  pager.lastForward = true;
  Remember(pager, pattern);
  SetTopLine(pager, FirstShown(pager));
  StartSearch(pager.search, pager.searched, true, false, 0);
}

void PagerGoToDay(Pager& pager, std::string_view date) {
  const std::int32_t day = ReadDay(date);
  if (day == 0) {
    pager.message.Assign("A date is 1/4/2027 or 2027-01-04");
  } else {
    StartDaySearch(pager, day);
  }
}

PagerAnswer PagerKey(Pager& pager, int key) {
  KeepWithinTheText(pager);
  if (key == KeyBreak) return Interrupt(pager);
  // While a search (or a line the count has not reached) is under way, keys wait for it; Esc
  // under the DOS name stops it, as any key did there.
  if (WaitsForWork(pager) && key != KeyEndOfInput && !(key == KeyEscape && !HostFace())) {
    if (pager.typedAheadCount < TypedAheadCapacity) pager.typedAhead[pager.typedAheadCount++] = key;
    return PagerAnswer::Unchanged;
  }
  if (pager.mode == PagerMode::Prompt) return PromptKey(pager, key);
  const bool hadMessage = !pager.message.Empty();
  pager.message.Clear();
  if (pager.mode == PagerMode::Help) {
    pager.mode = PagerMode::Page;
    return key == KeyEndOfInput ? PagerAnswer::Leave : PagerAnswer::Redraw;
  }
  if (pager.mode == PagerMode::Prefix) return PrefixKey(pager, key);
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
  if (pager.following) {
    pager.following = false;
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

  const long half = std::max(1, pager.rows / 2);
  const auto count = [number](long otherwise) { return number > 0 ? number : otherwise; };
  if (IsPrefixKey(key, HostFace())) {
    pager.mode = PagerMode::Prefix;
    pager.prefix = key;
    return PagerAnswer::Redraw;
  }
  const ViewCommandKeys* command = CommandOfKey(key, 0, number > 0, HostFace());
  if (command == nullptr) {
    SayUnknown(pager, key);
    return PagerAnswer::Redraw;
  }
  bool moved = false;
  const std::int64_t before = pager.top;
  switch (command->action) {
    case ViewAction::Leave:
      return PagerAnswer::Leave;
    case ViewAction::RowUp:
      moved = RowsUp(pager, count(1));
      break;
    case ViewAction::WheelUp:
      moved = RowsUp(pager, WheelRows);
      break;
    case ViewAction::WheelDown:
      moved = RowsDown(pager, WheelRows);
      break;
    case ViewAction::RowDown:
      moved = RowsDown(pager, count(1));
      break;
    case ViewAction::PageUp:
      moved = RowsUp(pager, count(pager.rows));
      break;
    case ViewAction::PageDown:
      moved = RowsDown(pager, count(pager.rows));
      break;
    case ViewAction::HalfDown:
      moved = RowsDown(pager, count(half));
      break;
    case ViewAction::HalfUp:
      moved = RowsUp(pager, count(half));
      break;
    case ViewAction::First:
      moved = SetTopLine(pager, FirstShown(pager));
      break;
    case ViewAction::Line:
      moved = GoToLine(pager, number);
      break;
    case ViewAction::Last:
      moved = ToEnd(pager);
      break;
    case ViewAction::Percent:
      moved = number >= 0 && GoToPercent(pager, number);
      break;
    case ViewAction::Sideways: {
      if (!pager.chop) {
        pager.message.Assign("Lines wrap: -S chops, then Left, Right");
        return PagerAnswer::Redraw;
      }
      const int step = static_cast<int>(count(std::max(1, TextColumns(pager) / 2)));
      const int shift = key == KeyLeft ? std::max(0, pager.shift - step) : std::min(pager.shift + step, static_cast<int>(MaxShownColumns));
      moved = shift != pager.shift;
      pager.shift = shift;
      break;
    }
    case ViewAction::SearchForward:
      OpenPrompt(pager, PromptKind::Forward);
      return PagerAnswer::Redraw;
    case ViewAction::SearchBackward:
      OpenPrompt(pager, PromptKind::Backward);
      return PagerAnswer::Redraw;
    case ViewAction::Filter:
      OpenPrompt(pager, PromptKind::Filter);
      return PagerAnswer::Redraw;
    case ViewAction::NextMatch:
      if (pager.lastPattern.Empty()) {
        pager.message.Assign("No text searched for yet: / or ?");
        return PagerAnswer::Redraw;
      }
      StartTextSearch(pager, key == 'n' ? pager.lastForward : !pager.lastForward);
      return PagerAnswer::Redraw;
    case ViewAction::HeaderBeforeOrAfter:
      StartHeaderSearch(pager, key == ']');
      return PagerAnswer::Redraw;
    case ViewAction::Follow:
      pager.following = true;
      ToEnd(pager);
      pager.filter.pinnedToEnd = true;
      return PagerAnswer::Redraw;
    case ViewAction::Where:
      SayWhere(pager);
      return PagerAnswer::Redraw;
    case ViewAction::Redraw:
      // Everything read again from the file (from its name, when another file stands there
      // now) and drawn afresh.
      pager.repaint = true;
      if (ViewedNameMoved()) {
        ReadAgainByName(pager);
        pager.message.Assign("Replaced: read again by name");
        return PagerAnswer::Redraw;
      }
      ForgetReadBytes();
      RefreshViewedFile();
      KeepWithinTheText(pager);
      SetTop(pager, Top(pager));
      return PagerAnswer::Redraw;
    case ViewAction::Help:
      pager.mode = PagerMode::Help;
      return PagerAnswer::Redraw;
    case ViewAction::Edit:
      return Edit(pager);
    case ViewAction::Save:
      if (Viewed().name.View() != PipedTextName) {
        pager.message.Assign("s saves piped text; this is a file");
        return PagerAnswer::Redraw;
      }
      OpenPrompt(pager, PromptKind::Save);
      return PagerAnswer::Redraw;
    case ViewAction::PipeToCommand:
    case ViewAction::EveryLine:
    case ViewAction::Numbers:
    case ViewAction::Chop:
    case ViewAction::SmartCase:
    case ViewAction::Unlight:
    case ViewAction::SetMark:
    case ViewAction::GoToMark:
    case ViewAction::Day:
    case ViewAction::Examine:
    case ViewAction::NextOrPreviousFile:
      // Typed at a prompt or after a prefix, never a key alone.
      SayUnknown(pager, key);
      return PagerAnswer::Redraw;
  }
  const bool jump = command->action == ViewAction::First || command->action == ViewAction::Last ||
                    command->action == ViewAction::Line || command->action == ViewAction::Percent;
  if (jump && moved) pager.jumpedFrom = before;
  // The filter's page: one moved away from where it began stays where it was put, one on the
  // last page stays there as more lines are found.
  if (moved && pager.filter.on) {
    pager.filter.anchor = -1;
    pager.filter.pinnedToEnd = AtLastPage(pager);
  }
  return moved || hadMessage || stopped || number >= 0 ? PagerAnswer::Redraw : PagerAnswer::Unchanged;
}

bool WaitsForWork(const Pager& pager) { return pager.search.running || pager.goalLine != 0; }

int TypedAheadKey(Pager& pager) {
  if (WaitsForWork(pager) || pager.typedAheadCount == 0) return KeyNone;
  const int key = pager.typedAhead[0];
  --pager.typedAheadCount;
  for (int i = 0; i < pager.typedAheadCount; ++i) pager.typedAhead[i] = pager.typedAhead[i + 1];
  return key;
}

bool PagerBusy(const Pager& pager) {
  return pager.search.running || pager.goalLine != 0 || FilterBusy(pager) || !CountDone();
}

int PagerWaitMs(const Pager& pager) {
  if (PagerBusy(pager)) return 0;
  return pager.following || PipedTextComing() ? FollowWaitMs : -1;
}

PagerAnswer PagerWork(Pager& pager) {
  const PagerAnswer answer = WorkSome(pager);
  return KeepWithinTheText(pager) ? PagerAnswer::Redraw : answer;
}

PageLines LinesOnPage(const Pager& pager) {
  PageLines page;
  const std::int64_t end = TextEnd();
  PageRow at = Top(pager);
  bool more = at.line < end;
  for (int row = 0; row < pager.rows; ++row) {
    page.rows[row] = more ? at : PageRow{end, 0};
    page.starts[row] = more ? at.line : end;
    if (more) {
      ++page.count;
      more = RowDown(pager, at);
    }
  }
  page.atEnd = !more;
  return page;
}


bool FilterBusy(const Pager& pager) { return FilterScanBusy(pager.filter); }
