// SPDX-License-Identifier: MIT
// Bounded texts: every text value of the programs has a fixed capacity in characters
// (single bytes of code page 437). Assigning or appending more keeps the first characters
// up to the capacity and drops the rest without a word; nothing ever writes past the end.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

template <std::size_t Capacity>
class BoundedText {
 public:
  static constexpr std::size_t capacity = Capacity;

  constexpr BoundedText() = default;
  constexpr BoundedText(std::string_view text) { Assign(text); }  // NOLINT: a cut, by design
  template <std::size_t Other>
  constexpr BoundedText(const BoundedText<Other>& text) { Assign(text.View()); }  // NOLINT

  constexpr void Assign(std::string_view text) {
    length_ = 0;
    Append(text);
  }
  constexpr void Append(std::string_view text) {
    for (char c : text) {
      if (length_ == Capacity) return;
      chars_[length_++] = c;
    }
  }
  constexpr void Append(char c) {
    if (length_ < Capacity) chars_[length_++] = c;
  }
  constexpr void Clear() { length_ = 0; }
  // Keeps at most the first `length` characters.
  constexpr void Truncate(std::size_t length) {
    if (length < length_) length_ = length;
  }
  constexpr void Set(std::size_t index, char c) {  // 0-based; outside the text does nothing
    if (index < length_) chars_[index] = c;
  }

  constexpr std::string_view View() const { return {chars_.data(), length_}; }
  constexpr operator std::string_view() const { return View(); }  // NOLINT
  constexpr std::size_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  // 0-based; outside the text gives the NUL character.
  constexpr char operator[](std::size_t index) const { return index < length_ ? chars_[index] : '\0'; }

  template <std::size_t Other>
  constexpr bool operator==(const BoundedText<Other>& other) const { return View() == other.View(); }
  constexpr bool operator==(std::string_view other) const { return View() == other; }

 private:
  std::array<char, Capacity> chars_{};
  std::size_t length_ = 0;
};

// Appends `value` in decimal, right-aligned in `width` places filled with `pad`; a number
// wider than `width` is never cut (only the text's capacity cuts).
template <std::size_t N>
constexpr void AppendNumber(BoundedText<N>& text, long value, int width = 0, char pad = ' ') {
  char digits[24];
  int count = 0;
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[count++] = '-';
  for (int i = count; i < width && text.Length() < N; ++i) text.Append(pad);
  while (count > 0) text.Append(digits[--count]);
}

using Text40 = BoundedText<40>;
using Text80 = BoundedText<80>;
using Text126 = BoundedText<126>;
using Text255 = BoundedText<255>;
