// SPDX-License-Identifier: MIT
#include "viewer/view_status.h"

#include <algorithm>

#include "host/dos/piped_text.h"
#include "host/dos/program_face.h"
#include "viewer/line_count.h"
#include "viewer/view_file.h"
#include "viewer/view_keys.h"

namespace {

constexpr std::string_view KeysHint = "h help  q quit";
constexpr std::size_t NameAtLeast = 16;

// Where the page stands, for the status row; `compact` where the row is too narrow for the
// words, every figure kept: "97-120/120 end", "97-120 45%", "45%".
StatusText WhereText(const Pager& pager, bool compact = false) {
  StatusText where;
  if (TextEnd() == 0) {
    where.Assign(PipedTextComing() ? "Waiting for text" : "Empty file");
    return where;
  }
  const PageLines page = LinesOnPage(pager);
  if (page.count == 0) {
    where.Assign(FilterBusy(pager) ? "No matching line yet" : "No matching line");
  } else {
    const std::int64_t first = LineNumberOf(page.rows[0].line);
    if (first > 0) {
      // Every line follows the one before, unless the filter leaves some out.
      int lines = 0;
      for (int row = 0; row < page.count; ++row) lines += row == 0 || page.rows[row].line != page.rows[row - 1].line ? 1 : 0;
      const std::int64_t last = pager.filter.on ? LineNumberOf(page.rows[page.count - 1].line) : first + lines - 1;
      if (compact) {
        AppendNumber(where, first);
        where.Append('-');
        AppendNumber(where, std::max(last, first));
        where.Append(CountDone() ? "/" : " ");
        AppendNumber(where, CountDone() ? static_cast<long>(CountedLines()) : static_cast<long>(CountPercent()));
        if (!CountDone()) where.Append('%');
        if (page.atEnd) where.Append(" end");
        return where;
      }
      where.Assign("Lines ");
      AppendNumber(where, first);
      where.Append('-');
      AppendNumber(where, std::max(last, first));
      if (CountDone()) {
        where.Append(" of ");
        AppendNumber(where, CountedLines());
      } else {
        where.Append(", counting ");
        AppendNumber(where, CountPercent());
        where.Append('%');
      }
    } else {
      where.Assign(compact ? "" : "Counting lines ");
      AppendNumber(where, CountPercent());
      where.Append('%');
    }
  }
  if (page.atEnd) where.Append(compact ? " end" : " (end)");
  return where;
}

// Under the host name, the day of the top line as its header writes it ("1/4/2027"); empty
// while it is not known, where no header stands at or above the top, and under the DOS name.
StatusText DayText(const Pager& pager) {
  StatusText text;
  const TopDay& day = pager.topDay;
  if (!HostFace() || day.day == 0 || !TopDayKnown(day, pager.top)) return text;
  AppendNumber(text, day.day / 100 % 100);
  text.Append('/');
  AppendNumber(text, day.day % 100);
  text.Append('/');
  AppendNumber(text, day.day / 10000);
  return text;
}

StatusText RightText(const Pager& pager) {
  StatusText right;
  if (pager.mode == PagerMode::Help) {
    right.Assign(HelpScreenRowCount(HostFace()) - pager.helpTop > pager.rows ? "Space more, any other key back"
                                                                             : "any key goes back");
  } else if (pager.search.running) {
    right.Assign("Searching ");
    AppendNumber(right, SearchPercent(pager.search));
    right.Append("%, Ctrl-C stops");
  } else if (!pager.message.Empty()) {
    right = pager.message;
  } else if (pager.following) {
    right.Assign("Following the file, any key stops");
  } else if (pager.filter.on) {
    right.Assign("&");
    right.Append(pager.filter.pattern.text);
    if (FilterBusy(pager)) {
      right.Append(" (");
      const std::int64_t end = TextEnd();
      AppendNumber(right, end > 0 ? static_cast<long>(pager.filter.scanned * 100 / end) : 100);
      right.Append("%)");
    }
    right.Append("  ");
    right.Append(KeysHint);
  } else {
    right.Assign(KeysHint);
  }
  return right;
}

}  // namespace

namespace {

// The room the status row has at its right for a message, the name left out.
std::size_t RightRoom(const Pager& pager) {
  const auto width = static_cast<std::size_t>(pager.columns);
  const std::size_t inner = width > 2 ? width - 2 : 0;
  StatusText where = WhereText(pager);
  if (where.Length() > inner) where = WhereText(pager, true);
  const std::size_t room = inner - std::min(where.Length(), inner);
  return room > 2 ? room - 2 : 0;
}

}  // namespace

bool ShowsMessage(const Pager& pager) {
  return pager.mode == PagerMode::Page && !pager.message.Empty() && !pager.search.running;
}

int MessageRows(const Pager& pager) {
  if (!ShowsMessage(pager) || pager.message.Length() <= RightRoom(pager)) return 0;
  const auto width = static_cast<std::size_t>(std::max(1, pager.columns - 2));
  return pager.message.Length() <= width ? 1 : 2;
}

StatusText MessageRow(const Pager& pager, int index) {
  const auto width = static_cast<std::size_t>(std::max(1, pager.columns - 2));
  const std::string_view message = pager.message.View();
  StatusText row(" ");
  const std::size_t from = static_cast<std::size_t>(index) * width;
  if (from < message.size()) row.Append(message.substr(from, width));
  return row;
}

StatusText PromptLead(const Pager& pager) {
  StatusText lead(pager.promptLiteral ? "Literal " : "");
  switch (pager.prompt) {
    case PromptKind::Forward: lead.Append('/'); break;
    case PromptKind::Backward: lead.Append('?'); break;
    case PromptKind::Filter: lead.Append('&'); break;
    case PromptKind::Examine: lead.Append("Examine: "); break;
    case PromptKind::Day: lead.Append("Day: "); break;
    case PromptKind::Command: lead.Append('!'); break;
    case PromptKind::Save: lead.Append("Save to: "); break;
  }
  return lead;
}

StatusText StatusLine(const Pager& pager) {
  const auto width = static_cast<std::size_t>(pager.columns);
  StatusText status;
  if (pager.mode == PagerMode::Prompt || pager.mode == PagerMode::Prefix) {
    if (pager.mode == PagerMode::Prefix) {
      status.Append(PrefixName(pager.prefix));
    } else {
      status.Append(PromptLead(pager));
      // The end of a long text stays in sight.
      const std::string_view typed = pager.editor.Line();
      const std::size_t lead = status.Length();
      const std::size_t room = width > lead + 1 ? width - lead - 1 : 0;
      status.Append(typed.substr(typed.size() > room ? typed.size() - room : 0));
    }
    status.Truncate(width);
    while (status.Length() < width) status.Append(' ');
    return status;
  }

  // One blank at each edge and two between the parts. Where the page stands is kept whole
  // as far as the width allows; then the name, at least its last NameAtLeast characters
  // (cut from the left, where a path says least); then what stands at the right; and what
  // room is left goes to the rest of the name.
  const std::string_view name = Viewed().name.View();
  const std::size_t inner = width > 2 ? width - 2 : 0;
  StatusText where = WhereText(pager);
  if (where.Length() > inner) where = WhereText(pager, true);
  // A message too long for the row stands on rows of its own above it (MessageRows).
  const StatusText right = MessageRows(pager) > 0 ? StatusText{} : RightText(pager);
  const std::size_t whereShown = std::min(where.Length(), inner);
  std::size_t room = inner - whereShown;
  std::size_t nameShown = std::min(name.size(), room > 2 ? std::min(room - 2, NameAtLeast) : 0);
  // A message comes before the name: the name yields to it, down to nothing.
  const bool message = ShowsMessage(pager);
  if (message && right.Length() + 2 + (nameShown > 0 ? nameShown + 2 : 0) > room) {
    nameShown = room >= right.Length() + 2 + 2 + 4 ? std::min(name.size(), room - right.Length() - 4) : 0;
  }
  if (nameShown < std::min<std::size_t>(name.size(), 4)) nameShown = 0;  // a "<" and a letter or two say nothing
  room -= nameShown > 0 ? nameShown + 2 : 0;
  std::size_t rightShown = std::min(right.Length(), room > 2 ? room - 2 : 0);
  if (!message && rightShown < right.Length()) rightShown = 0;  // the keys' hint whole, or not at all
  room -= rightShown > 0 ? rightShown + 2 : 0;
  // The day, after where the page stands, only in the room the rest leaves.
  const StatusText day = DayText(pager);
  const std::size_t dayShown = !day.Empty() && whereShown == where.Length() && room >= day.Length() + 2 ? day.Length() : 0;
  room -= dayShown > 0 ? dayShown + 2 : 0;
  if (nameShown > 0) nameShown = std::min(name.size(), nameShown + room);

  status.Append(' ');
  if (nameShown > 0) {
    if (nameShown < name.size()) {
      status.Append('<');
      status.Append(name.substr(name.size() - nameShown + 1));
    } else {
      status.Append(name);
    }
    status.Append("  ");
  }
  status.Append(where.View().substr(0, whereShown));
  if (dayShown > 0) {
    status.Append("  ");
    status.Append(day);
  }
  const std::size_t rightFrom = width - 1 - rightShown;
  while (status.Length() < rightFrom) status.Append(' ');
  status.Append(right.View().substr(0, rightShown));
  while (status.Length() < width) status.Append(' ');
  status.Truncate(width);
  return status;
}
