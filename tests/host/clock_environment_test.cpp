// SPDX-License-Identifier: MIT
// The DOS clock in local time, the environment and the words of the command tail.
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/dos/clock.h"
#include "host/dos/codepage.h"
#include "host/dos/environment.h"
#include "host/dos/program_face.h"
#include "tests/support/console_feed.h"

namespace {

// Switches TZ for the life of the object and puts back what was there, telling a variable that was
// unset from one that was set but empty. Nested objects unwind in reverse order, so each must be a
// named local.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    // The text is copied now because the setenv below may invalidate the pointer getenv gave.
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    // The C library may keep using the zone it last read until tzset runs, so both the constructor
    // and the destructor call it after changing TZ.
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// 1990-07-30 09:05:42 UTC, a Monday.
constexpr std::time_t kMonday = 649328742;

TEST(Clock, PinnedClockGivesLocalDateAndTime) {
  TimeZone utc("UTC0");
  // The pin outlasts this scope, so the test ends with UnpinClock; otherwise later tests would go
  // on reading 1990.
  PinClock(kMonday);
  const DosDate date = GetDate();
  const DosTime time = GetTime();
  EXPECT_EQ(ClockNow(), kMonday);
  EXPECT_EQ(date.year, 1990);
  EXPECT_EQ(date.month, 7);
  EXPECT_EQ(date.day, 30);
  EXPECT_EQ(date.dayOfWeek, 1);
  EXPECT_EQ(time.hour, 9);
  EXPECT_EQ(time.minute, 5);
  EXPECT_EQ(time.second, 42);
  // The pinned moment is a whole number of seconds, so no fraction is expected.
  EXPECT_EQ(time.hundredths, 0);
  UnpinClock();
}

TEST(Clock, HonoursTheTimeZone) {
  // POSIX zone strings count hours west of UTC as positive: EST5 turns 09:05 into 04:05 on the
  // same day.
  TimeZone eastern("EST5");
  const DosDate date = DateOf(kMonday);
  const DosTime time = TimeOf(kMonday);
  EXPECT_EQ(date.day, 30);
  EXPECT_EQ(time.hour, 4);
  // Fifteen hours east, 09:05 becomes 00:05 the next day, so both the date and the weekday must
  // move on, to Tuesday the 31st. On leaving, this object restores EST5 before the outer one
  // restores the original zone.
  TimeZone farEast("UTC-15");
  EXPECT_EQ(DateOf(kMonday).day, 31);
  EXPECT_EQ(DateOf(kMonday).dayOfWeek, 2);
}

TEST(Clock, UnpinnedClockRuns) {
  UnpinClock();
  const std::time_t before = std::time(nullptr);
  // Read after the plain time call, so a running clock can only be equal or later.
  const std::time_t now = ClockNow();
  EXPECT_GE(now, before);
  const DosTime time = GetTime();
  EXPECT_GE(time.hundredths, 0);
  EXPECT_LE(time.hundredths, 99);
}

struct WordsCase {
  std::vector<const char*> arguments;  // after the program's own name
  std::vector<const char*> words;
};

// Host arguments and DOS words need not match one to one: "hello   big" and "world" are two
// arguments but three words, and an empty argument adds none.
TEST(CommandLine, SplitsTheTailAtBlanksAndControlCharacters) {
  SetHostUtf8(true);
  const WordsCase cases[] = {
      {{}, {}},
      {{"VERS"}, {"VERS"}},
      {{"hello", "world"}, {"hello", "world"}},
      {{"hello   big", "world"}, {"hello", "big", "world"}},
      {{"  tab\there\x01x\x1F", ""}, {"tab", "here", "x"}},
      {{":work", "called", "Bob"}, {":work", "called", "Bob"}},
      {{"Case", "KEPT"}, {"Case", "KEPT"}},
      {{"caf\xC3\xA9"}, {"caf\x82"}},     // UTF-8 turned into code page 437
      {{"\xE2\x82\xAC"}, {"?"}},         // a character the code page lacks
  };
  for (const WordsCase& test : cases) {
    std::vector<const char*> argv = {"JOTTA.EXE"};
    argv.insert(argv.end(), test.arguments.begin(), test.arguments.end());
    // The count passed in includes the program's name, while ParamCount leaves it out.
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    // A wrong count ends the test here, before the loop compares words that may not exist. The
    // message guards argv[1] because the first case has no arguments.
    ASSERT_EQ(ParamCount(), static_cast<int>(test.words.size())) << (argv.size() > 1 ? argv[1] : "");
    for (std::size_t i = 0; i < test.words.size(); ++i) {
      EXPECT_EQ(ParamWord(static_cast<int>(i + 1)), test.words[i]);
    }
    // Words are numbered from 1, and an index just outside either end gives empty text.
    EXPECT_EQ(ParamWord(0), "");
    EXPECT_EQ(ParamWord(ParamCount() + 1), "");
  }
}

TEST(Environment, LooksUpTheUpperCasedName) {
  SetHostUtf8(true);
  setenv("JOTTA_TEST_VALUE", "D:\\NOTES\\ caf\xC3\xA9", 1);
  // The lower-case name finds the upper-case variable; the blank inside the value is kept, and the
  // two UTF-8 bytes of the accented letter become one.
  EXPECT_EQ(GetEnvVar("jotta_test_value"), "D:\\NOTES\\ caf\x82");
  EXPECT_EQ(GetEnvVar("JOTTA_TEST_VALUE"), "D:\\NOTES\\ caf\x82");
  unsetenv("JOTTA_TEST_VALUE");
  EXPECT_EQ(GetEnvVar("JOTTA_TEST_VALUE"), "");
  setenv("JOTTA_TEST_LONG", std::string(300, 'x').c_str(), 1);
  // A value of 300 characters comes back cut to 255, with no failure.
  EXPECT_EQ(GetEnvVar("JOTTA_TEST_LONG").Length(), 255u);
  unsetenv("JOTTA_TEST_LONG");
}

// Words and environment values come in from the locale's own set, and host file names go
// out in it, so that a folder named in LOGDIR is the folder of that name.
TEST(Environment, WordsAndValuesComeInFromTheLocalesSet) {
  struct SetCase {
    const char* set;
    std::string host;
    std::string cp437;
  };
  // The euro sign, three bytes in UTF-8 and the single byte A4 in ISO-8859-15, becomes one
  // question mark either way. Under the C locale a lone E9 is not valid UTF-8, so it alone is
  // replaced and the x after it survives.
  const SetCase cases[] = {
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", "caf\x82 ?"},
      {"ISO-8859-1", "caf\xE9 \xFC\xA3", "caf\x82 \x81\x9C"},
      {"ISO-8859-1", "\x85\x9B", "??"},  // C1 control codes are no characters
      {"ISO-8859-15", "caf\xE9 \xA4", "caf\x82 ?"},
      {"ANSI_X3.4-1968", "caf\xC3\xA9", "caf\x82"},  // the C locale takes UTF-8
      {"ANSI_X3.4-1968", "caf\xE9x", "caf?x"},
  };
  for (const SetCase& c : cases) {
    SetHostCharset(c.set);
    setenv("JOTTA_TEST_VALUE", c.host.c_str(), 1);
    EXPECT_EQ(GetEnvVar("JOTTA_TEST_VALUE"), c.cp437) << c.set;
    // The whole text goes in as one argument, so the tail must equal it with its inner blank kept
    // and nothing added in front.
    const char* argv[] = {"L.EXE", c.host.c_str()};
    SetCommandLine(2, argv);
    EXPECT_EQ(CommandTail(), c.cp437) << c.set;
  }
  struct NameCase {
    const char* set;
    std::string cp437;
    std::string host;
  };
  const NameCase names[] = {
      {"UTF-8", "caf\x82", "caf\xC3\xA9"},
      {"ANSI_X3.4-1968", "caf\x82", "caf\xC3\xA9"},  // the C locale names files as UTF-8 does
      {"ISO-8859-1", "caf\x82 \x81", "caf\xE9 \xFC"},
      {"ISO-8859-15", "caf\x82", "caf\xE9"},
      {"ISO-8859-1", "\xCD", "\xCD"},  // a frame the set lacks keeps its byte
  };
  // Each pair is checked both ways, so a name sent to the host must come back as the same DOS
  // bytes; a question mark in place of CD would break that.
  for (const NameCase& c : names) {
    SetHostCharset(c.set);
    EXPECT_EQ(ToHostText(c.cp437), c.host) << c.set;
    EXPECT_EQ(FromHostText(c.host), c.cp437) << c.set;
  }
  unsetenv("JOTTA_TEST_VALUE");
  // The character set and command line outlive the test, so both are set again for whatever runs
  // next.
  SetHostUtf8(true);
  const char* none[] = {"L.EXE"};
  SetCommandLine(1, none);
}

TEST(Environment, TheProgramsNameSetsItsFace) {
  struct FaceCase {
    const char* argv0;
    bool host;
    const char* name;
  };
  // The folder is dropped and the name's case kept. An extension of EXE or COM, in either case,
  // gives the DOS face; plain "EXE" has no dot and counts as a host name, while an empty name does
  // not.
  const FaceCase cases[] = {
      {"JOTTA.EXE", false, "JOTTA.EXE"},
      {"/usr/lib/jotta/dos/L.EXE", false, "L.EXE"},
      {"./command.com", false, "command.com"},
      {"jotta", true, "jotta"},
      {"/usr/bin/jl", true, "jl"},
      {"jotta-view", true, "jotta-view"},
      {"EXE", true, "EXE"},
      {"", false, ""},
  };
  for (const FaceCase& test : cases) {
    const char* argv[] = {test.argv0};
    SetCommandLine(1, argv);
    EXPECT_EQ(HostFace(), test.host) << test.argv0;
    EXPECT_EQ(HostProgramName(), test.name) << test.argv0;
  }
  // The last case leaves an empty program name behind, so a DOS name is set again.
  const char* dos[] = {"JOTTA.EXE"};
  SetCommandLine(1, dos);
}

}  // namespace
