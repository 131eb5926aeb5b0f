// SPDX-License-Identifier: MIT
// The manual's form: the installer prints it line by line, keeping 80 characters of each,
// and DOS tools read it as plain text, so every line must fit, end in CR LF and hold only
// printable code page 437 characters, with a form feed starting each page after the first.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadManual() {
  std::ifstream in(JOTTA_MANUAL_PATH, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Manual, PlainTextPrintableLineByLine) {
  std::string text = ReadManual();
  ASSERT_GT(text.size(), 1000u);
  ASSERT_TRUE(text.ends_with("\r\n"));

  std::vector<int> pageLines{0};
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(start, end - start);
    ++lineNumber;
    if (!line.empty() && line[0] == '\f') {
      pageLines.push_back(0);
      line.erase(0, 1);
    }
    ++pageLines.back();
    // The form feed counts against the 80 characters the printer step keeps.
    EXPECT_LE(end - start, 80u) << "line " << lineNumber;
    for (char c : line) {
      unsigned byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 32 && byte != 127) << "line " << lineNumber << " byte " << byte;
    }
    EXPECT_FALSE(line.ends_with(" ")) << "line " << lineNumber;
    start = end + 2;
  }

  EXPECT_EQ(pageLines.size(), 8u);
  for (std::size_t page = 0; page < pageLines.size(); ++page) {
    EXPECT_LE(pageLines[page], 62) << "page " << page + 1;
  }
}

}  // namespace
