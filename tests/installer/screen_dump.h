// SPDX-License-Identifier: MIT
// Screen snapshots for the installer's tests: a copy of the screen model (cells, cursor,
// console colours), taken in this process or at the moment a run of the installer ends, and
// its text form, compared with golden files under tests/installer/golden/; and the cell
// attributes the installer paints with.
//
// A golden file holds the 25 rows as screen glyphs between bars, then the attribute plane
// (two hex digits a cell), then the console colours. Run with JOTTA_UPDATE_GOLDEN=1 to
// write the files afresh from what the screens show now; read every change before keeping it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/terminal/screen_model.h"

// Cell attributes: background in the high four bits, foreground in the low four.
constexpr std::uint8_t WhiteOnBlue = 0x1F;
constexpr std::uint8_t GreenOnBlue = 0x12;
constexpr std::uint8_t RedOnBlue = 0x14;
constexpr std::uint8_t WhiteOnBlack = 0x0F;
constexpr std::uint8_t RedOnBlack = 0x04;

struct ScreenSnapshot {
  Cell cells[ScreenCells];
  int cursorColumn = 1;
  int cursorRow = 1;
  int textColour = 0;
  int background = 0;

  const Cell& At(int column, int row) const { return cells[CellIndex(column, row)]; }
  // The characters from (column, row) on, `length` of them, as stored.
  std::string Text(int column, int row, std::size_t length) const;
  // The characters of a whole row, as stored.
  std::string Row(int row) const { return Text(1, row, ScreenColumns); }
};

ScreenSnapshot TakeSnapshot();

// A fresh console with no keys fed: the model blank in light grey on black, cursor home.
void ResetScreen();

// The golden text form: glyph rows, attribute plane and console colours (not the cursor,
// which tests check where it matters).
std::string RenderScreen(const ScreenSnapshot& screen);

::testing::AssertionResult MatchesGolden(const ScreenSnapshot& screen, std::string_view name);

// Feeds the keys and runs `body` in a child process, which must end the program with exit
// code `code`; `ended` gets the screen as it stood when the program ended. False, and a
// failure, where the child left no screen (`ended` is then left as it was).
bool RunInChild(std::string_view keys, const std::function<void()>& body, int code, ScreenSnapshot& ended);

// RunInChild with exit code 0; afterwards this process's screen is reset, and a child that
// left no screen gives that blank one.
ScreenSnapshot RunUntilExit(std::string_view keys, void (*body)());

// Expects every cell from (column, row) on to hold `text` with `attribute`.
::testing::AssertionResult ShowsText(const ScreenSnapshot& screen, int column, int row, std::string_view text,
                                     std::uint8_t attribute);
