// SPDX-License-Identifier: MIT
// The viewer's parts on real files of a scratch drive: the lines found from anywhere held
// against the plain split of the whole text, the line count and its checkpoints, the end
// mark found as the file is read, a file that grows or shrinks, the search, the keys, the
// status row and the page drawn into the screen model.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "host/dos/environment.h"
#include "host/dos/program_face.h"
#include "host/terminal/keys.h"
#include "host/terminal/screen_model.h"
#include "logbook/log_format.h"
#include "tests/support/line_split.h"
#include "tests/support/scratch.h"
#include "viewer/line_count.h"
#include "viewer/pager.h"
#include "viewer/view_command.h"
#include "viewer/view_file.h"
#include "viewer/view_lines.h"
#include "viewer/view_screen.h"
#include "viewer/view_search.h"

namespace {

// ---------------------------------------------------------------------------------------
// Lines as the screen shows them, and date headers

struct ScreenLineCase {
  std::string raw;
  std::string expected;
};

void PrintTo(const ScreenLineCase& c, std::ostream* out) { *out << c.raw.size() << " bytes"; }

class ScreenLines : public testing::TestWithParam<ScreenLineCase> {};

TEST_P(ScreenLines, TabsAndTheEightiethColumn) {
  EXPECT_EQ(std::string(ScreenLine(GetParam().raw).View()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ScreenLines, testing::Values(
    ScreenLineCase{"", ""},
    ScreenLineCase{" 9:05 called the bank", " 9:05 called the bank"},
    ScreenLineCase{"\tx", "        x"},
    ScreenLineCase{"ab\tc", "ab      c"},
    ScreenLineCase{"1234567\tx", "1234567 x"},
    ScreenLineCase{"12345678\tx", "12345678        x"},
    ScreenLineCase{std::string(80, 'a'), std::string(80, 'a')},
    ScreenLineCase{std::string(78, 'a') + "\tzz", std::string(80, 'a').replace(78, 2, "  ")},
    ScreenLineCase{std::string(10, '\t') + "x", std::string(80, ' ')},
    ScreenLineCase{"\x01\x0c\xdb", "\x01\x0c\xdb"}));  // other bytes show as their glyphs

TEST(ScreenLines, EachColumnKnowsItsByte) {
  static ShownLine shown;
  ShowLine("ab\tc", shown);
  const std::uint16_t expected[] = {0, 1, 2, 2, 2, 2, 2, 2, 3};
  ASSERT_EQ(shown.text.Length(), 9u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(shown.from[i], expected[i]) << i;
}

TEST(DateHeaders, TheLogbooksFormOnly) {
  const struct {
    std::string line;
    bool header;
  } cases[] = {
      {"=====  7/30/1990 09:05 AM=====", true},
      {"===== 12/22/2026 11:59 PM=====", true},
      {"===== 12/ 5/1990 00:07 AM=====  ", true},  // blanks behind it are no matter
      {"===== 7/30/1990 09:05 AM=====", false},
      {"=====  7/30/1990 09:05 XM=====", false},
      {"=====  7/30/1990 09:05 AM====", false},
      {"=====  7/30/1990 09:05 AM===== and more", false},
      {"=====  7/3O/1990 09:05 AM=====", false},
      {"==============================", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDateHeader(c.line), c.header) << c.line;
}

// ---------------------------------------------------------------------------------------
// Files on a scratch drive C

class ViewerFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(drive_.Path().empty());
    setenv("JOTTA_DRIVE_C", drive_.Path().c_str(), 1);
  }
  void TearDown() override {
    ClosePositioned(Viewed().file);
    unsetenv("JOTTA_DRIVE_C");
  }
  // Writes C:\VIEW.LOG and opens it for viewing.
  void Open(const std::string& bytes) {
    WriteBytes(drive_ / "VIEW.LOG", bytes);
    ASSERT_EQ(OpenViewedFile("C:\\VIEW.LOG").code, 0);
  }
  void Append(const std::string& bytes) {
    std::ofstream out(drive_ / "VIEW.LOG", std::ios::binary | std::ios::app);
    out << bytes;
  }
  static void CountAll() {
    while (!CountDone()) CountSome();
  }

  ScratchFolder drive_;
};

std::string Entry(int number) {
  char line[48];
  std::snprintf(line, sizeof line, "%2d:%02d entry number %d", number % 24, number % 60, number);
  return line;
}

// `count` entries, each ended by CR LF.
std::string Entries(int count, int first = 1) {
  std::string text;
  for (int number = first; number < first + count; ++number) text += Entry(number) + "\r\n";
  return text;
}

struct TextCase {
  std::string label;
  std::string bytes;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.label; }

std::vector<TextCase> TextCases() {
  std::vector<TextCase> cases = {
      {"empty", ""},
      {"one line, no end", "one line without an end"},
      {"CR LF lines", "a\r\nb\r\n"},
      {"every kind of end", "a\nb\rc\r\n\r\n\n\rlast"},
      {"ends only", "\r\r\r\n\n"},
      {"mark", "before\r\nthe mark\x1a after the mark\r\n"},
      {"mark first", "\x1a" "after"},
      {"a long line", std::string(5000, 'x')},
      {"a long line after a short one", "ab\r\n" + std::string(3000, 'x') + "\r\nend\r\n"},
      {"lines of 1 KiB and around it", std::string(1023, 'a') + "\n" + std::string(1024, 'b') + "\r\n" + std::string(1025, 'c') +
                                           "\r" + std::string(2048, 'd') + "\n" + std::string(4096, 'e')},
      // Longer than a step reads at a time, with the CR LF that ends it across two reads.
      {"a line of 200 KiB between short ones", Entries(50) + std::string(200 * 1024 - 1, 'l') + "\r\n" + Entries(50)},
      {"a CR LF across a cache block", std::string(CacheBlockBytes - 1, 'm') + "\r\n" + std::string(CacheBlockBytes, 'm') + "\r"},
      {"two long lines, one after the other", std::string(90 * 1024, 'p') + "\n" + std::string(70 * 1024, 'q') + "\n\n"},
  };
  std::mt19937 random(7);
  {
    // CR-only lines across the cache's blocks.
    std::string text;
    while (text.size() < 200 * 1024) text += std::string(random() % 90, 'c') + "\r";
    cases.push_back({"CR only, 200 KiB", text});
  }
  {
    // A CR LF split between two cache blocks.
    std::string text = Entries(4000);
    text.resize(CacheBlockBytes - 1, 'z');
    text += "\r\n" + Entries(3000);
    cases.push_back({"CR LF across a block", text});
  }
  {
    // Ends of every kind at random places, CR LF pairs across the count's 64-byte blocks
    // among them, and now and then a line of more than 1 KiB.
    std::string text;
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
    while (text.size() < 200 * 1024) {
      const std::size_t length = random() % 50 == 0 ? 1000 + random() % 3000 : random() % 70;
      text += std::string(length, 'w') + ends[random() % 5];
    }
    cases.push_back({"ends of every kind at random, 200 KiB", text});
  }
  cases.push_back({"no line end in 300 KiB", std::string(300 * 1024, 'n')});
  cases.push_back({"one line of 3 MiB", std::string(3 * 1024 * 1024, 'h') + "\r\n"});
  {
    // Lines of every length up to 300 KiB, short ones between them.
    std::string text;
    while (text.size() < 2 * 1024 * 1024) {
      const std::size_t length = random() % 8 == 0 ? random() % (300 * 1024) : random() % 200;
      text += std::string(length, static_cast<char>('A' + random() % 26)) + (random() % 3 == 0 ? "\n" : "\r\n");
    }
    cases.push_back({"long and short lines mixed, 2 MiB", text});
  }
  {
    std::string text;
    while (text.size() < 150 * 1024) {
      const char c = static_cast<char>(random() % 256);
      if (c != '\x1a') text += c;
    }
    cases.push_back({"binary", text});
  }
  {
    std::string text = Entries(9000);
    text.insert(150 * 1024, "\x1a");
    cases.push_back({"a mark in the middle of 200 KiB", text});
  }
  return cases;
}

class LinesFromAnywhere : public ViewerFiles, public testing::WithParamInterface<TextCase> {};

TEST_P(LinesFromAnywhere, AreTheLinesOfThePlainSplit) {
  const std::string& bytes = GetParam().bytes;
  Open(bytes);
  const std::string_view text = TextBeforeMark(bytes);
  const std::vector<SplitLine> lines = SplitLines(text);
  const auto end = static_cast<std::int64_t>(text.size());

  // Forward from the start (which also meets any end mark before passing it).
  std::int64_t start = 0;
  std::size_t index = 0;
  while (start < TextEnd()) {
    ASSERT_LT(index, lines.size());
    ASSERT_EQ(start, lines[index].start) << index;
    ASSERT_EQ(LineBytes(start).View(), lines[index].bytes.substr(0, 80)) << index;
    start = NextLineStart(start);
    ++index;
  }
  EXPECT_EQ(TextEnd(), end);
  EXPECT_EQ(index, lines.size());
  EXPECT_EQ(start, end);

  // Back from the end.
  if (!lines.empty()) {
    std::int64_t back = LastPageTop(1);
    for (std::size_t i = lines.size(); i-- > 0;) {
      ASSERT_EQ(back, lines[i].start) << i;
      back = PreviousLineStart(back);
    }
    EXPECT_EQ(back, 0);
  }
  const std::size_t pageTop = lines.size() > 24 ? lines.size() - 24 : 0;
  EXPECT_EQ(LastPageTop(24), lines.empty() ? 0 : lines[pageTop].start);

  // Any byte belongs to its line: every byte of a small text, and those around each line
  // start and some others of a large one.
  std::vector<std::int64_t> offsets;
  if (end <= 6000) {
    for (std::int64_t q = 0; q < end; ++q) offsets.push_back(q);
  } else {
    for (const SplitLine& line : lines) {
      for (std::int64_t q = line.start - 2; q <= line.start + 2; ++q) {
        if (q >= 0 && q < end) offsets.push_back(q);
      }
    }
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i) offsets.push_back(static_cast<std::int64_t>(random() % static_cast<unsigned>(end)));
  }
  for (std::int64_t q : offsets) {
    auto after = std::upper_bound(lines.begin(), lines.end(), q, [](std::int64_t v, const SplitLine& l) { return v < l.start; });
    ASSERT_EQ(LineStartAt(q), std::prev(after)->start) << "byte " << q;
  }

  // The count, and the numbers its checkpoints give.
  StartCount();
  CountAll();
  EXPECT_EQ(CountedLines(), static_cast<std::int64_t>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); i += 1 + lines.size() / 300) {
    ASSERT_EQ(LineNumberOf(lines[i].start), static_cast<std::int64_t>(i + 1)) << i;
    ASSERT_EQ(StartOfLine(static_cast<std::int64_t>(i + 1)), lines[i].start) << i;
  }
  EXPECT_EQ(StartOfLine(static_cast<std::int64_t>(lines.size() + 1)), -1);
}

INSTANTIATE_TEST_SUITE_P(Texts, LinesFromAnywhere, testing::ValuesIn(TextCases()));

// The scan that counts gives the same lines however its bytes are cut into pieces.
TEST(LineScans, TheSameLinesWhateverTheFeeding) {
  for (const TextCase& c : TextCases()) {
    const std::string_view text = TextBeforeMark(c.bytes);
    const auto expected = static_cast<std::int64_t>(SplitLines(text).size());
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size() + 1}) {
      if (piece == 1 && text.size() > 20000) continue;
      LineScan scan;
      for (std::size_t at = 0; at < text.size(); at += piece) scan.Feed(text.substr(at, piece));
      EXPECT_EQ(scan.Lines(static_cast<std::int64_t>(text.size())), expected) << c.label << ", pieces of " << piece;
    }
  }
}

// Each line start the scan tells of (as the count keeps its checkpoints) is a true one with
// its true number, however the bytes are cut: a CR that ends one piece and the LF that
// begins the next are one line end.
std::vector<std::pair<std::int64_t, std::int64_t>> toldStarts;

TEST(LineScans, TheStartsToldOfAreTrueWhateverTheFeeding) {
  for (const TextCase& c : TextCases()) {
    const std::string_view text = TextBeforeMark(c.bytes);
    if (text.size() > 300 * 1024) continue;
    const std::vector<SplitLine> lines = SplitLines(text);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      if (piece == 1 && text.size() > 20000) continue;
      toldStarts.clear();
      LineScan scan;
      scan.onStart = [](std::int64_t start, std::int64_t number) {
        toldStarts.emplace_back(start, number);
        return start + 1;
      };
      for (std::size_t at = 0; at < text.size(); at += piece) scan.Feed(text.substr(at, piece));
      for (const auto& [start, number] : toldStarts) {
        if (start >= static_cast<std::int64_t>(text.size())) continue;  // the end: no line
        ASSERT_LE(number, static_cast<std::int64_t>(lines.size())) << c.label << ", pieces of " << piece;
        ASSERT_EQ(start, lines[static_cast<std::size_t>(number - 1)].start) << c.label << ", pieces of " << piece << ", line " << number;
      }
    }
  }
}

TEST_F(ViewerFiles, AMarkFarInsideIsFoundAsTheFileIsRead) {
  std::string bytes = Entries(20000);
  const std::size_t mark = bytes.size() / 2;
  bytes.insert(mark, "\x1a");
  Open(bytes);
  // Neither the first nor the last block holds it: the text seems to run to the file's end.
  EXPECT_EQ(TextEnd(), static_cast<std::int64_t>(bytes.size()));
  Pager pager;
  StartPager(pager, 24);
  while (PagerBusy(pager)) PagerWork(pager);
  EXPECT_EQ(TextEnd(), static_cast<std::int64_t>(mark));
  EXPECT_EQ(CountedLines(), static_cast<std::int64_t>(SplitLines(std::string_view(bytes).substr(0, mark)).size()));
  // The page stands on the new end.
  EXPECT_EQ(pager.top, LastPageTop(24));
  EXPECT_TRUE(LinesOnPage(pager).atEnd);
  EXPECT_EQ(LinesOnPage(pager).count, 24);
}

TEST_F(ViewerFiles, AGrowingFileShowsItsNewLinesAtEnd) {
  Open(Entries(30));
  Pager pager;
  StartPager(pager, 24);
  while (PagerBusy(pager)) PagerWork(pager);
  EXPECT_EQ(LineNumberOf(pager.top), 7);

  Append(Entries(10, 31) + "half a line");
  EXPECT_EQ(PagerKey(pager, KeyEnd), PagerAnswer::Redraw);
  EXPECT_TRUE(PagerBusy(pager));  // the new lines are counted on
  while (PagerBusy(pager)) PagerWork(pager);
  EXPECT_EQ(CountedLines(), 41);
  EXPECT_EQ(LineNumberOf(pager.top), 18);
  EXPECT_EQ(LineBytes(LinesOnPage(pager).starts[23]), std::string_view("half a line"));

  // The rest of the half line, and its CR LF split over two writes.
  Append(" and the rest\r");
  PagerKey(pager, KeyDown);
  Append("\n" + Entries(1, 42));
  PagerKey(pager, 'G');
  while (PagerBusy(pager)) PagerWork(pager);
  EXPECT_EQ(CountedLines(), 42);
  EXPECT_EQ(LineBytes(LinesOnPage(pager).starts[22]), std::string_view("half a line and the rest"));

  // Cut short (a log begun again): counted again, the page on the new end.
  WriteBytes(drive_ / "VIEW.LOG", Entries(5));
  PagerKey(pager, KeyEnd);
  while (PagerBusy(pager)) PagerWork(pager);
  EXPECT_EQ(CountedLines(), 5);
  EXPECT_EQ(pager.top, 0);
  EXPECT_EQ(LinesOnPage(pager).count, 5);
}

// ---------------------------------------------------------------------------------------
// Searching

struct SearchCase {
  std::string pattern;
  bool forward;
  std::int64_t origin;
  std::int64_t found;  // -1: not found
  bool wrapped;
};

void PrintTo(const SearchCase& c, std::ostream* out) {
  *out << (c.forward ? "/" : "?") << c.pattern << " from " << c.origin;
}

SearchResult SearchToTheEnd(Search& search, std::int64_t& found) {
  for (;;) {
    const SearchResult result = SearchSome(search, found);
    if (result != SearchResult::Working) return result;
  }
}

TEST(FoldCase, CapitalsOfCodePage437) {
  EXPECT_EQ(FoldCase('a'), 'A');
  EXPECT_EQ(FoldCase('Z'), 'Z');
  EXPECT_EQ(FoldCase(0x82), 0x90);  // é É
  EXPECT_EQ(FoldCase(0x87), 0x80);  // ç Ç
  EXPECT_EQ(FoldCase(0xA4), 0xA5);  // ñ Ñ
  EXPECT_EQ(FoldCase(0x85), 0x85);  // à has no capital in the code page
  EXPECT_EQ(FoldCase('['), '[');
}

TEST_F(ViewerFiles, SearchesFindTextWithoutRegardToCase) {
  // Offsets:            0     6     12    18    24     31   35
  Open(std::string("Alpha beta\r\nGAMMA alpha delta\r\n\x90t\x82 ALPHA\r\n"));
  const SearchCase cases[] = {
      {"alpha", true, 0, 0, false},
      {"alpha", true, 1, 18, false},
      {"ALPHA", true, 19, 35, false},
      {"alpha", true, 36, 0, true},  // round the end to the top
      {"alpha", false, 35, 18, false},
      {"alpha", false, 0, 35, true},  // round the start to the end
      {"\x82T\x90", true, 0, 31, false},  // été finds Été
      {"a d", true, 0, 22, false},
      {"zeta", true, 5, -1, false},
      {"zeta", false, 5, -1, false},
  };
  for (const SearchCase& c : cases) {
    Search search;
    StartSearch(search, MakePattern(c.pattern, CaseRule::Blind, true), c.forward, false, c.origin);
    std::int64_t found = -1;
    const SearchResult result = SearchToTheEnd(search, found);
    EXPECT_EQ(result, c.found < 0 ? SearchResult::NotFound : SearchResult::Found) << testing::PrintToString(c);
    if (c.found >= 0) {
      EXPECT_EQ(found, c.found) << testing::PrintToString(c);
      EXPECT_EQ(search.wrapped, c.wrapped) << testing::PrintToString(c);
    }
    EXPECT_FALSE(search.running);
  }
}

// Only letters fold: not the bytes next to them, nor a byte of 128 or more whose low seven
// bits are a letter's.
TEST_F(ViewerFiles, OnlyLettersFold) {
  const std::string text = "`{@[\xE1\xFA\xC1`{@[\xE1\xFA\xC1zA\x82\x90";
  Open(text);
  const struct {
    std::string pattern;
    std::int64_t found;
  } cases[] = {{"Z", 14}, {"a", 15}, {"`", 0}, {"@", 2}, {"\xE1", 4}, {"\x90", 16} /* é finds É */, {"@[\xE1", 2}};
  for (const auto& c : cases) {
    Search search;
    StartSearch(search, MakePattern(c.pattern, CaseRule::Blind, true), true, false, 0);
    std::int64_t found = -1;
    ASSERT_EQ(SearchToTheEnd(search, found), SearchResult::Found) << c.pattern;
    EXPECT_EQ(found, c.found) << c.pattern;
  }
}

// A regular expression looks at whole lines, and a line may be longer than a chunk: the
// search and the filter's scan still go through it, a chunk at a time, and ^ stays a line's
// start.
TEST_F(ViewerFiles, ARegularExpressionGoesThroughLinesLongerThanAChunk) {
  const std::string huge(3 * ScanChunkBytes + 100, 'h');
  const std::string bytes = "a\r\n" + huge + "\r\nthe needle\r\n" + huge + "needle within\r\nneedle first\r\n";
  Open(bytes);
  const std::int64_t second = static_cast<std::int64_t>(bytes.find("needle within"));
  const std::int64_t third = static_cast<std::int64_t>(bytes.find("needle first"));
  const struct {
    std::string pattern;
    std::vector<std::int64_t> found;
  } cases[] = {
      {"nee.le", {static_cast<std::int64_t>(bytes.find("needle")), second, third}},
      {"^nee.le", {third}},
      {"hh$", {static_cast<std::int64_t>(3 + huge.size() - 2)}},  // $ only where the line ends
  };
  for (const auto& c : cases) {
    const Pattern pattern = MakePattern(c.pattern, CaseRule::Smart);
    std::vector<std::int64_t> found;
    std::int64_t origin = 0;
    for (int round = 0; round < 10; ++round) {
      Search search;
      StartSearch(search, pattern, true, false, origin);
      std::int64_t at = -1;
      SearchResult result = SearchResult::Working;
      for (int chunk = 0; chunk < 100 && result == SearchResult::Working; ++chunk) result = SearchSome(search, at);
      ASSERT_NE(result, SearchResult::Working) << c.pattern << ": the search does not get on";
      if (result == SearchResult::NotFound || (!found.empty() && at <= found.back())) break;
      found.push_back(at);
      origin = at + 1;
    }
    EXPECT_EQ(found, c.found) << c.pattern;
    // The filter's scan: each line that holds a match, once.
    static std::vector<std::int64_t> held;
    held.clear();
    std::int64_t from = 0;
    for (int chunk = 0; chunk < 100 && from < TextEnd(); ++chunk) {
      from = ScanLinesHolding(pattern, from, [](std::int64_t start) { held.push_back(start); });
    }
    ASSERT_EQ(from, TextEnd()) << c.pattern << ": the scan does not get on";
    std::vector<std::int64_t> lines;
    for (std::int64_t q : c.found) lines.push_back(LineStartAt(q));
    EXPECT_EQ(held, lines) << c.pattern;
  }
}

// Every match of a text of few letters, where the bytes a search looks for first stand
// everywhere, in both cases and next to the chunks' ends: the same places as a plain
// comparison of each place finds, going forward and going back.
TEST_F(ViewerFiles, ASearchFindsEveryMatchAPlainComparisonFinds) {
  std::mt19937 random(11);
  const char letters[] = {'a', 'A', 'b', 'B', ' ', '\r', '\n', '\x87', '\x80'};
  std::string text;
  while (text.size() < 2 * ScanChunkBytes + 5000) text += letters[random() % sizeof letters];
  Open(text);
  for (const std::string pattern : {"ab", "BaB", "a", "b a", "\x87" "a", "abba ab"}) {
    std::vector<std::int64_t> expected;
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
      bool same = true;
      for (std::size_t i = 0; i < pattern.size() && same; ++i) {
        same = FoldCase(static_cast<std::uint8_t>(text[at + i])) == FoldCase(static_cast<std::uint8_t>(pattern[i]));
      }
      if (same) expected.push_back(static_cast<std::int64_t>(at));
    }
    ASSERT_FALSE(expected.empty()) << pattern;
    // From a few places: each search finds the next (or the one before) of the plain list.
    for (std::int64_t origin : {std::int64_t{0}, static_cast<std::int64_t>(ScanChunkBytes) - 2,
                                static_cast<std::int64_t>(text.size() / 2), static_cast<std::int64_t>(text.size()) - 3}) {
      for (const bool forward : {true, false}) {
        Search search;
        StartSearch(search, MakePattern(pattern, CaseRule::Blind, true), forward, false, origin);
        std::int64_t found = -1;
        ASSERT_EQ(SearchToTheEnd(search, found), SearchResult::Found) << pattern;
        std::int64_t want = -1;
        if (forward) {
          const auto next = std::lower_bound(expected.begin(), expected.end(), origin);
          want = next == expected.end() ? expected.front() : *next;
        } else {
          const auto next = std::lower_bound(expected.begin(), expected.end(), origin);
          want = next == expected.begin() ? expected.back() : *std::prev(next);
        }
        EXPECT_EQ(found, want) << pattern << (forward ? " forward from " : " back from ") << origin;
      }
    }
  }
}

TEST_F(ViewerFiles, ASearchGoesOnAcrossChunks) {
  // The match stands across the first chunk's end; another one lies in the third chunk.
  std::string text(ScanChunkBytes - 3, 'x');
  text += "Needle";
  text.resize(2 * ScanChunkBytes + 100, 'y');
  text += "needle";
  text.resize(3 * ScanChunkBytes, 'z');
  Open(text);
  const auto first = static_cast<std::int64_t>(ScanChunkBytes - 3);
  const auto second = static_cast<std::int64_t>(2 * ScanChunkBytes + 100);
  const SearchCase cases[] = {
      {"NEEDLE", true, 0, first, false},
      {"NEEDLE", true, first + 1, second, false},
      {"NEEDLE", false, static_cast<std::int64_t>(text.size()), second, false},
      {"NEEDLE", false, second, first, false},
  };
  for (const SearchCase& c : cases) {
    Search search;
    StartSearch(search, MakePattern(c.pattern, CaseRule::Blind, true), c.forward, false, c.origin);
    std::int64_t found = -1;
    ASSERT_EQ(SearchToTheEnd(search, found), SearchResult::Found) << testing::PrintToString(c);
    EXPECT_EQ(found, c.found) << testing::PrintToString(c);
  }
  Search search;
  StartSearch(search, MakePattern("needle", CaseRule::Blind, true), true, false, first + 1);
  std::int64_t found = -1;
  EXPECT_EQ(SearchSome(search, found), SearchResult::Working);  // a chunk at a time
  EXPECT_GT(SearchPercent(search), 0);
  EXPECT_LT(SearchPercent(search), 100);
}

TEST_F(ViewerFiles, DateHeaderSearchesTakeOnlyHeadersAtALineStart) {
  const std::string lines[] = {
      "Opening the new file MAIN.LOG . ",   // 0
      "=====  7/30/1990 09:05 AM=====",     // 34
      " 9:05 x===== 12/22/2026 09:05 AM=====",
      "===== not a date =====",
      "",
      "=====  7/31/1990 08:15 AM=====",
      " 8:15 sent the contract",
  };
  std::string text;
  std::vector<std::int64_t> starts;
  for (const std::string& line : lines) {
    starts.push_back(static_cast<std::int64_t>(text.size()));
    text += line + "\r\n";
  }
  Open(text);
  const struct {
    bool forward;
    std::int64_t origin;
    std::int64_t found;
  } cases[] = {
      {true, 0, starts[1]},           {true, starts[1] + 1, starts[5]}, {true, starts[5] + 1, -1},
      {false, starts[6], starts[5]},  {false, starts[5], starts[1]},    {false, starts[1], -1},
  };
  for (const auto& c : cases) {
    Search search;
    StartSearch(search, {}, c.forward, true, c.origin);
    std::int64_t found = -1;
    const SearchResult result = SearchToTheEnd(search, found);
    EXPECT_EQ(result, c.found < 0 ? SearchResult::NotFound : SearchResult::Found) << c.origin;
    if (c.found >= 0) {
      EXPECT_EQ(found, c.found) << c.origin;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The keys

std::vector<int> Typed(std::string_view text) { return {text.begin(), text.end()}; }

// The status row's parts: where the page stands (after the file's name), and what stands at
// the right.
std::string StatusWhere(const Pager& pager) {
  const std::string status(StatusLine(pager).View());
  const std::string rest = status.substr(1 + Viewed().name.Length() + 2);
  return rest.substr(0, rest.find("  "));
}

std::string StatusRight(const Pager& pager) {
  std::string status(StatusLine(pager).View());
  status.erase(status.find_last_not_of(' ') + 1);
  const std::size_t from = 1 + Viewed().name.Length() + 2 + StatusWhere(pager).size();
  return status.substr(status.find_first_not_of(' ', from));
}

class PagerKeys : public ViewerFiles {
 protected:
  void SetUp() override {
    ViewerFiles::SetUp();
    Open(Entries(60));
    StartPager(pager_, 24);
    Settle();
  }
  void Settle() {
    while (PagerBusy(pager_)) PagerWork(pager_);
  }
  // Types the keys, lets the work between them finish, and gives the first line's number.
  std::int64_t Keys(const std::vector<int>& keys) {
    for (int key : keys) {
      last_ = PagerKey(pager_, key);
      Settle();
    }
    return LineNumberOf(pager_.top);
  }
  std::string Where() const { return StatusWhere(pager_); }
  std::string Right() const { return StatusRight(pager_); }

  Pager pager_;
  PagerAnswer last_ = PagerAnswer::Unchanged;
};

TEST_F(PagerKeys, OpensOnTheLastPage) {
  EXPECT_EQ(LineNumberOf(pager_.top), 37);
  EXPECT_EQ(Where(), "Lines 37-60 of 60 (end)");
  EXPECT_EQ(Right(), "h help  q quit");
}

struct MoveCase {
  std::vector<int> keys;
  std::int64_t firstLine;
};

TEST_F(PagerKeys, MovesWithinTheText) {
  const MoveCase cases[] = {
      {{KeyHome}, 1},        {{KeyDown}, 2},          {{'j', KeyEnter}, 4},   {{KeyUp, 'k'}, 2},
      {{KeyPageDown}, 26},   {{' '}, 37},             {{' '}, 37},            {{KeyDown}, 37},
      {{'b'}, 13},           {{KeyPageUp}, 1},        {{KeyPageUp}, 1},       {{KeyUp}, 1},
      {{KeyEnd}, 37},        {{'g'}, 1},              {{'G'}, 37},            {{'3', '0', 'g'}, 30},
      {{'5', 'G'}, 5},       {{'9', '9', 'g'}, 37},   {{'0', '%'}, 1},        {{'5', '0', '%'}, 31},
      {{'1', '0', '0', '%'}, 37}, {{'2', '5', '0', '%'}, 37}, {{'x', KeyIgnored, KeyBackspace}, 37},
  };
  for (const MoveCase& c : cases) {
    EXPECT_EQ(Keys(c.keys), c.firstLine) << testing::PrintToString(c.keys);
    EXPECT_NE(last_, PagerAnswer::Leave);
  }
}

TEST_F(PagerKeys, LeavingAndWhatEscOnlyStops) {
  for (int key : {int{'q'}, int{'Q'}, int{KeyEscape}, int{KeyEndOfInput}}) {
    Pager pager = pager_;
    EXPECT_EQ(PagerKey(pager, key), PagerAnswer::Leave) << key;
  }
  // Esc after digits drops them; in a search's text it drops the search.
  EXPECT_EQ(PagerKey(pager_, '4'), PagerAnswer::Redraw);
  EXPECT_EQ(Right(), "4 (g: that line, %: that far)");
  EXPECT_EQ(PagerKey(pager_, KeyEscape), PagerAnswer::Redraw);
  EXPECT_EQ(Keys({'g'}), 1);
  EXPECT_EQ(Keys({'/', 'x', KeyEscape}), 1);
  EXPECT_EQ(pager_.mode, PagerMode::Page);
  EXPECT_TRUE(pager_.lastPattern.Empty());
  EXPECT_EQ(Keys({'?', KeyBackspace}), 1);  // Backspace with nothing typed drops it too
  EXPECT_EQ(pager_.mode, PagerMode::Page);
  EXPECT_EQ(PagerKey(pager_, '/'), PagerAnswer::Redraw);
  EXPECT_EQ(PagerKey(pager_, KeyEndOfInput), PagerAnswer::Leave);
}

TEST_F(PagerKeys, SearchesAndTheirMatches) {
  Keys({KeyHome});
  // On the page already: the page stays, the match is marked.
  Keys(Typed("/NUMBER 2"));
  EXPECT_EQ(StatusLine(pager_).View().substr(0, 10), "/NUMBER 2 ");
  EXPECT_EQ(Keys({KeyEnter}), 1);
  EXPECT_EQ(pager_.matchAt, StartOfLine(2) + 12);  // " 2:02 entry number 2"
  EXPECT_EQ(pager_.matchLength, 8u);
  const auto matchLine = [this] { return LineNumberOf(LineStartAt(pager_.matchAt)); };
  // The next ones, in lines 20 to 24, are on the page too; 25 is not: its line comes to the top.
  EXPECT_EQ(Keys({'n', 'n', 'n', 'n', 'n'}), 1);
  EXPECT_EQ(matchLine(), 24);
  EXPECT_EQ(Keys({'n'}), 25);
  EXPECT_EQ(Keys({'n'}), 25);
  EXPECT_EQ(matchLine(), 26);
  EXPECT_EQ(Keys({'N'}), 25);
  EXPECT_EQ(matchLine(), 25);
  // Round the end: after 29 comes 2 again.
  EXPECT_EQ(Keys({'n', 'n', 'n', 'n'}), 25);
  EXPECT_EQ(matchLine(), 29);
  EXPECT_EQ(Right(), "h help  q quit");
  EXPECT_EQ(Keys({'n'}), 2);
  EXPECT_EQ(matchLine(), 2);
  EXPECT_EQ(Right(), "Search wrapped to the top");
  // Backward from the match shown, and round the start.
  EXPECT_EQ(Keys(Typed("?entry number 1")), 2);
  EXPECT_EQ(Keys({KeyEnter}), 1);
  EXPECT_EQ(matchLine(), 1);
  EXPECT_EQ(Keys({'n'}), 1);  // n keeps to the way of the search: backward
  EXPECT_EQ(matchLine(), 19);
  EXPECT_EQ(Right(), "Search wrapped to the end");
  EXPECT_EQ(Keys({'N'}), 1);  // N goes the other way: forward, round the end
  EXPECT_EQ(matchLine(), 1);
  // An empty text searches for the last one again, the way the new prompt says.
  Keys({'?', KeyEnter});
  EXPECT_EQ(matchLine(), 19);
  // Nothing found: the page stays where it is.
  const std::int64_t top = pager_.top;
  Keys(Typed("/no such entry"));
  Keys({KeyEnter});
  EXPECT_EQ(pager_.top, top);
  EXPECT_EQ(Right(), "Not found: no such entry");
  Keys({KeyDown});
  EXPECT_EQ(Right(), "h help  q quit");  // a message lasts until the next key
}

TEST_F(PagerKeys, NAndNBeforeAnySearch) {
  EXPECT_EQ(PagerKey(pager_, 'n'), PagerAnswer::Redraw);
  EXPECT_EQ(Right(), "No text searched for yet: / or ?");
  EXPECT_FALSE(pager_.search.running);
}

TEST_F(ViewerFiles, DateHeaderKeys) {
  std::string log = "Opening the new file MAIN.LOG . \r\n";
  std::vector<int> headerLines;
  int line = 1;
  for (int day = 1; day <= 5; ++day) {
    if (day > 1) {
      log += "\r\n";
      ++line;
    }
    char header[40];
    std::snprintf(header, sizeof header, "===== 12/%2d/2026 09:05 AM=====", day);
    log += std::string(header) + "\r\n";
    headerLines.push_back(++line);
    const int entries = day < 5 ? 30 : 10;  // the last header stands on the last page
    log += Entries(entries, day * 100);
    line += entries;
  }
  Open(log);
  Pager pager;
  StartPager(pager, 24);
  const auto keys = [&pager](int key) {
    PagerKey(pager, key);
    while (PagerBusy(pager)) PagerWork(pager);
    return LineNumberOf(pager.top);
  };
  // From the end: the last header is on the page, below the first row; [ goes to the one
  // before the first row.
  EXPECT_EQ(keys('['), headerLines[3]);
  EXPECT_EQ(keys('['), headerLines[2]);
  EXPECT_EQ(keys('['), headerLines[1]);
  EXPECT_EQ(keys('['), headerLines[0]);
  EXPECT_EQ(keys('['), headerLines[0]);
  EXPECT_EQ(StatusRight(pager), "No date header before this");
  EXPECT_EQ(keys(']'), headerLines[1]);
  EXPECT_EQ(keys(']'), headerLines[2]);
  EXPECT_EQ(keys(']'), headerLines[3]);
  // The last header cannot come to the top (the last page is full), but it is reached, and
  // nothing comes after it.
  const std::int64_t lastTop = LineNumberOf(LastPageTop(24));
  EXPECT_EQ(keys(']'), lastTop);
  EXPECT_EQ(pager.headerAt, StartOfLine(headerLines[4]));
  EXPECT_EQ(keys(']'), lastTop);
  EXPECT_EQ(StatusRight(pager), "No date header after this");
  EXPECT_EQ(keys('['), headerLines[3]);
}

TEST_F(PagerKeys, AKeyStopsASearchUnderWay) {
  // A search in a text of several chunks, stopped before it is done.
  Open(std::string(3 * ScanChunkBytes, 'x') + "\r\nthe end\r\n");
  StartPager(pager_, 24);
  PagerKey(pager_, '/');
  PagerKey(pager_, 'q');
  PagerKey(pager_, KeyEnter);
  EXPECT_TRUE(pager_.search.running);
  PagerWork(pager_);
  EXPECT_TRUE(pager_.search.running);
  EXPECT_NE(Right().find("Searching"), std::string::npos);
  EXPECT_EQ(PagerKey(pager_, KeyEscape), PagerAnswer::Redraw);  // Esc stops it and no more
  EXPECT_FALSE(pager_.search.running);
  EXPECT_EQ(Right(), "Search stopped");
}

TEST_F(PagerKeys, ALineTheCountHasNotReachedIsWaitedFor) {
  // Three chunks of lines: line 90000 lies in the last one.
  std::string text;
  for (int number = 1; text.size() < 3 * ScanChunkBytes; ++number) text += Entry(number) + "\r\n";
  Open(text);
  StartPager(pager_, 24);
  for (int key : {'9', '0', '0', '0', '0', 'g'}) PagerKey(pager_, key);
  EXPECT_EQ(pager_.goalLine, 90000);
  EXPECT_EQ(Right(), "Going to line 90000");
  Settle();
  EXPECT_EQ(LineNumberOf(pager_.top), 90000);
  EXPECT_EQ(LineBytes(pager_.top), std::string_view(Entry(90000)));
}

// ---------------------------------------------------------------------------------------
// The status row and the page

TEST_F(ViewerFiles, StatusRowsWhileCountingAndAfter) {
  std::string text;
  for (int number = 1; text.size() < 3 * ScanChunkBytes; ++number) text += Entry(number) + "\r\n";
  Open(text);
  Pager pager;
  StartPager(pager, 24);
  const auto where = [&pager] {
    EXPECT_EQ(StatusLine(pager).Length(), 80u);
    return StatusWhere(pager);
  };
  EXPECT_EQ(where(), "Counting lines 0% (end)");
  PagerKey(pager, KeyHome);
  EXPECT_EQ(where(), "Lines 1-24, counting 0%");  // the first line's number is known at once
  PagerWork(pager);
  EXPECT_EQ(where(), "Lines 1-24, counting 33%");
  while (PagerBusy(pager)) PagerWork(pager);
  const std::int64_t lines = CountedLines();
  EXPECT_EQ(where(), "Lines 1-24 of " + std::to_string(lines));
  PagerKey(pager, KeyEnd);
  EXPECT_EQ(where(), "Lines " + std::to_string(lines - 23) + "-" + std::to_string(lines) + " of " +
                         std::to_string(lines) + " (end)");

  Open("");
  StartPager(pager, 24);
  EXPECT_EQ(where(), "Empty file");
  Open("one\r\ntwo\r\n");
  StartPager(pager, 24);
  while (PagerBusy(pager)) PagerWork(pager);
  EXPECT_EQ(where(), "Lines 1-2 of 2 (end)");
}

TEST_F(ViewerFiles, ALongNameGivesWay) {
  const std::string name = "C:\\" + std::string(60, 'N');
  WriteBytes(drive_ / std::string(8, 'N'), Entries(120));
  ASSERT_EQ(OpenViewedFile(name).code, 0);
  Pager pager;
  StartPager(pager, 24);
  while (PagerBusy(pager)) PagerWork(pager);
  const std::string status(StatusLine(pager).View());
  // Cut from the left, where a path says least.
  EXPECT_EQ(status, " <" + name.substr(name.size() - 34) + "  Lines 97-120 of 120 (end)  h help  q quit ");
}

std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= ScreenColumns; ++column) {
    text += static_cast<char>(Screen().cells[CellIndex(column, row)].character);
  }
  return text.erase(text.find_last_not_of(' ') + 1);
}

std::uint8_t AttributeAt(int column, int row) { return Screen().cells[CellIndex(column, row)].attribute; }

TEST_F(ViewerFiles, ThePageHeadersTheMatchAndTheStatusRow) {
  Open("===== 12/22/2026 09:05 AM=====\r\n" + Entries(30));
  for (Cell& cell : Screen().cells) cell = Cell{'#', 0x1F};
  Pager pager;
  StartPager(pager, 24);
  while (PagerBusy(pager)) PagerWork(pager);
  PagerKey(pager, KeyHome);
  for (int key : Typed("/ENTRY NUMBER 3")) PagerKey(pager, key);
  PagerKey(pager, KeyEnter);
  while (PagerBusy(pager)) PagerWork(pager);
  DrawView(pager);

  EXPECT_EQ(RowText(1), "===== 12/22/2026 09:05 AM=====");
  EXPECT_EQ(RowText(2), Entry(1));
  EXPECT_EQ(RowText(24), Entry(23));
  EXPECT_EQ(RowText(25), std::string(StatusLine(pager).View()).erase(79));
  for (int column = 1; column <= ScreenColumns; ++column) {
    EXPECT_EQ(AttributeAt(column, 1), HeaderAttribute) << column;
    EXPECT_EQ(AttributeAt(column, 25), ReverseAttribute) << column;
    // " 3:03 entry number 3": the match is in columns 7 to 20 of row 4.
    EXPECT_EQ(AttributeAt(column, 4), column >= 7 && column <= 20 ? ReverseAttribute : TextAttribute) << column;
  }
  EXPECT_FALSE(Screen().cursorVisible);

  // On 80x24: one text row fewer, the status row on row 24, row 25 blank.
  SetPagerSize(pager, 23, 80);
  DrawView(pager);
  EXPECT_EQ(RowText(23), Entry(22));
  EXPECT_EQ(RowText(24), std::string(StatusLine(pager).View()).erase(79));
  EXPECT_EQ(RowText(25), "");
  EXPECT_EQ(AttributeAt(1, 25), TextAttribute);

  // A search being typed shows on the status row with the cursor behind it.
  PagerKey(pager, '?');
  PagerKey(pager, 'a');
  DrawView(pager);
  EXPECT_EQ(RowText(24), "?a");
  EXPECT_TRUE(Screen().cursorVisible);
  EXPECT_EQ(Screen().cursorColumn, 3);
  EXPECT_EQ(Screen().cursorRow, 24);

  // The keys, and back.
  PagerKey(pager, KeyEscape);
  PagerKey(pager, 'h');
  DrawView(pager);
  EXPECT_EQ(RowText(1), "  Keys of VIEW.EXE");
  EXPECT_NE(RowText(24).find("any key goes back"), std::string::npos);
  EXPECT_EQ(PagerKey(pager, 'q'), PagerAnswer::Redraw);
  DrawView(pager);
  EXPECT_EQ(RowText(1), "===== 12/22/2026 09:05 AM=====");
}

TEST_F(ViewerFiles, AResizeKeepsAViewAtTheEndThere) {
  Open(Entries(60));
  Pager pager;
  StartPager(pager, 24);
  SetPagerSize(pager, 23, 80);
  while (PagerBusy(pager)) PagerWork(pager);
  EXPECT_EQ(LineNumberOf(pager.top), 38);
  PagerKey(pager, KeyHome);
  SetPagerSize(pager, 24, 80);
  EXPECT_EQ(pager.top, 0);
}

// ---------------------------------------------------------------------------------------
// Opening

TEST_F(ViewerFiles, FilesThatCannotBeOpened) {
  std::filesystem::create_directory(drive_ / "LOG");
  ASSERT_EQ(mkfifo((drive_ / "FIFO").c_str(), 0600), 0);
  const struct {
    std::string name;
    int code;
    std::string message;
  } cases[] = {
      {"C:\\MISSING.LOG", 2, "ERROR Not able to open C:\\MISSING.LOG (file not found)"},
      {"C:\\NODIR\\MAIN.LOG", 3, "ERROR Not able to open C:\\NODIR\\MAIN.LOG (path not found)"},
      {"Q:\\MAIN.LOG", 3, "ERROR Not able to open Q:\\MAIN.LOG (path not found)"},
      {"C:\\LOG", 5, "ERROR Not able to open C:\\LOG (not a regular file)"},
      {"C:\\FIFO", 5, "ERROR Not able to open C:\\FIFO (not a regular file)"},
      {"/dev/zero", 5, "ERROR Not able to open /dev/zero (not a regular file)"},
  };
  for (const auto& c : cases) {
    const OpenResult result = OpenViewedFile(c.name);
    EXPECT_EQ(result.code, c.code) << c.name;
    EXPECT_EQ(std::string(OpenFailureMessage(c.name, result).View()), c.message);
  }
}

TEST(DefaultName, FollowsTheLogbooksLogDirectory) {
  const struct {
    const char* logDir;  // nullptr: unset
    std::string expected;
  } cases[] = {
      {nullptr, "C:\\LOG\\MAIN.LOG"},
      {"", "C:\\LOG\\MAIN.LOG"},
      {"D", "C:\\LOG\\MAIN.LOG"},
      {"D:\\NOTES\\", "D:\\NOTES\\MAIN.LOG"},
      {"D:\\NOTES", "D:\\NOTESMAIN.LOG"},
      {"/home/ann/notes/", "/home/ann/notes/MAIN.LOG"},
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EMAIN.LOG"},
  };
  for (const auto& c : cases) {
    if (c.logDir == nullptr) {
      unsetenv("LOGDIR");
    } else {
      setenv("LOGDIR", c.logDir, 1);
    }
    EXPECT_EQ(std::string(DefaultViewName().View()), c.expected) << (c.logDir ? c.logDir : "unset");
  }
  unsetenv("LOGDIR");
}


// ---------------------------------------------------------------------------------------
// The keys of less, the layout of long lines, the filter, the prompts' history, several
// files, following, and the command line

struct LessKeyCase {
  std::vector<int> keys;
  std::int64_t firstLine;  // from line 20 of 60 on 24 rows (the last page begins at 37)
};

void PrintTo(const LessKeyCase& c, std::ostream* out) { *out << testing::PrintToString(c.keys); }

TEST_F(PagerKeys, TheKeysOfLessMoveAsTheyDoThere) {
  const LessKeyCase cases[] = {
      {{ControlKey('F')}, 37},   {{'f'}, 37},           {{ControlKey('V')}, 37}, {{ControlKey('B')}, 1},
      {{'d'}, 32},               {{ControlKey('D')}, 32}, {{'u'}, 8},            {{ControlKey('U')}, 8},
      {{'e'}, 21},               {{ControlKey('E')}, 21}, {{ControlKey('N')}, 21}, {{'y'}, 19},
      {{ControlKey('Y')}, 19},   {{ControlKey('P')}, 19}, {{ControlKey('K')}, 19}, {{'5', 'j'}, 25},
      {{'5', 'k'}, 15},          {{'3', 'd'}, 23},      {{'4', ' '}, 24},        {{'<'}, 1},
      {{'>'}, 37},               {{'5', '0', 'p'}, 31}, {{KeyLeft}, 20},         {{'r'}, 20},
      {{ControlKey('L')}, 20},   {{'='}, 20},           {{ControlKey('G')}, 20}, {{KeyRedraw}, 20},
      {{KeyWheelDown}, 23},      {{KeyWheelUp}, 17},    {{KeyWheelDown, KeyWheelDown}, 26},
      {{KeyWheelUp, KeyWheelDown}, 20},
  };
  for (const LessKeyCase& c : cases) {
    Keys({'2', '0', 'g'});
    ASSERT_EQ(LineNumberOf(pager_.top), 20);
    EXPECT_EQ(Keys(c.keys), c.firstLine) << testing::PrintToString(c);
    EXPECT_NE(last_, PagerAnswer::Leave);
  }
}

// The wheel stops at either end, leaves a text being typed alone and stops following; r and
// Ctrl-L ask for every cell of the terminal to be sent again, a move does not.
TEST_F(PagerKeys, TheWheelScrollsAndARedrawRepaintsTheTerminal) {
  EXPECT_EQ(Keys({KeyWheelDown}), 37);
  EXPECT_EQ(last_, PagerAnswer::Unchanged);
  EXPECT_EQ(Keys({'g', KeyWheelUp}), 1);
  EXPECT_EQ(Keys({'2', 'g', KeyWheelUp}), 1);
  EXPECT_EQ(Keys({'/', 'a', KeyWheelDown, KeyWheelUp}), 1);
  EXPECT_EQ(pager_.mode, PagerMode::Prompt);
  EXPECT_EQ(pager_.editor.Line().View(), "a");
  EXPECT_EQ(last_, PagerAnswer::Unchanged);
  Keys({KeyEscape, 'F'});
  EXPECT_EQ(Keys({KeyWheelUp}), 34);
  EXPECT_FALSE(pager_.following);
  EXPECT_FALSE(pager_.repaint);
  for (int key : {int{'r'}, int{'R'}, int{ControlKey('L')}, int{KeyRedraw}}) {
    pager_.repaint = false;
    EXPECT_EQ(PagerKey(pager_, key), PagerAnswer::Redraw);
    EXPECT_TRUE(pager_.repaint) << key;
  }
}

TEST_F(PagerKeys, WhatTheStatusRowSaysToAKey) {
  const struct {
    std::vector<int> keys;
    std::string right;
  } cases[] = {
      {{'x'}, "x: no such key (h: the keys)"},
      {{KeyF1 + 4}, "No such key (h: the keys)"},
      {{ControlKey('T')}, "No such key (h: the keys)"},
      {{'-', 'N'}, "Line numbers on"},
      {{'-', 'N'}, "Line numbers off"},
      {{'-', 'S'}, "Long lines chopped: Left, Right move"},
      {{'-', 'S'}, "Long lines wrap"},
      {{'-', 'x'}, "Options: -N numbers, -S chop, -i -I case"},
      {{':', 'z'}, "Files: :n next, :p previous, :x first"},
      {{KeyRight}, "Lines wrap: -S chops, then Left, Right"},
      {{KeyHome, '='}, "Bytes 0-" + std::to_string(StartOfLine(25)) + " of " + std::to_string(TextEnd()) + " (" +
                           std::to_string(StartOfLine(25) * 100 / TextEnd()) + "%)"},
      {{KeyEnd, ControlKey('G')}, "Bytes " + std::to_string(StartOfLine(37)) + "-" + std::to_string(TextEnd()) + " of " +
                                      std::to_string(TextEnd()) + " (100%)"},
      {{'F'}, "Following the file, any key stops"},
  };
  for (const auto& c : cases) {
    Keys(c.keys);
    EXPECT_EQ(Right(), c.right) << testing::PrintToString(c.keys);
    EXPECT_EQ(pager_.mode, PagerMode::Page);
  }
}

TEST_F(PagerKeys, UpAndDownAtThePromptBringBackEarlierTexts) {
  Keys(Typed("/abc"));
  Keys({KeyEnter});
  Keys(Typed("?xyz"));
  Keys({KeyEnter});
  Keys(Typed("/abc"));  // again: it moves to the front, once
  Keys({KeyEnter});
  Keys({'&'});
  const auto typed = [this] { return std::string(pager_.editor.Line().View()); };
  const std::vector<std::pair<int, std::string>> steps = {
      {KeyUp, "abc"}, {KeyUp, "xyz"}, {KeyUp, "xyz"}, {KeyDown, "abc"}, {KeyDown, ""}, {KeyDown, ""}};
  for (const auto& [key, text] : steps) {
    Keys({key});
    EXPECT_EQ(typed(), text);
  }
  EXPECT_EQ(StatusLine(pager_).View().substr(0, 2), "& ");
  Keys({KeyEscape});
  EXPECT_EQ(pager_.mode, PagerMode::Page);
}

TEST_F(ViewerFiles, LongLinesWrapOrAreChoppedAndMovedSideways) {
  std::string longLine;
  for (int i = 0; i < 20; ++i) longLine += "0123456789";
  Open("short\r\n" + longLine + "\r\nend\r\n");
  Pager pager;
  StartPager(pager, 10, 80);
  while (PagerBusy(pager)) PagerWork(pager);
  // Wrapped at 80 columns: 80, 80 and 40.
  PageLines page = LinesOnPage(pager);
  ASSERT_EQ(page.count, 5);
  EXPECT_TRUE(page.atEnd);
  EXPECT_EQ(page.rows[3].line, 7);
  EXPECT_EQ(page.rows[3].row, 2);
  DrawView(pager);
  EXPECT_EQ(RowText(1), "short");
  EXPECT_EQ(RowText(2), longLine.substr(0, 80));
  EXPECT_EQ(RowText(3), longLine.substr(80, 80));
  EXPECT_EQ(RowText(4), longLine.substr(160));
  EXPECT_EQ(RowText(5), "end");
  EXPECT_EQ(StatusWhere(pager), "Lines 1-3 of 3 (end)");
  // At 132 columns, two rows; at 300, one.
  for (const auto& [columns, rows] : {std::pair{132, 2}, std::pair{300, 1}}) {
    SetPagerSize(pager, 10, columns);
    EXPECT_EQ(LinesOnPage(pager).count, 2 + rows) << columns;
    EXPECT_EQ(StatusLine(pager).Length(), static_cast<std::size_t>(columns));
  }
  // On three rows, the page goes a row at a time through the long line.
  SetPagerSize(pager, 3, 80);
  EXPECT_EQ(pager.top, 7);
  EXPECT_EQ(pager.topRow, 1);
  PagerKey(pager, KeyUp);
  EXPECT_EQ(pager.topRow, 0);
  PagerKey(pager, KeyUp);
  EXPECT_EQ(pager.top, 0);

  // Chopped: one row each, and Left and Right move half a page's width sideways.
  SetPagerSize(pager, 10, 80);
  SetPagerOptions(pager, false, true);
  EXPECT_EQ(LinesOnPage(pager).count, 3);
  DrawView(pager);
  EXPECT_EQ(RowText(2), longLine.substr(0, 80));
  PagerKey(pager, KeyRight);
  DrawView(pager);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(2), longLine.substr(40, 80));
  PagerKey(pager, '3');
  PagerKey(pager, KeyLeft);
  DrawView(pager);
  EXPECT_EQ(RowText(2), longLine.substr(37, 80));
  PagerKey(pager, KeyLeft);
  DrawView(pager);
  EXPECT_EQ(RowText(2), longLine.substr(0, 80));
}

TEST_F(ViewerFiles, LineNumbersStandBeforeEachLine) {
  std::string longLine(100, 'w');
  Open(Entries(3) + longLine + "\r\n");
  Pager pager;
  StartPager(pager, 10, 80);
  while (PagerBusy(pager)) PagerWork(pager);
  SetPagerOptions(pager, true, false);
  DrawView(pager);
  EXPECT_EQ(RowText(1), "      1 " + Entry(1));
  EXPECT_EQ(RowText(3), "      3 " + Entry(3));
  // A wrapped line's number on its first row only; its text keeps 72 columns a row.
  EXPECT_EQ(RowText(4), "      4 " + longLine.substr(0, 72));
  EXPECT_EQ(RowText(5), "        " + longLine.substr(72));
}

// Lines of any length are numbered as grep -n numbers them, and NUMBER g goes to that line:
// however long a line, it is one line; only how much of it is shown has a bound.
TEST_F(ViewerFiles, LineNumbersAndGoingToALineAgreeWithThePlainSplitAtAnyLength) {
  const std::string lengths[] = {std::string(5 * 1024, 'f'), std::string(1024, 'k'), std::string(1025, 'k'),
                                 std::string(3 * 1024 * 1024, 'h'), std::string(70 * 1024, 's'), ""};
  std::string bytes;
  for (int i = 0; i < 12; ++i) bytes += Entry(i) + "\r\n" + lengths[i % 6] + (i % 2 == 0 ? "\r\n" : "\n");
  bytes += Entries(20, 100);
  Open(bytes);
  const std::vector<SplitLine> lines = SplitLines(bytes);
  Pager pager;
  StartPager(pager, 10, 80);
  while (PagerBusy(pager)) PagerWork(pager);
  SetPagerOptions(pager, true, false);
  ASSERT_EQ(CountedLines(), static_cast<std::int64_t>(lines.size()));
  for (std::size_t i = 0; i + 20 < lines.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    for (char digit : number) PagerKey(pager, digit);
    PagerKey(pager, 'g');
    ASSERT_EQ(pager.top, lines[i].start) << "line " << number;
    ASSERT_EQ(pager.topRow, 0) << "line " << number;
    DrawView(pager);
    // The line's number, then its first bytes; a line longer than the page fills it.
    std::string first = std::string(7 - number.size(), ' ') + number + " " + std::string(lines[i].bytes.substr(0, 72));
    first.erase(first.find_last_not_of(' ') + 1);
    ASSERT_EQ(RowText(1), first) << "line " << number;
    if (lines[i].bytes.size() >= 10 * 72) {
      EXPECT_EQ(RowText(10), "        " + std::string(lines[i].bytes.substr(9 * 72, 72)));
    }
    ASSERT_EQ(StatusWhere(pager).rfind("Lines " + number + "-", 0), 0u) << StatusWhere(pager);
  }
  EXPECT_NE(StatusWhere(pager).find(" of " + std::to_string(lines.size())), std::string::npos) << StatusWhere(pager);
}

TEST_F(ViewerFiles, StatusRowsOfAnyWidthKeepTheFiguresAndTheNamesEnd) {
  const std::string name = "C:\\" + std::string(60, 'N');
  WriteBytes(drive_ / std::string(8, 'N'), Entries(120));
  ASSERT_EQ(OpenViewedFile(name).code, 0);
  Pager pager;
  StartPager(pager, 24, 80);
  while (PagerBusy(pager)) PagerWork(pager);
  const std::string where = "Lines 97-120 of 120 (end)";
  const struct {
    int columns;
    std::string status;
  } cases[] = {
      {20, " 109-120/120 end    "},  // 20 columns: each entry takes two rows; every figure kept
      {29, " Lines 97-120 of 120 (end)   "},
      {46, " <" + std::string(16, 'N') + "  Lines 97-120 of 120 (end) "},
      {62, " <" + std::string(16, 'N') + "  Lines 97-120 of 120 (end)  h help  q quit "},
      {132, " " + name + "  " + where + std::string(132 - 1 - 60 - 3 - 2 - where.size() - 2 - 14 - 1 + 2, ' ') + "h help  q quit "},
  };
  for (const auto& c : cases) {
    SetPagerSize(pager, 24, c.columns);
    const std::string status(StatusLine(pager).View());
    EXPECT_EQ(status.size(), static_cast<std::size_t>(c.columns));
    EXPECT_EQ(status, c.status.substr(0, static_cast<std::size_t>(c.columns))) << c.columns;
  }
}

TEST_F(PagerKeys, TheFilterShowsOnlyTheLinesThatHoldItsText) {
  const auto rows = [this] {
    std::vector<std::string> texts;
    const PageLines page = LinesOnPage(pager_);
    for (int row = 0; row < page.count; ++row) texts.emplace_back(LineBytes(page.rows[row].line).View());
    return texts;
  };
  std::vector<std::string> expected = {Entry(1)};
  for (int number = 10; number <= 19; ++number) expected.push_back(Entry(number));
  Keys(Typed("&NUMBER 1"));
  Keys({KeyEnter});
  EXPECT_EQ(rows(), expected);
  EXPECT_EQ(Where(), "Lines 1-19 of 60 (end)");
  EXPECT_EQ(Right(), "&NUMBER 1  h help  q quit");
  // A search finds only what the filter shows.
  Keys(Typed("/number 2"));
  Keys({KeyEnter});
  EXPECT_EQ(Right(), "Not found: number 2");
  Keys(Typed("/number 15"));
  Keys({KeyEnter});
  EXPECT_EQ(LineNumberOf(LineStartAt(pager_.matchAt)), 15);
  // The file grows: the new lines that hold the text come too.
  Append(Entries(2, 61));
  Append(Entry(100) + "\r\n" + Entry(101) + "\r\n");
  Keys({KeyEnd});
  expected.push_back(Entry(100));
  expected.push_back(Entry(101));
  EXPECT_EQ(rows(), expected);
  // & and Enter alone: every line again, the top line kept at the top, as in less.
  const std::int64_t top = pager_.top;
  Keys({'&', KeyEnter});
  EXPECT_FALSE(pager_.filter.on);
  EXPECT_EQ(LinesOnPage(pager_).count, 24);
  EXPECT_EQ(pager_.top, top);
  // A filter that nothing matches.
  Keys(Typed("&no such text"));
  Keys({KeyEnter});
  EXPECT_EQ(LinesOnPage(pager_).count, 0);
  EXPECT_EQ(Where(), "No matching line (end)");
}

// More matching lines than the filter keeps checkpoints for, some close together, some far
// apart: every page from the first to the last, and each jump, shows what grep would.
TEST_F(PagerKeys, TheFilterShowsEveryMatchingLineHoweverMany) {
  std::string text;
  std::vector<std::string> grep;  // the lines that hold "needle", in order
  for (int number = 1; number <= 60000; ++number) {
    const bool match = number < 30000 ? number % 3 == 0 : number < 45000 ? true : number % 977 == 0;
    std::string line = "line " + std::to_string(number) + (match ? " needle" : " hay");
    if (match) grep.push_back(line);
    text += line + "\r\n";
  }
  ASSERT_GT(grep.size(), 4 * FilterCheckpoints);
  Open(text);
  StartPager(pager_, 24);
  Keys(Typed("&needle"));
  Keys({KeyEnter});
  const auto page = [this] {
    std::vector<std::string> texts;
    const PageLines lines = LinesOnPage(pager_);
    for (int row = 0; row < lines.count; ++row) texts.emplace_back(LineBytes(lines.rows[row].line).View());
    return texts;
  };
  const auto slice = [&grep](std::size_t from) {
    from = std::min(from, grep.size() - 24);
    return std::vector<std::string>(grep.begin() + static_cast<std::ptrdiff_t>(from), grep.begin() + static_cast<std::ptrdiff_t>(from + 24));
  };
  const auto lineFrom = [&grep](int number) {  // the first match at or after line `number`
    std::size_t at = 0;
    while (at < grep.size() && std::stoi(grep[at].substr(5)) < number) ++at;
    return at;
  };
  const struct {
    std::string keys;
    std::size_t first;  // the index among grep's lines of the top line
  } cases[] = {
      {"g", 0},
      {"G", grep.size() - 24},
      {"g5000j", 5000},
      {"G7000k", grep.size() - 24 - 7000},
      {"20000g", lineFrom(20000)},
      {"44990g", lineFrom(44990)},
      {"59000g", lineFrom(59000)},
      {"g14999j", 14999},
      {"50%", lineFrom(static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2), '\n')) + 1)},
  };
  for (const auto& c : cases) {
    Keys(Typed(c.keys));
    EXPECT_EQ(page(), slice(c.first)) << c.keys;
  }
  // Page by page from the first line to the last, and back.
  Keys({'g'});
  std::size_t first = 0;
  for (; first + 24 < grep.size(); first += 24) {
    ASSERT_EQ(page(), slice(first)) << first;
    Keys({' '});
  }
  ASSERT_EQ(page(), slice(first));
  for (std::size_t back = grep.size() - 24; back > 0; back -= std::min<std::size_t>(back, 24)) {
    ASSERT_EQ(page(), slice(back)) << back;
    Keys({'b'});
  }
  EXPECT_EQ(page(), slice(0));
  // & and Enter alone: every line again, the top line kept.
  Keys(Typed("20000g"));
  const std::int64_t top = pager_.top;
  Keys({'&', KeyEnter});
  EXPECT_EQ(pager_.top, top);
}

// While the filter still looks through a large text, a page moved away from the end stays
// where it was put; one on the last page goes on to the latest lines found.
TEST_F(PagerKeys, AFilterUnderWayLeavesAMovedPageWhereItIs) {
  std::string text;
  for (int number = 1; text.size() < 3 * ScanChunkBytes; ++number) {
    text += Entry(number) + (number % 1000 == 0 ? " needle" : "") + "\r\n";
  }
  Open(text);
  StartPager(pager_, 24);
  for (int key : Typed("&needle")) PagerKey(pager_, key);
  PagerKey(pager_, KeyEnter);
  PagerWork(pager_);
  ASSERT_TRUE(PagerBusy(pager_));
  PagerKey(pager_, KeyHome);
  Settle();
  EXPECT_EQ(LineNumberOf(pager_.top), 1000);
  PagerKey(pager_, KeyEnd);
  const std::int64_t lastTop = pager_.top;
  Append(Entry(1) + " needle\r\n");
  PagerKey(pager_, KeyEnd);
  Settle();
  EXPECT_GT(pager_.top, lastTop);
  EXPECT_TRUE(LinesOnPage(pager_).atEnd);
}

TEST_F(PagerKeys, FollowingShowsWhatIsWrittenUntilAKey) {
  Keys({KeyHome, 'F'});
  EXPECT_TRUE(pager_.following);
  EXPECT_EQ(LineNumberOf(pager_.top), 37);
  EXPECT_EQ(PagerWaitMs(pager_), FollowWaitMs);
  Append(Entries(10, 61));
  EXPECT_EQ(PagerWork(pager_), PagerAnswer::Redraw);
  Settle();
  EXPECT_EQ(LineNumberOf(pager_.top), 47);
  EXPECT_EQ(Where(), "Lines 47-70 of 70 (end)");
  // Any key stops following; it does what it does besides.
  EXPECT_EQ(Keys({KeyUp}), 46);
  EXPECT_FALSE(pager_.following);
  EXPECT_EQ(PagerWaitMs(pager_), -1);
}

TEST_F(ViewerFiles, ColonNAndColonPGoThroughTheFilesNamed) {
  WriteBytes(drive_ / "A.LOG", Entries(5));
  WriteBytes(drive_ / "B.LOG", Entries(30));
  ViewFiles& files = Files();
  files = ViewFiles{};
  for (const char* name : {"C:\\A.LOG", "C:\\B.LOG", "C:\\GONE.LOG"}) files.names[files.count++].Assign(name);
  ASSERT_EQ(OpenViewedFile("C:\\A.LOG").code, 0);
  Pager pager;
  StartPager(pager, 24, 80);
  const auto keys = [&pager](std::vector<int> typed) {
    for (int key : typed) PagerKey(pager, key);
    while (PagerBusy(pager)) PagerWork(pager);
    return std::string(Viewed().name.View());
  };
  EXPECT_EQ(keys({':', 'p'}), "C:\\A.LOG");
  EXPECT_EQ(StatusRight(pager), "No file before this one");
  EXPECT_EQ(keys({'-', 'N', ':', 'n'}), "C:\\B.LOG");
  EXPECT_EQ(StatusRight(pager), "File 2 of 3");
  EXPECT_TRUE(pager.numbers);  // the options stay
  EXPECT_EQ(StatusWhere(pager), "Lines 7-30 of 30 (end)");
  EXPECT_EQ(keys({':', 'n'}), "C:\\B.LOG");  // one that cannot be opened leaves the view where it was
  EXPECT_EQ(StatusRight(pager), "C:\\GONE.LOG (file not found)");
  EXPECT_EQ(keys({':', 'x'}), "C:\\A.LOG");
  EXPECT_EQ(keys({'='}), "C:\\A.LOG");
  EXPECT_NE(StatusRight(pager).find(", file 1 of 3"), std::string::npos);
  files = ViewFiles{};
}

TEST(ViewCommands, WordsOptionsAndNames) {
  const struct {
    std::vector<const char*> argv;
    ViewCommand::Ask ask;
    std::vector<std::string> names;
    bool numbers;
    bool chop;
    std::int64_t line;
    std::string pattern;
  } cases[] = {
      {{"jotta-view"}, ViewCommand::Ask::View, {}, false, false, -1, ""},
      {{"jotta-view", "-N", "a.log", "b.log"}, ViewCommand::Ask::View, {"a.log", "b.log"}, true, false, -1, ""},
      {{"jotta-view", "-NS", "+G", "a.log"}, ViewCommand::Ask::View, {"a.log"}, true, true, -1, ""},
      {{"jotta-view", "+12", "-S"}, ViewCommand::Ask::View, {}, false, true, 12, ""},
      {{"jotta-view", "+g"}, ViewCommand::Ask::View, {}, false, false, 0, ""},
      {{"jotta-view", "+/needle", "x"}, ViewCommand::Ask::View, {"x"}, false, false, -1, "needle"},
      {{"jotta-view", "--", "-N", "+G"}, ViewCommand::Ask::View, {"-N", "+G"}, false, false, -1, ""},
      {{"jotta-view", "--help"}, ViewCommand::Ask::Help, {}, false, false, -1, ""},
      {{"jotta-view", "-h"}, ViewCommand::Ask::Help, {}, false, false, -1, ""},
      {{"/usr/bin/jotta-view", "--version", "x"}, ViewCommand::Ask::Version, {}, false, false, -1, ""},
      {{"jotta-view", "-x"}, ViewCommand::Ask::Bad, {}, false, false, -1, ""},
      {{"jotta-view", "a", "--help"}, ViewCommand::Ask::Bad, {"a"}, false, false, -1, ""},
      {{"jotta-view", "+what"}, ViewCommand::Ask::Bad, {}, false, false, -1, ""},
      // The DOS name: what is no option is a name, as DOS had it.
      {{"VIEW.EXE", "--help"}, ViewCommand::Ask::View, {"--help"}, false, false, -1, ""},
      {{"VIEW.EXE", "-x", "-N", "C:\\LOG\\MAIN.LOG"}, ViewCommand::Ask::View, {"-x", "C:\\LOG\\MAIN.LOG"}, true, false, -1, ""},
  };
  for (const auto& c : cases) {
    SetCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    const ViewCommand command = ReadViewCommand();
    const std::string what = testing::PrintToString(std::vector<std::string>(c.argv.begin(), c.argv.end()));
    EXPECT_EQ(command.ask, c.ask) << what;
    if (c.ask != ViewCommand::Ask::View) continue;
    std::vector<std::string> names;
    for (int i = 0; i < command.nameCount; ++i) names.emplace_back(command.names[i].View());
    EXPECT_EQ(names, c.names) << what;
    EXPECT_EQ(command.start.numbers, c.numbers) << what;
    EXPECT_EQ(command.start.chop, c.chop) << what;
    EXPECT_EQ(command.start.line, c.line) << what;
    EXPECT_EQ(std::string(command.start.pattern.View()), c.pattern) << what;
  }
  const char* const plain[] = {"VIEW.EXE"};
  SetCommandLine(1, plain);
  EXPECT_EQ(HostVersionText("jotta-view"), "jotta-view 2.0\n");
  EXPECT_EQ(std::string(ViewHelpText("jotta-view").View()).substr(0, 39), "Usage: jotta-view [OPTION]... [FILE]...");
  // Every row of the usage fits an 80-column terminal without wrapping.
  const std::string help(ViewHelpText("jotta-view").View());
  for (const SplitLine& line : SplitLines(help)) EXPECT_LE(line.bytes.size(), 79U) << line.bytes;
}

TEST_F(ViewerFiles, HostMessagesNameTheHostPathAndTheReason) {
  std::filesystem::create_directory(drive_ / "LOG");
  const std::string drive = drive_.Path().string();
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"C:\\MISSING.LOG", "cannot open " + drive + "/MISSING.LOG: No such file or directory"},
      {"C:\\NODIR\\MAIN.LOG", "cannot open " + drive + "/NODIR/MAIN.LOG: No such file or directory"},
      {"C:\\LOG", "cannot open " + drive + "/LOG: not a regular file"},
      {"/dev/zero", "cannot open /dev/zero: not a regular file"},
      {"Q:\\MAIN.LOG", "cannot open Q:\\MAIN.LOG: drive Q: is not mapped to a folder (set JOTTA_DRIVE_Q to its folder)"},
  };
  for (const auto& c : cases) {
    const OpenResult result = OpenViewedFile(c.name);
    EXPECT_NE(result.code, 0) << c.name;
    EXPECT_EQ(HostOpenFailure(c.name, result), c.message);
  }
}

// ---------------------------------------------------------------------------------------
// less's ways: Ctrl-C, keys typed during a search, Esc, patterns and case

// The program's name for one test: "jotta-view" shows the host face.
class Face {
 public:
  explicit Face(const char* name) { SetProgramName(name); }
  ~Face() { SetProgramName("VIEW.EXE"); }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

// A search under way (a text of several chunks), for the keys to meet.
class SearchUnderWay : public PagerKeys {
 protected:
  void StartLongSearch(std::string_view pattern) {
    Open(std::string(3 * ScanChunkBytes, 'x') + "\r\n" + Entries(60));
    StartPager(pager_, 24);
    Settle();
    PagerKey(pager_, KeyHome);
    for (int key : Typed(pattern)) PagerKey(pager_, key);
    PagerKey(pager_, KeyEnter);
    ASSERT_TRUE(pager_.search.running);
  }
};

TEST_F(SearchUnderWay, CtrlCStopsTheSearchAndTheViewStays) {
  for (const char* name : {"VIEW.EXE", "jotta-view"}) {
    Face face(name);
    StartLongSearch("/no such text");
    PagerWork(pager_);
    EXPECT_EQ(PagerKey(pager_, KeyBreak), PagerAnswer::Redraw) << name;
    EXPECT_FALSE(pager_.search.running) << name;
    EXPECT_EQ(Right(), "Search stopped") << name;
    EXPECT_EQ(pager_.top, 0) << name;
    // Idle, it changes nothing and the viewer stays.
    EXPECT_NE(PagerKey(pager_, KeyBreak), PagerAnswer::Leave) << name;
    // Following stops on it too.
    PagerKey(pager_, 'F');
    EXPECT_TRUE(pager_.following);
    PagerKey(pager_, KeyBreak);
    EXPECT_FALSE(pager_.following) << name;
  }
}

TEST_F(SearchUnderWay, KeysTypedDuringASearchWaitAndAreThenActedOn) {
  Face face("jotta-view");
  StartLongSearch("/entry number 1");
  // n, then j: both wait for the search; Ctrl-C alone would stop it.
  EXPECT_EQ(PagerKey(pager_, 'n'), PagerAnswer::Unchanged);
  EXPECT_EQ(PagerKey(pager_, 'j'), PagerAnswer::Unchanged);
  EXPECT_TRUE(pager_.search.running);
  EXPECT_EQ(TypedAheadKey(pager_), KeyNone);  // not while it goes on
  Settle();
  EXPECT_EQ(LineBytes(LineStartAt(pager_.matchAt)), std::string_view(Entry(1)));
  EXPECT_EQ(LineBytes(pager_.top), std::string_view(Entry(1)));
  for (int key = TypedAheadKey(pager_); key != KeyNone; key = TypedAheadKey(pager_)) {
    PagerKey(pager_, key);
    Settle();
  }
  // n found entry 10 on the page, j moved the page one row down.
  EXPECT_EQ(LineBytes(LineStartAt(pager_.matchAt)), std::string_view(Entry(10)));
  EXPECT_EQ(LineBytes(pager_.top), std::string_view(Entry(2)));
}

TEST_F(PagerKeys, EscUnderTheHostNameBeginsAKeyAndQOrZZLeave) {
  Face face("jotta-view");
  const struct {
    std::vector<int> keys;
    bool leaves;
  } cases[] = {
      {{KeyEscape}, false}, {{KeyEscape, 'u'}, false}, {{KeyEscape, KeyEscape}, false},
      {{'q'}, true},        {{'Q'}, true},             {{'Z', 'Z'}, true},
      {{'Z', 'x'}, false},  {{KeyEndOfInput}, true},
  };
  for (const auto& c : cases) {
    Pager pager = pager_;
    PagerAnswer answer = PagerAnswer::Unchanged;
    for (int key : c.keys) answer = PagerKey(pager, key);
    EXPECT_EQ(answer == PagerAnswer::Leave, c.leaves) << testing::PrintToString(c.keys);
  }
  Pager pager = pager_;
  PagerKey(pager, KeyEscape);
  EXPECT_EQ(StatusLine(pager).View().substr(0, 4), "ESC ");
  // Under the DOS name Esc leaves at once, as before; ZZ leaves as well.
  SetProgramName("VIEW.EXE");
  for (const std::vector<int>& keys : {std::vector<int>{KeyEscape}, std::vector<int>{'Z', 'Z'}}) {
    Pager dos = pager_;
    PagerAnswer answer = PagerAnswer::Unchanged;
    for (int key : keys) answer = PagerKey(dos, key);
    EXPECT_EQ(answer, PagerAnswer::Leave) << testing::PrintToString(keys);
  }
}

TEST(Patterns, RegularExpressionsLiteralsAndCase) {
  const struct {
    std::string pattern;
    CaseRule rule;
    bool literal;
    std::string text;
    long at;  // the first match, -1: none
    std::size_t length;
  } cases[] = {
      {"a.b", CaseRule::Smart, false, "xx a-b", 3, 3},
      {"a.b", CaseRule::Smart, true, "xx a-b a.b", 7, 3},     // Ctrl-R: the dot is a dot
      {"x*y", CaseRule::Smart, false, "zzxxxy", 2, 4},
      {"[tag]", CaseRule::Smart, false, "zz g", 3, 1},
      {"[tag]", CaseRule::Smart, true, "a [tag]", 2, 5},
      {"colou?r|grey", CaseRule::Smart, false, "the grey color", 4, 4},
      {"^b", CaseRule::Smart, false, "ab\r\nba", 4, 1},       // ^ at each line's start
      {"a$", CaseRule::Smart, false, "ab\rba\r\n", 4, 1},    // $ at a CR, an LF, CR LF
      {"friday", CaseRule::Smart, false, "On FRIDAY", 3, 6},  // no capital: case-blind
      {"Friday", CaseRule::Smart, false, "On FRIDAY friday Friday", 17, 6},
      {"Fri.ay", CaseRule::Smart, false, "FRIDAY Friday", 7, 6},
      {"FRIDAY", CaseRule::Blind, false, "on friday", 3, 6},  // -I: never
      {"FRI.AY", CaseRule::Blind, false, "on friday", 3, 6},
      {"friday", CaseRule::Exact, false, "FRIDAY friday", 7, 6},
      {"\x82t\x82", CaseRule::Smart, false, "\x90t\x90", 0, 3},  // been finds BEEN in code page 437
      {"(unclosed", CaseRule::Smart, false, "(unclosed", -1, 0},
  };
  for (const auto& c : cases) {
    const Pattern pattern = MakePattern(c.pattern, c.rule, c.literal);
    Match match;
    const bool found = FindMatch(pattern, c.text, 0, c.text.size(), false, match);
    EXPECT_EQ(found ? static_cast<long>(match.at) : -1L, c.at) << c.pattern << " in " << c.text;
    if (found) {
      EXPECT_EQ(match.length, c.length) << c.pattern;
    }
  }
  EXPECT_FALSE(PatternError(MakePattern("(unclosed", CaseRule::Smart)).Empty());
  EXPECT_TRUE(PatternError(MakePattern("(unclosed", CaseRule::Smart, true)).Empty());
}

// A regular expression's search over several chunks finds what a plain look at each line
// finds, going forward and back, near the chunks' ends too.
TEST_F(ViewerFiles, ARegularExpressionsSearchFindsWhatEachLineHolds) {
  std::mt19937 random(5);
  const char letters[] = {'a', 'b', 'c', ' ', ' ', '\n', '\r'};
  std::string text;
  while (text.size() < 2 * ScanChunkBytes + 3000) text += letters[random() % sizeof letters];
  Open(text);
  const struct {
    std::string pattern;
    std::regex oracle;
  } cases[] = {
      {"ab+c", std::regex("ab+c")},
      {"^ca", std::regex("^ca")},
      {"cb$", std::regex("cb$")},
      {"a c|c a", std::regex("a c|c a")},
  };
  for (const auto& c : cases) {
    // The oracle: each line's matches, line by line (CR, LF and CR LF end a line).
    std::vector<std::int64_t> expected;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      for (auto it = std::sregex_iterator(line.begin(), line.end(), c.oracle); it != std::sregex_iterator(); ++it) {
        expected.push_back(static_cast<std::int64_t>(start + static_cast<std::size_t>(it->position())));
      }
      start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    ASSERT_GT(expected.size(), 2u) << c.pattern;
    for (std::int64_t origin : {std::int64_t{0}, static_cast<std::int64_t>(ScanChunkBytes) - 1,
                                static_cast<std::int64_t>(text.size()) - 2}) {
      for (const bool forward : {true, false}) {
        Search search;
        StartSearch(search, MakePattern(c.pattern, CaseRule::Exact), forward, false, origin);
        std::int64_t found = -1;
        ASSERT_EQ(SearchToTheEnd(search, found), SearchResult::Found) << c.pattern;
        const auto next = std::lower_bound(expected.begin(), expected.end(), origin);
        const std::int64_t want = forward ? (next == expected.end() ? expected.front() : *next)
                                          : (next == expected.begin() ? expected.back() : *std::prev(next));
        EXPECT_EQ(found, want) << c.pattern << (forward ? " forward from " : " back from ") << origin;
      }
    }
  }
}

TEST_F(PagerKeys, EveryMatchOnThePageIsLitUntilEscU) {
  Face face("jotta-view");
  Keys({KeyHome});
  Keys(Typed("/entry number 1"));
  Keys({KeyEnter});
  DrawView(pager_);
  // Rows 1 and 10 to 19 hold "entry number 1...": each match lit, the rest of the row not.
  const auto lit = [](int row) { return AttributeAt(7, row) == ReverseAttribute && AttributeAt(20, row) == ReverseAttribute; };
  for (int row : {1, 10, 14, 19}) {
    EXPECT_TRUE(lit(row)) << row << ": " << RowText(row);
    EXPECT_EQ(AttributeAt(2, row), TextAttribute) << row;
  }
  EXPECT_FALSE(lit(2)) << RowText(2);
  Keys({KeyEscape, 'u'});
  DrawView(pager_);
  for (int row : {1, 10, 19}) EXPECT_FALSE(lit(row)) << row;
  Keys({'n'});  // the next search lights them again
  DrawView(pager_);
  EXPECT_TRUE(lit(10));
}

TEST_F(PagerKeys, CaseRulesAsKeys) {
  Face face("jotta-view");
  StartPager(pager_, 24);
  Settle();
  const struct {
    std::vector<int> keys;
    std::string found;  // the line the search lands on, empty: not found
  } cases[] = {
      {Typed("/ENTRY NUMBER 7\r"), ""},                // a capital minds case
      {Typed("-I/ENTRY NUMBER 7\r"), Entry(7)},        // -I: never
      {Typed("-I/ENTRY NUMBER 8\r"), ""},              // -I again: case minded
      {Typed("-i/entry NUMBER 9\r"), ""},              // -i from there: smart again
      {Typed("/entry number 9\r"), Entry(9)},
  };
  for (const auto& c : cases) {
    Keys({KeyHome});
    pager_.message.Clear();
    std::vector<int> keys = c.keys;
    for (int& key : keys) key = key == '\r' ? int{KeyEnter} : key;
    Keys(keys);
    if (c.found.empty()) {
      EXPECT_NE(Right().find("Not found"), std::string::npos) << testing::PrintToString(c.keys) << Right();
    } else {
      EXPECT_EQ(LineBytes(LineStartAt(pager_.matchAt)), std::string_view(c.found)) << testing::PrintToString(c.keys);
    }
  }
}

TEST(ViewCommands, LessOptionsAndStandardInput) {
  const struct {
    std::vector<const char*> argv;
    bool smart, blind, standardInput;
    std::string day;
    std::vector<std::string> names;
  } cases[] = {
      {{"jotta-view", "-i", "a.log"}, true, false, false, "", {"a.log"}},
      {{"jotta-view", "-IN"}, false, true, false, "", {}},
      {{"jotta-view", "-"}, false, false, true, "", {}},
      {{"jotta-view", "+:d", "1/4/2027", "a.log"}, false, false, false, "1/4/2027", {"a.log"}},
      {{"jotta-view", "+:d2027-01-04"}, false, false, false, "2027-01-04", {}},
      {{"jotta-view", "--", "-"}, false, false, false, "", {"-"}},
  };
  for (const auto& c : cases) {
    SetCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    const ViewCommand command = ReadViewCommand();
    const std::string what = testing::PrintToString(std::vector<std::string>(c.argv.begin(), c.argv.end()));
    ASSERT_EQ(command.ask, ViewCommand::Ask::View) << what;
    EXPECT_EQ(command.start.smartCase, c.smart) << what;
    EXPECT_EQ(command.start.blindCase, c.blind) << what;
    EXPECT_EQ(command.standardInput, c.standardInput) << what;
    EXPECT_EQ(std::string(command.start.day.View()), c.day) << what;
    std::vector<std::string> names;
    for (int i = 0; i < command.nameCount; ++i) names.emplace_back(command.names[i].View());
    EXPECT_EQ(names, c.names) << what;
  }
  const char* const plain[] = {"VIEW.EXE"};
  SetCommandLine(1, plain);
}

// A log of five days, for the keys that go by day: the header of day d stands on line
// 1 + 11 * (d - 1), ten entries after each.
std::string DaysLog() {
  std::string text;
  for (int d = 1; d <= 5; ++d) {
    char header[48];
    std::snprintf(header, sizeof header, "===== %2d/%2d/2027 09:00 AM=====\r\n", 1, d * 2);  // 1/2, 1/4 ... 1/10
    text += header + Entries(10, d * 10);
  }
  return text;
}

TEST_F(PagerKeys, MarksAndTheWayBack) {
  const struct {
    std::vector<int> keys;
    std::int64_t top;  // the top line's number after them
    std::string right;
  } cases[] = {
      {{'1', '0', 'g', 'm', 'a'}, 10, ""},
      {{'G'}, 37, ""},
      {{'\'', 'a'}, 10, ""},          // to the mark
      {{'\'', '\''}, 37, ""},         // back where the jump came from
      {{'\'', '\''}, 10, ""},         // and again
      {{'\'', 'b'}, 10, "No mark b"},
      {{'m', 'B', 'g', '\'', 'B'}, 10, ""},  // capitals are marks of their own
      {{'m', '1'}, 10, "1: no such key (h: the keys)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Keys(c.keys), c.top) << testing::PrintToString(c.keys);
    EXPECT_EQ(Right(), c.right.empty() ? "h help  q quit" : c.right) << testing::PrintToString(c.keys);
  }
}

TEST_F(PagerKeys, DaysByTheirHeaders) {
  Open(DaysLog());
  StartPager(pager_, 5);
  Settle();
  const auto day = [this](std::string_view date) {
    Keys({':', 'd'});
    Keys(Typed(date));
    Keys({KeyEnter});
    return LineNumberOf(pager_.top);
  };
  EXPECT_EQ(day("1/4/2027"), 12);
  EXPECT_EQ(day(" 2027-01-08"), 34);  // the blank after ":d", as the command is written
  EXPECT_EQ(day(" 1/ 4/2027 "), 12);  // the header's own padded form
  EXPECT_EQ(day("2027-01-08"), 34);
  EXPECT_EQ(day("1/5/2027"), 23);  // no header of that day: the first after it
  EXPECT_EQ(day("1/1/2027"), 1);
  EXPECT_EQ(day("12/31/2026"), 1);
  EXPECT_EQ(day("2/1/2027"), 1);  // none from there on: the page stays
  EXPECT_EQ(Right(), "No day from that date on");
  EXPECT_EQ(day("4/2027"), 1);
  EXPECT_EQ(Right(), "A date is 1/4/2027 or 2027-01-04");
  EXPECT_EQ(Keys({']', ']'}), 23);
  EXPECT_EQ(Keys({'['}), 12);
  PagerGoToDay(pager_, "2027-01-10");
  Settle();
  EXPECT_EQ(LineNumberOf(pager_.top), 45);
}

TEST_F(PagerKeys, TheStatusRowNamesTheDayOfTheTopLineUnderTheHostName) {
  Face face("jotta-view");
  Open(DaysLog());  // headers on lines 1, 12, 23, 34 and 45: 1/2 ... 1/10
  StartPager(pager_, 5);
  Settle();
  const struct {
    std::int64_t line;  // g to it, in turn: down and up, within a day and past its header
    int columns;
    std::string message;
    std::string day;    // on the status row after where the page stands ("": none)
  } cases[] = {
      {1, 80, "", "1/2/2027"},   {11, 80, "", "1/2/2027"}, {12, 80, "", "1/4/2027"},
      {30, 80, "", "1/6/2027"},  {13, 80, "", "1/4/2027"}, {50, 80, "", "1/10/2027"},
      {40, 80, "", "1/8/2027"},  {40, 44, "", "1/8/2027"}, {40, 30, "", ""},
      {40, 20, "", ""},          {40, 80, "No date header after this", "1/8/2027"},
      {40, 60, "No date header after this", ""},
  };
  for (const auto& c : cases) {
    std::vector<int> keys = Typed(std::to_string(c.line));
    keys.push_back('g');
    Keys(keys);
    SetPagerSize(pager_, 5, c.columns);
    Settle();
    pager_.message.Assign(c.message);
    const std::string status(StatusLine(pager_).View());
    EXPECT_EQ(status.size(), static_cast<std::size_t>(c.columns));
    if (c.day.empty()) {
      EXPECT_EQ(status.find("/2027"), std::string::npos) << c.line << " at " << c.columns << ": " << status;
    } else {
      EXPECT_NE(status.find("  " + c.day + "  "), std::string::npos) << c.line << " at " << c.columns << ": " << status;
    }
    // What gives way is the day: where the page stands and the message are as under the DOS name.
    SetProgramName("VIEW.EXE");
    const std::string where = Where();
    const bool message = status.find(c.message) != std::string::npos;
    SetProgramName("jotta-view");
    EXPECT_EQ(Where(), where) << status;
    EXPECT_TRUE(message) << status;
  }
  // No header at or above the top: no day; nor under the DOS name.
  Open(Entries(60));
  StartPager(pager_, 5);
  Settle();
  EXPECT_EQ(std::string(StatusLine(pager_).View()).find("/20"), std::string::npos);
  SetProgramName("VIEW.EXE");
  Open(DaysLog());
  StartPager(pager_, 5);
  Settle();
  EXPECT_EQ(std::string(StatusLine(pager_).View()).find("1/10/2027"), std::string::npos);
}

TEST_F(PagerKeys, TheDayOfTheTopLineIsFoundAChunkAtATime) {
  Face face("jotta-view");
  // One header, then text of several chunks: the day is looked for between keys, and a move
  // down looks only through what it passed.
  std::string text = "=====  1/ 4/2027 09:00 AM=====\r\n";
  const std::string line(99, 'x');
  while (text.size() < 3 * ScanChunkBytes) text += line + "\r\n";
  text += "=====  1/ 5/2027 09:00 AM=====\r\n" + Entries(30);
  Open(text);
  StartPager(pager_, 5);
  Settle();
  const auto status = [this] { return std::string(StatusLine(pager_).View()); };
  EXPECT_NE(status().find("  1/5/2027"), std::string::npos) << status();
  for (int key : Typed("20000g")) PagerKey(pager_, key);
  PagerWork(pager_);  // a chunk: the header, two chunks up, is not reached yet
  EXPECT_FALSE(TopDayKnown(pager_.topDay, pager_.top));
  EXPECT_EQ(status().find("/2027"), std::string::npos) << status();
  Settle();
  EXPECT_NE(status().find("  1/4/2027"), std::string::npos) << status();
  Keys(Typed("20010g"));  // down within the day: only the ten lines passed are looked through
  EXPECT_NE(status().find("  1/4/2027"), std::string::npos) << status();
  Keys({'G'});
  EXPECT_NE(status().find("  1/5/2027"), std::string::npos) << status();
}

TEST_F(PagerKeys, LineNumbersAsWideAsTheCountNeeds) {
  EXPECT_EQ(NumberColumnsOf(pager_), 8);
  // A text of more than 10,000,000 lines: eight digits and the blank.
  Open(std::string(10'000'001, '\n'));
  StartPager(pager_, 24);
  Settle();
  EXPECT_EQ(CountedLines(), 10'000'001);
  EXPECT_EQ(NumberColumnsOf(pager_), 9);
  pager_.numbers = true;
  DrawView(pager_);
  EXPECT_EQ(RowText(24), "10000001");
  EXPECT_EQ(RowText(1), " 9999978");
}

// The file after :e is named as on the command line: under jotta-view one host path as
// given, from the working directory; the blanks before it left out under either name.
TEST_F(PagerKeys, ExamineAddsAFileAndShowsIt) {
  WriteBytes(drive_ / "OTHER.LOG", "other\r\n");
  WriteBytes(drive_ / "my notes.log", "notes\r\n");
  const std::string here = std::filesystem::canonical(drive_.Path()).string();
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(drive_.Path());
  const struct {
    const char* program;
    const char* typed;
    std::string shown;
  } cases[] = {
      {"VIEW.EXE", "C:\\OTHER.LOG", "C:\\OTHER.LOG"},
      {"VIEW.EXE", " C:\\OTHER.LOG", "C:\\OTHER.LOG"},  // as ":e FILE" is written
      {"jotta-view", "my notes.log", here + "/my notes.log"},
      {"jotta-view", " my notes.log", here + "/my notes.log"},
      {"jotta-view", "C:\\OTHER.LOG", "C:\\OTHER.LOG"},  // a DOS path stays one
  };
  for (const auto& c : cases) {
    const char* const argv[] = {c.program};
    SetCommandLine(1, argv);
    Files().count = 1;
    Files().names[0].Assign("C:\\VIEW.LOG");
    Files().current = 0;
    Keys({':', 'e'});
    Keys(Typed(c.typed));
    Keys({KeyEnter});
    EXPECT_EQ(Viewed().name.View(), c.shown) << c.program << " :e" << c.typed;
    EXPECT_EQ(Files().count, 2) << c.program << " :e" << c.typed;
    EXPECT_EQ(Right(), "File 2 of 2") << c.program << " :e" << c.typed;
  }
  const char* const plain[] = {"VIEW.EXE"};
  SetCommandLine(1, plain);
  std::filesystem::current_path(saved);
  Keys({':', 'e'});
  Keys(Typed("C:\\MISSING.LOG"));
  Keys({KeyEnter});
  EXPECT_EQ(Viewed().name.View(), "C:\\OTHER.LOG");
  EXPECT_EQ(Files().count, 2);
  EXPECT_EQ(Right(), "C:\\MISSING.LOG (file not found)");
  Files().count = 0;
}

TEST_F(PagerKeys, FollowingAndRFollowTheName) {
  for (const int key : {int{'F'}, int{'r'}}) {
    Open(Entries(30));
    StartPager(pager_, 24);
    Settle();
    if (key == 'F') Keys({'F'});
    // The log rotates: renamed away, a new one made under its name.
    std::filesystem::rename(drive_ / "VIEW.LOG", drive_ / "VIEW.OLD");
    WriteBytes(drive_ / "VIEW.LOG", Entries(3, 500));
    if (key == 'F') {
      PagerWork(pager_);
      EXPECT_TRUE(pager_.following);
      EXPECT_EQ(Right(), "Replaced: following the new file");
    } else {
      Keys({'r'});
      EXPECT_EQ(Right(), "Replaced: read again by name");
    }
    Settle();
    EXPECT_EQ(CountedLines(), 3) << key;
    EXPECT_EQ(LineBytes(LastPageTop(1)), std::string_view(Entry(502))) << key;
    pager_.following = false;
    std::filesystem::remove(drive_ / "VIEW.OLD");
  }
}

TEST_F(PagerKeys, AMessageTooLongForTheStatusRowTakesRowsAboveItWhole) {
  Files().count = 2;  // "=" then names the file too
  for (const int columns : {80, 40, 24}) {
    SetPagerSize(pager_, 24, columns);
    Keys({'='});
    const std::string message(pager_.message.View());
    ASSERT_EQ(message.substr(0, 6), "Bytes ");
    const int rows = MessageRows(pager_);
    std::string shown;
    if (rows == 0) {
      shown = Right();
    } else {
      for (int i = 0; i < rows; ++i) shown += std::string(MessageRow(pager_, i).View()).substr(1);
      EXPECT_EQ(StatusLine(pager_).View().find("Bytes"), std::string_view::npos) << columns;
    }
    EXPECT_EQ(shown, message) << columns << ": every figure shown";
    EXPECT_EQ(StatusLine(pager_).Length(), static_cast<std::size_t>(columns));
  }
  Files().count = 0;
}

TEST_F(PagerKeys, APipeFromTheMarkToThePagesEndIntoACommand) {
  const std::string out = (drive_ / "piped.txt").string();
  Keys({'1', '0', 'g', 'm', 'a', '2', '0', 'g'});  // the mark on line 10, the page from line 20
  Keys({'|', 'a'});
  EXPECT_EQ(StatusLine(pager_).View().substr(0, 1), "!");
  Keys(Typed("cat > '" + out + "'"));
  Keys({KeyEnter});
  EXPECT_EQ(Right(), "!done");
  // Lines 10 to 43, the page's last (24 rows from line 20).
  std::ifstream in(out, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, Entries(34, 10));
  Keys({'|', 'b'});
  Keys(Typed("true"));
  Keys({KeyEnter});
  EXPECT_EQ(Right(), "No mark b");
  // s saves piped text only.
  Keys({'s'});
  EXPECT_EQ(Right(), "s saves piped text; this is a file");
}

}  // namespace
