// SPDX-License-Identifier: MIT
#include "host/dos/decimal.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether value * 10 + d passes `limit` (asked without computing it, so nothing overflows).
bool Passes(std::int64_t value, int d, std::int64_t limit) { return limit - d < 0 || value > (limit - d) / 10; }

}  // namespace

// A negative `value` starts again from 0, so the first digit typed stands alone.
std::int64_t AppendDecimalDigit(std::int64_t value, char digit, std::int64_t limit) {
  if (value < 0) value = 0;
  const int d = digit - '0';
  // With limit 255 and value 25, the digit 5 gives 255, since 25 is not above (255 - 5) / 10 = 25.
  // The digit 6 passes, since (255 - 6) / 10 = 24, and the limit comes back instead.
  return Passes(value, d, limit) ? limit : value * 10 + d;
}

Decimal ReadDecimal(std::string_view text, std::int64_t limit) {
  Decimal number;
  for (char c : text) {
    if (!IsDigit(c)) break;
    ++number.digits;
    // Noted apart from the value, because a text that says exactly the limit ends on the same
    // number.
    if (Passes(number.value, c - '0', limit)) number.over = true;
    number.value = AppendDecimalDigit(number.value, c, limit);
  }
  return number;
}

bool ReadWholeDecimal(std::string_view text, std::int64_t limit, std::int64_t& value) {
  const Decimal number = ReadDecimal(text, limit);
  // A count short of the text's size means a character that is no digit stopped the reading: "12a"
  // gives 2 of 3.
  if (number.digits == 0 || number.digits != text.size() || number.over) return false;
  value = number.value;
  return true;
}
