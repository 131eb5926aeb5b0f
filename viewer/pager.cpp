// SPDX-License-Identifier: MIT
#include "viewer/pager.h"

#include <algorithm>

#include "host/dos/piped_text.h"
#include "host/dos/program_face.h"
#include "host/terminal/keys.h"
#include "viewer/line_count.h"
#include "viewer/view_file.h"
#include "viewer/view_keys.h"
#include "viewer/view_lines.h"
#include "viewer/view_prompt.h"

namespace {

// The most that typed digits can build up. PagerKey cuts the number back to this after each digit,
// so the value before the cut is at most ten times this plus 9, which a 64-bit long holds.
constexpr long MaxNumber = 999999999999L;

void SayOnOff(Pager& pager, bool on, std::string_view what) {
  pager.message.Assign(what);
  pager.message.Append(on ? " on" : " off");
}

// The message is cleared first because Append adds to what stands there; the narrowing to char is
// done only for a key that IsCharacterKey accepts.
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
    // The kept pattern was made under the old rule, so it is made again from its text for n to
    // follow the new one; literalAsked is carried over so that a search asked for literally stays
    // so.
    if (!pager.lastPattern.Empty()) pager.searched = MakePattern(pager.lastPattern, pager.caseRule, pager.searched.literalAsked);
    return PagerAnswer::Redraw;
  }
  // Asked before the setting changes, as both numbers and chopping alter how lines fall into rows;
  // afterwards the old top might no longer count as the last page.
  const bool atEnd = AtLastPage(pager);
  if (action == ViewAction::Numbers) {
    pager.numbers = !pager.numbers;
    SayOnOff(pager, pager.numbers, "Line numbers");
  } else {
    pager.chop = !pager.chop;
    pager.shift = 0;
    pager.message.Assign(pager.chop ? "Long lines chopped: Left, Right move" : "Long lines wrap");
  }
  // topRow counts rows inside the top line, and the new layout may break that line elsewhere, so
  // the page starts again at the line's first row. Only a page that was the last is put at the new
  // last page.
  pager.topRow = 0;
  SetTop(pager, atEnd ? LastTop(pager) : Top(pager));
  return PagerAnswer::Redraw;
}

// Takes the key after a prefix. The mode and the prefix are reset before the key is looked at, so
// Esc, an unknown key and end of input all leave the prefix behind too.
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
      // A mark holds only the byte offset of the top line, not topRow, so the row within a long
      // wrapped line is not remembered.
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
      // The key is kept here because the prompt just opened takes the command's text from later
      // keys.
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
  // Whatever action has no case above is taken as a change of file: x gives file 0, n the next,
  // any other key the one before. With current at 2, n asks for 3 and p for 1; at the first file p
  // asks for -1, so the range is left to SwitchFile. A new prefixed action needs its own case, or
  // it ends up here.
  SwitchFile(pager, key == 'x' ? 0 : Files().current + (key == 'n' ? 1 : -1));
  return PagerAnswer::Redraw;
}

// Tells the bytes from the top line's start to the end of the last line on the page, and the
// percentage reached by that end, not by the top. With top 4000, last 6000 and end 8000 it says
// "Bytes 4000-6000 of 8000 (75%)".
void SayWhere(Pager& pager) {
  const std::int64_t end = TextEnd();
  const PageLines page = LinesOnPage(pager);
  std::int64_t last = pager.top;
  // The page's last line is counted whole, even when only its first rows fit on the screen. A page
  // without rows leaves last at the top.
  if (page.count > 0) last = std::min(end, NextLineStart(page.rows[page.count - 1].line));
  pager.message.Assign("Bytes ");
  AppendNumber(pager.message, pager.top);
  pager.message.Append('-');
  AppendNumber(pager.message, last);
  pager.message.Append(" of ");
  AppendNumber(pager.message, end);
  // An empty text gets no percentage, since the division below would be by zero.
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


// Under the host name the status row names the day of the top line, looked for between keys.
bool SeeksTheDay(const Pager& pager) { return HostFace() && !TopDayKnown(pager.topDay, pager.top); }

// PagerWork's chunk of work.
PagerAnswer WorkSome(Pager& pager) {
  // The order of the tests is the order of priority: one call does a piece of the first kind of
  // work outstanding and returns. A search comes before a line waited for, then the day, the
  // filter and the count; new text is looked for only when none of these is left.
  if (pager.search.running) {
    std::int64_t found = 0;
    const SearchResult result = SearchSome(pager.search, found);
    if (result == SearchResult::Working) return PagerAnswer::Unchanged;
    Search& search = pager.search;
    if (result == SearchResult::Found && Filtering(pager) && !FilterHolds(pager.filter, LineStartAt(found))) {
      // A line the filter does not show: the search goes on past it.
      search.running = true;
      // Forward, the search resumes one byte past the hidden match (found at 500, next is 501),
      // since starting on the match would find it again; backward, next becomes the match's own
      // offset.
      search.next = search.forward ? found + 1 : found;
      return PagerAnswer::Unchanged;
    }
    if (result == SearchResult::NotFound) {
      // The day is tested ahead of headers, so a search with both set gets the message about the
      // day.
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
    // Noted before SetTopLine moves the top, and only on a find, so a search that fails leaves the
    // earlier place to go back to.
    pager.jumpedFrom = pager.top;
    if (search.headers) {
      pager.headerAt = found;
      SetTopLine(pager, found);
      pager.dayWanted = 0;
    } else {
      pager.matchAt = found;
      // A match of no bytes is still given a length of 1.
      pager.matchLength = std::max<std::size_t>(1, search.foundLength);
      pager.lit = true;
      // As less: the match's line comes to the top, so that each n shows where it went.
      SetTopLine(pager, ShownLineNear(pager, found));
      ShiftToMatch(pager);
      if (search.wrapped) pager.message.Assign(search.forward ? "Search wrapped to the top" : "Search wrapped to the end");
    }
    return PagerAnswer::Redraw;
  }
  if (pager.goalLine != 0) {
    // Counts one chunk a call until the line's start is known. StartOfLine also gives -1 for a
    // line just begun after a CR, so that one waits for the next byte. CountDone ends the wait for
    // a number beyond the last line.
    if (!CountDone() && StartOfLine(pager.goalLine) < 0) {
      CountSome();
      return PagerAnswer::Unchanged;
    }
    const std::int64_t goal = pager.goalLine;
    // The goal and the message are cleared ahead of GoToLine, so that whatever it sets of either
    // is not wiped out.
    pager.goalLine = 0;
    pager.message.Clear();
    GoToLine(pager, goal);
    return PagerAnswer::Redraw;
  }
  if (SeeksTheDay(pager)) return FindTopDaySome(pager.topDay, pager.top) ? PagerAnswer::Redraw : PagerAnswer::Unchanged;
  if (FilterBusy(pager)) {
    FilterSome(pager);
    return PagerAnswer::Redraw;
  }
  if (!CountDone()) {
    CountSome();
    // Numbers shown come as the count reaches them.
    return pager.numbers ? PagerAnswer::Redraw : PagerAnswer::Unchanged;
  }
  // Asked before the text is taken and kept: if this take brings the last of it, the refresh below
  // must still run for what arrived.
  const bool piped = PipedTextComing();
  if (piped) TakePipedText();
  if (pager.following && ViewedNameMoved()) {
    // Rotated: the new file under the name is followed, from its end.
    ReadAgainByName(pager);
    // Set again after the new file is read in, so that following goes on whatever ReadAgainByName
    // does to the pager.
    pager.following = true;
    SetTop(pager, LastTop(pager));
    pager.message.Assign("Replaced: following the new file");
    return PagerAnswer::Redraw;
  }
  if (pager.following || piped) {
    // Must be known before the refresh, because once the text has grown the old last page is no
    // longer the last. Someone who has paged back through piped text is not pulled to the end; a
    // follower is.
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
  // PagerKey calls this ahead of all its other handling of keys. Each thing stopped overwrites the
  // message, so when a search and following both end, "Following stopped" is what remains. A line
  // waited for is dropped without a word.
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
  // -1 means that no digits were typed; 0 is a number in its own right.
  pager.number = -1;
  pager.mode = PagerMode::Page;
  pager.prefix = 0;
  return PagerAnswer::Redraw;
}

}  // namespace

// Everything in the pager is replaced, marks and patterns included, so options, a starting line or
// a starting search must be set after this call. A size of 0 becomes 1, which keeps at least one
// row and one column.
void StartPager(Pager& pager, int rows, int columns) {
  pager = Pager{};
  pager.rows = std::clamp(rows, 1, MaxViewRows);
  pager.columns = std::clamp(columns, 1, MaxViewColumns);
  // Under the DOS name a search takes no notice of case, as DOS's own tools; under the host
  // name less's -i rule.
  pager.caseRule = HostFace() ? CaseRule::Smart : CaseRule::Blind;
  StartFileView(pager);
}

void SetPagerSize(Pager& pager, int rows, int columns) {
  rows = std::clamp(rows, 1, MaxViewRows);
  columns = std::clamp(columns, 1, MaxViewColumns);
  if (rows == pager.rows && columns == pager.columns) return;
  const bool atEnd = AtLastPage(pager);
  pager.rows = rows;
  pager.columns = columns;
  // A wider screen breaks the top line into fewer rows, so topRow may point past its last. A line
  // of 200 columns has 5 rows at 40 text columns and 3 at 80: topRow 4 becomes 2. RowsOf has to be
  // asked after the new columns are in place.
  pager.topRow = std::min(pager.topRow, RowsOf(pager, pager.top) - 1);
  SetTop(pager, atEnd ? LastTop(pager) : Top(pager));
}

// Sets both options outright, where TurnOption flips one; it gives no message and leaves the
// sideways shift alone.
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

// Only begins the search, with the top already at the first line shown; PagerWork carries it on,
// and keys typed meanwhile wait. The pattern and direction are kept as if typed, so n repeats
// them. An empty pattern changes nothing.
void PagerSearchFromTop(Pager& pager, std::string_view pattern) {
  if (pattern.empty()) return;
  pager.lastPattern.Assign(pattern);
  pager.searched = MakePattern(pattern, pager.caseRule);
  pager.lastForward = true;
  Remember(pager, pattern);
  SetTopLine(pager, FirstShown(pager));
  StartSearch(pager.search, pager.searched, true, false, 0);
}

PagerAnswer PagerKey(Pager& pager, int key) {
  KeepWithinTheText(pager);
  // Ahead of the test for waiting, so Ctrl-C acts at once and is not queued behind the work it
  // should stop.
  if (key == KeyBreak) return Interrupt(pager);
  // While a search (or a line the count has not reached) is under way, keys wait for it; Esc
  // under the DOS name stops it, as any key did there.
  if (WaitsForWork(pager) && key != KeyEndOfInput && !(key == KeyEscape && !HostFace())) {
    // TypedAheadKey gives these back in the order typed. Once the queue is full, further keys are
    // dropped.
    if (pager.typedAheadCount < TypedAheadCapacity) pager.typedAhead[pager.typedAheadCount++] = key;
    return PagerAnswer::Unchanged;
  }
  if (pager.mode == PagerMode::Prompt) return PromptKey(pager, key);
  // Remembered because the message is cleared right away: a key that moves nothing must still have
  // the screen redrawn to take the old message off.
  const bool hadMessage = !pager.message.Empty();
  pager.message.Clear();
  if (pager.mode == PagerMode::Help) {
    // Taller than the screen: Space and the keys forward show more of it, while more is
    // below, and the keys back go back up; any other key (and a key forward at its end)
    // goes back to the file.
    const int below = HelpScreenRowCount(HostFace()) - pager.helpTop - pager.rows;
    const bool forward = key == ' ' || key == 'f' || key == 'j' || key == KeyDown || key == KeyPageDown || key == KeyEnter;
    const bool back = key == 'b' || key == 'k' || key == KeyUp || key == KeyPageUp;
    if (forward && below > 0) {
      // A full screen forward is cut to what is left below. With 60 rows of help on a 24-row
      // screen and helpTop at 24, 12 are left, so Space moves to 36 and the last screen is full;
      // the next Space closes the help.
      pager.helpTop += key == ' ' || key == 'f' || key == KeyPageDown ? std::min(below, pager.rows) : 1;
      return PagerAnswer::Redraw;
    }
    // With helpTop already at 0 a key back falls through and closes the help as well.
    if (back && pager.helpTop > 0) {
      pager.helpTop -= key == 'b' || key == KeyPageUp ? std::min(pager.helpTop, pager.rows) : 1;
      return PagerAnswer::Redraw;
    }
    pager.mode = PagerMode::Page;
    return key == KeyEndOfInput ? PagerAnswer::Leave : PagerAnswer::Redraw;
  }
  if (pager.mode == PagerMode::Prefix) return PrefixKey(pager, key);
  // A key stops what was under way; Esc does only that.
  bool stopped = false;
  // While a search runs or a line is waited for, only end of input and, under the DOS name, Esc
  // get past the queue above to this point. Following holds no keys back, so any key that comes
  // this far ends it.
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
  // Taken out at once, so a number serves only the very next key; a digit puts it back, grown. A
  // number typed before a prefix is lost, as PrefixKey has no sight of it.
  pager.number = -1;
  if (key == KeyEscape && (stopped || number >= 0)) return PagerAnswer::Redraw;

  if (key >= '0' && key <= '9') {
    const long digit = key - '0';
    // -1 counts as 0 for the first digit: 4 and then 2 give 4, then 42.
    pager.number = std::min(MaxNumber, (number < 0 ? 0 : number) * 10 + digit);
    pager.message.Clear();
    AppendNumber(pager.message, pager.number);
    pager.message.Append(" (g: that line, %: that far)");
    return PagerAnswer::Redraw;
  }

  const long half = std::max(1, pager.rows / 2);
  // Only a number above 0 replaces the usual amount. On 24 rows half is 12, so a half page moves
  // 12 rows, after 5 it moves 5, and after 0 it moves 12 again.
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
      // Unlike count, this lets 0 through, as 0% is a place in the text; with no number typed
      // nothing moves.
      moved = number >= 0 && GoToPercent(pager, number);
      break;
    case ViewAction::Sideways: {
      if (!pager.chop) {
        pager.message.Assign("Lines wrap: -S chops, then Left, Right");
        return PagerAnswer::Redraw;
      }
      // Half the text's width unless a number was typed: 40 for 80 text columns, and at least 1 on
      // a very narrow screen. Left from a shift of 20 then stops at 0, not -20.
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
      // n goes the way of the last search and the action's other key the opposite way: after a
      // backward search, n goes backward.
      StartTextSearch(pager, key == 'n' ? pager.lastForward : !pager.lastForward);
      return PagerAnswer::Redraw;
    case ViewAction::HeaderBeforeOrAfter:
      StartHeaderSearch(pager, key == ']');
      return PagerAnswer::Redraw;
    case ViewAction::Follow:
      // The stop further up has already cleared following for this key, so it is set anew here.
      // The case returns without reaching the filter's step after the switch, hence pinnedToEnd is
      // set by hand.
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
      // The bytes held must be forgotten before the refresh, or the page could be drawn from what
      // was read earlier.
      ForgetReadBytes();
      RefreshViewedFile();
      KeepWithinTheText(pager);
      SetTop(pager, Top(pager));
      return PagerAnswer::Redraw;
    case ViewAction::Help:
      pager.mode = PagerMode::Help;
      pager.helpTop = 0;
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
  // Only these four actions note the place left, not scrolling, and only if the top really moved,
  // so going to the end while already there keeps the older place.
  if (jump && moved) pager.jumpedFrom = before;
  // The filter's page: one moved away from where it began stays where it was put, one on the
  // last page stays there as more lines are found.
  if (moved && pager.filter.on) {
    pager.filter.anchor = -1;
    pager.filter.pinnedToEnd = AtLastPage(pager);
  }
  return moved || hadMessage || stopped || number >= 0 ? PagerAnswer::Redraw : PagerAnswer::Unchanged;
}

// Narrower than PagerBusy: looking for the day, filtering and counting go on between keys without
// holding them back.
bool WaitsForWork(const Pager& pager) { return pager.search.running || pager.goalLine != 0; }

// Hands out the oldest waiting key and moves the rest down one place. It gives KeyNone while work
// is awaited, so when one of these keys starts a new search, those after it wait for that search
// too.
int TypedAheadKey(Pager& pager) {
  if (WaitsForWork(pager) || pager.typedAheadCount == 0) return KeyNone;
  const int key = pager.typedAhead[0];
  --pager.typedAheadCount;
  for (int i = 0; i < pager.typedAheadCount; ++i) pager.typedAhead[i] = pager.typedAhead[i + 1];
  return key;
}

bool PagerBusy(const Pager& pager) {
  // These are the kinds of work WorkSome does before it looks for new text. A kind added there
  // must be added here too, or PagerWaitMs would not give 0 for it.
  return pager.search.running || pager.goalLine != 0 || SeeksTheDay(pager) || FilterBusy(pager) || !CountDone();
}

int PagerWaitMs(const Pager& pager) {
  if (PagerBusy(pager)) return 0;
  // Text that may still grow is looked at again every FollowWaitMs; -1 stands for nothing left to
  // do until a key comes.
  return pager.following || PipedTextComing() ? FollowWaitMs : -1;
}

PagerAnswer PagerWork(Pager& pager) {
  const PagerAnswer answer = WorkSome(pager);
  // The check comes after the work, since reading may show that the file has shrunk and left the
  // top beyond its end. A top put back needs a redraw even if the work itself changed nothing on
  // the screen.
  return KeepWithinTheText(pager) ? PagerAnswer::Redraw : answer;
}



bool FilterBusy(const Pager& pager) { return FilterScanBusy(pager.filter); }
