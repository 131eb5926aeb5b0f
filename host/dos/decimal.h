// SPDX-License-Identifier: MIT
// Decimal numbers written in text (an environment value, a key's sequence, a command-line
// word, digits typed one by one): the one reader of them. A number is held at its limit,
// never past it, so no text of digits can overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Decimal {
  std::size_t digits = 0;  // how many digits were read from the start of the text
  std::int64_t value = 0;  // their value, held at the limit
  bool over = false;       // the digits said more than the limit
};

// The decimal digits at the start of `text`, up to the first that is none; `limit` >= 0.
Decimal ReadDecimal(std::string_view text, std::int64_t limit);

// The whole of `text` as a number from 0 to `limit`: false when it is empty, holds anything
// but digits, or says more than `limit` (`value` is left as it was then).
bool ReadWholeDecimal(std::string_view text, std::int64_t limit, std::int64_t& value);

// One more digit ('0' to '9') typed behind `value` (below 0: none typed yet), held at `limit`.
std::int64_t AppendDecimalDigit(std::int64_t value, char digit, std::int64_t limit);
