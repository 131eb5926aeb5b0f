// SPDX-License-Identifier: MIT
// The one decimal reader: digits at the start of a text, a whole text, digits typed one by
// one; every number held at its limit, never overflowing.
#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "host/dos/decimal.h"

namespace {

// As a limit this leaves no headroom in the type, so a reader that adds a digit before checking
// would overflow on the 23 nines below.
constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();

TEST(Decimal, DigitsAtTheStart) {
  struct Case {
    std::string_view text;
    std::int64_t limit;
    // Counts the whole run of digits, leading zeros and those past the limit included: "0007"
    // gives 4.
    std::size_t digits;
    std::int64_t value;
    // Set only above the limit, not at it: with 255, "255;" is not over, while "256;" is over and
    // its value is held at 255.
    bool over;
  };
  const Case cases[] = {
      {"", 255, 0, 0, false},        {"x1", 255, 0, 0, false},      {"65;10;5M", 255, 2, 65, false},
      {"255;", 255, 3, 255, false},  {"256;", 255, 3, 255, true},   {"0007", 255, 4, 7, false},
      {"99999999999999999999999", Max, 23, Max, true},             {"9223372036854775807", Max, 19, Max, false},
      {"7", 5, 1, 5, true},          {"00", 0, 2, 0, false},        {"1", 0, 1, 0, true},
  };
  for (const Case& c : cases) {
    const Decimal number = ReadDecimal(c.text, c.limit);
    EXPECT_EQ(number.digits, c.digits) << c.text;
    EXPECT_EQ(number.value, c.value) << c.text;
    EXPECT_EQ(number.over, c.over) << c.text;
  }
}

TEST(Decimal, WholeTexts) {
  struct Case {
    std::string_view text;
    bool taken;
    std::int64_t value;
  };
  // ESCDELAY's range, 0 to 10000.
  const Case cases[] = {{"0", true, 0},     {"25", true, 25},     {"10000", true, 10000}, {"10001", false, -1},
                        {"", false, -1},    {"12ms", false, -1},  {"-5", false, -1},      {" 5", false, -1},
                        {"000000000000000000000000050", true, 50}};
  for (const Case& c : cases) {
    // No accepted text gives -1, so the check below shows that a refused text leaves the caller's
    // value untouched.
    std::int64_t value = -1;
    EXPECT_EQ(ReadWholeDecimal(c.text, 10000, value), c.taken) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(Decimal, DigitsTypedOneByOne) {
  // Here -1 means nothing typed yet; the first digit replaces it, so "042" goes 0, 4, 42.
  std::int64_t value = -1;
  for (char c : std::string_view("042")) value = AppendDecimalDigit(value, c, 1000);
  EXPECT_EQ(value, 42);
  // Typing continues from 42: 429, 4299, 42999, then the next nine would pass 99999 and the value
  // stays there.
  for (char c : std::string_view("99999999999999999999999")) value = AppendDecimalDigit(value, c, 99999);
  EXPECT_EQ(value, 99999);
}

}  // namespace
