// SPDX-License-Identifier: MIT
// The output buffer: the bytes for the terminal gathered in one fixed buffer, so that a frame
// goes out in one write.
#pragma once

#include <cstddef>
#include <string_view>

// A fixed buffer of bytes for the terminal; a frame that outgrows it is written in parts.
class TerminalOutput {
 public:
  static constexpr std::size_t Capacity = 48 * 1024;
  explicit TerminalOutput(int fd) : fd_(fd) {}
  void Append(std::string_view bytes);
  void Append(char c);
  void AppendNumber(int value);
  std::string_view View() const { return {data_, length_}; }
  // Writes what is held (to the descriptor; -1 keeps it for a test) and empties the buffer.
  void Flush();
  void Clear() { length_ = 0; }
  // Drops what was appended after the first `length` bytes.
  void Truncate(std::size_t length) { length_ = length < length_ ? length : length_; }

 private:
  int fd_;
  std::size_t length_ = 0;
  char data_[Capacity];
};
