// SPDX-License-Identifier: MIT
#include "viewer/view_actions.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos/decimal.h"
#include "host/dos/dos_codes.h"
#include "host/dos/files.h"
#include "host/dos/io_result.h"
#include "host/dos/piped_text.h"
#include "host/dos/run_program.h"
#include "host/terminal/console.h"
#include "viewer/line_count.h"
#include "viewer/view_file.h"
#include "viewer/view_motion.h"

int MarkIndex(int letter) { return letter >= 'a' && letter <= 'z' ? letter - 'a' : letter - 'A' + 26; }

namespace {

// A jump to the line at `line`; '' comes back to where it was.
bool JumpTo(Pager& pager, std::int64_t line) {
  const std::int64_t from = pager.top;
  const bool moved = SetTopLine(pager, ShownLineNear(pager, line));
  if (moved) pager.jumpedFrom = from;
  return moved;
}

}  // namespace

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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
  // What the command writes stays in view until a key is typed, as less keeps it.
  ShowNextChildsOutput("!done  (press RETURN)");
  const int code = RunHostWords({"/bin/sh", "-c", std::string(command)}, FeedText, &feed);
  ShowNextChildsOutput({});
  pager.repaint = true;
  pager.message.Assign(code == 0 ? "!done" : "The command could not be started");
  return PagerAnswer::Redraw;
}

// s FILE: the piped text, as far as it has come, into a new file (an existing one is never
// emptied). FILE is named as on the command line (ViewedNameOf).
PagerAnswer SaveText(Pager& pager, std::string_view name) {
  if (name.empty()) return PagerAnswer::Redraw;
  Text255 path;
  if (!ViewedNameOf(name, path)) {
    pager.message.Assign("File name too long");
    return PagerAnswer::Redraw;
  }
  TextFile out;
  AssignFile(out, path.View());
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
// opened). FILE is named as on the command line (ViewedNameOf), the blanks before it left
// out.
PagerAnswer ExamineFile(Pager& pager, std::string_view name) {
  ViewFiles& files = Files();
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (name.empty()) return PagerAnswer::Redraw;
  if (files.count >= MaxViewFiles) {
    pager.message.Assign("No room for more files");
    return PagerAnswer::Redraw;
  }
  Text255 path;
  if (!ViewedNameOf(name, path)) {
    pager.message.Assign("File name too long");
    return PagerAnswer::Redraw;
  }
  files.names[files.count++] = path;
  const int current = files.current;
  SwitchFile(pager, files.count - 1);
  if (files.current == current) --files.count;  // not opened: not kept
  return PagerAnswer::Redraw;
}

// A fresh view of the file shown: its last page, its count started.
void StartFileView(Pager& pager) {
  static_cast<FileView&>(pager) = FileView{};
  StartCount();
  SetTop(pager, LastTop(pager));
  pager.textEnd = TextEnd();
}

ViewFiles& Files() {
  static ViewFiles files;
  return files;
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

void PagerGoToDay(Pager& pager, std::string_view date) {
  const std::int32_t day = ReadDay(date);
  if (day == 0) {
    pager.message.Assign("A date is 1/4/2027 or 2027-01-04");
  } else {
    StartDaySearch(pager, day);
  }
}
