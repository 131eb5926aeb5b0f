// SPDX-License-Identifier: MIT
#include "screen/screen_writer.h"

#include <iterator>

#include "host/dos/codepage.h"
#include "host/dos/environment.h"
#include "host/terminal/screen_model.h"

namespace {

// Draws text, blank areas and boxes by storing character and attribute bytes in the cells of
// Screen(). WriteAt, ClearArea and DrawBox work out an attribute and the text to show, and
// WriteCells stores it one cell at a time through CellAt, which turns away positions outside the
// cells. That bound is the whole cell array and not the row, so callers keep text within its row
// themselves. WriteCharacters and WriteAttribute change one half of a cell and leave the other.
// The three storing loops read retraceWait from the state that InitScreen sets.
struct BoxCharacters {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// A row's position is the style number BoxFor looks up, and its values follow the field order of
// BoxCharacters. A row added at the end takes its number away from the styles that stand for a
// character.
constexpr BoxCharacters BoxStyles[] = {
    {32, 32, 32, 32, 32, 32},
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
};

BoxCharacters BoxFor(std::uint16_t boxStyle) {
  if (boxStyle < std::size(BoxStyles)) return BoxStyles[boxStyle];
  // A style past the table is itself the character: its low byte serves for corners and sides
  // alike, so style 42 draws the whole box in character 42.
  const auto c = static_cast<std::uint8_t>(boxStyle & 0xFF);
  return {c, c, c, c, c, c};
}

// A terminal has no display retrace; the branch that would wait for one is kept so that
// every store goes through the same path whatever InitScreen chose.
void AwaitRetrace() {}

// The cell a store at (column, row) plus `offset` characters lands in, or nullptr when that
// lies outside the screen's cells (2,000 of them at 80 by 25).
Cell* CellAt(int column, int row, int offset) {
  const int index = CellIndex(column, row) + offset;
  if (index < 0 || index >= Screen().cells.Size()) return nullptr;
  return &Screen().cells[index];
}

// Gives a view into the caller's text, not a copy; shorter text comes back whole, since substr
// stops at the end.
std::string_view FirstEighty(std::string_view text) { return text.substr(0, ScreenColumns); }

void WriteOne(int column, int row, std::uint8_t attribute, char character) {
  WriteCells(column, row, attribute, std::string_view(&character, 1));
}

}  // namespace

ScreenWriterState& ScreenWriter() {
  static ScreenWriterState state;
  return state;
}

std::uint8_t MakeAttr(unsigned foreground, unsigned background) {
  // The background goes in the high four bits, the foreground in the low four: foreground 7 on
  // background 1 gives 0x17. A foreground above 15 would reach into the background's bits.
  return static_cast<std::uint8_t>(((background * 16U) | foreground) & 0xFFU);
}

void WriteCells(int column, int row, std::uint8_t attribute, std::string_view text) {
  const bool wait = ScreenWriter().retraceWait;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (wait) AwaitRetrace();
    Cell* cell = CellAt(column, row, static_cast<int>(i));
    // Goes on instead of stopping, because text that starts before the first cell can still reach
    // the screen with its later characters.
    if (cell == nullptr) continue;
    cell->character = static_cast<std::uint8_t>(text[i]);
    cell->attribute = attribute;
  }
}

void WriteAt(int column, int row, unsigned foreground, unsigned background, std::string_view text) {
  WriteCells(column, row, MakeAttr(foreground, background), FirstEighty(text));
}

void WriteCentred(int row, unsigned foreground, unsigned background, std::string_view text) {
  const std::string_view cut = FirstEighty(text);
  // Half the length is rounded down, so texts of 10 and of 11 characters both start at column 35.
  const int column = 40 - static_cast<int>(cut.size() / 2);
  WriteAt(column, row, foreground, background, cut);
}

Text80 Replicate(std::uint8_t count, char character) {
  // A count above the screen's width is not cut to it but gives a single character: 80 gives 80
  // copies, 81 gives one. ClearArea and DrawBox depend on this for their widths.
  const int copies = count > ScreenColumns ? 1 : count;
  Text80 result;
  for (int i = 0; i < copies; ++i) result.Append(character);
  return result;
}

void ClearArea(int left, int top, int right, int bottom, unsigned foreground, unsigned background) {
  // Without this limit, an area from column 1 to 90 would have width 90, and Replicate would give
  // one blank instead of a full row.
  if (right > ScreenColumns) right = ScreenColumns;
  const std::uint8_t attribute = MakeAttr(foreground, background);
  // The width is worked out in 8 bits, as the PC did.
  const auto width = static_cast<std::uint8_t>(right - left + 1);
  // Columns 1 to 10 give ten blanks. With right one less than left the width is 0 and nothing is
  // written; one less again wraps to 255, for which Replicate gives one blank.
  const Text80 blanks = Replicate(width, ' ');
  for (int row = top; row <= bottom; ++row) WriteCells(left, row, attribute, blanks);
}

void DrawBox(int left, int top, int right, int bottom, unsigned foreground, unsigned background,
             std::uint16_t boxStyle) {
  const BoxCharacters box = BoxFor(boxStyle);
  const std::uint8_t attribute = MakeAttr(foreground, background);
  // The columns between the corners: left 1 and right 10 leave 8. With the corners side by side it
  // is 0, and the edge is empty.
  const auto inner = static_cast<std::uint8_t>(right - left - 1);
  const Text80 edge = Replicate(inner, static_cast<char>(box.horizontal));
  const auto vertical = static_cast<char>(box.vertical);

  WriteOne(left, top, attribute, static_cast<char>(box.topLeft));
  WriteCells(left + 1, top, attribute, edge);
  WriteOne(right, top, attribute, static_cast<char>(box.topRight));
  // The corner rows are left out here, so the sides do not overwrite them; a box two rows high has
  // no side rows.
  for (int row = top + 1; row <= bottom - 1; ++row) {
    WriteOne(left, row, attribute, vertical);
    WriteOne(right, row, attribute, vertical);
  }
  WriteOne(left, bottom, attribute, static_cast<char>(box.bottomLeft));
  WriteCells(left + 1, bottom, attribute, edge);
  WriteOne(right, bottom, attribute, static_cast<char>(box.bottomRight));
}

void DrawPanel(int left, int top, int right, int bottom, unsigned foreground, unsigned background,
               std::uint16_t boxStyle) {
  DrawBox(left, top, right, bottom, foreground, background, boxStyle);
  // Clears one cell inside the frame on each side, so the frame just drawn stays: a panel over
  // columns 1 to 10 blanks 2 to 9.
  ClearArea(left + 1, top + 1, right - 1, bottom - 1, foreground, background);
}

void InitScreen() {
  ScreenWriterState& state = ScreenWriter();
  Text255 video = GetEnvVar("JOTTA_VIDEO");
  // Upper-cased first, so that "mono" and "Mono" match as well; the comparison below takes the
  // whole value, and other text selects 0xB800.
  for (std::size_t i = 0; i < video.Length(); ++i) video.Set(i, AsciiUpper(video[i]));
  state.videoSegment = video == std::string_view("MONO") ? 0xB000 : 0xB800;
  state.retraceWait = false;
}

void WriteCharacters(int column, int row, std::string_view text) {
  const bool wait = ScreenWriter().retraceWait;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (wait) AwaitRetrace();
    Cell* cell = CellAt(column, row, static_cast<int>(i));
    // The attribute is left alone, so new text takes on the colours already in the cells.
    if (cell != nullptr) cell->character = static_cast<std::uint8_t>(text[i]);
  }
}

void WriteAttribute(int column, int row, std::uint8_t attribute, int count) {
  const bool wait = ScreenWriter().retraceWait;
  // Recolours what is shown without touching its characters; a count of zero or less changes
  // nothing.
  for (int i = 0; i < count; ++i) {
    if (wait) AwaitRetrace();
    Cell* cell = CellAt(column, row, i);
    if (cell != nullptr) cell->attribute = attribute;
  }
}
