// SPDX-License-Identifier: MIT
// The renderer over any model, any terminal size from 1x1 to 1000x1000 and any resize. The
// first byte chooses the terminal's abilities (bit 0 bce, 1 ech, 2 a safe last cell, 3
// UTF-8, 4 an alternate set, 5 and 6 the colours) and, with bit 7, a model of a size the
// next bytes give instead of 80x25 (up to 300x120, large ones seldom); the rest is a program of steps: store a
// cell, blank rows, move the cursor, show or hide it, resize, take the message as seen, draw
// a frame; at the end the terminal is handed back.
//
// Properties (checked on a small terminal, tests/support/terminal_emulator.h, wherever the
// terminal is at most 200x200; the renderer runs at every size): every byte sent is
// understood; the terminal shows exactly the view of the model, with the cursor on its cell;
// nothing outside the view is ever written but the message, which fits the width; the
// hand-back leaves the terminal's own colours and a visible cursor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/terminal/renderer.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/terminal_emulator.h"

namespace {

constexpr int EmulatedCells = 200 * 200;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Number(int low, int high) {
    const int upper = Byte() << 8;  // (in two steps: the order of the two reads is fixed)
    const int value = upper | Byte();
    return low + value % (high - low + 1);
  }
  // From low to high, but seldom far above low: the fourth power of an even draw. A model's
  // frame costs as many cells as it has, so that its sides drawn so keep the cost of an
  // input near that of one over the 80x25 model, and large models still come.
  int Skewed(int low, int high) {
    const std::int64_t draw = Number(0, 4095);
    return low + static_cast<int>((high - low) * (draw * draw * draw * draw) / (std::int64_t{4095} * 4095 * 4095 * 4095));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Check {
  TerminalCaps caps;
  std::unique_ptr<ScreenModel> screen = std::make_unique<ScreenModel>();
  std::unique_ptr<FrontBuffer> front = std::make_unique<FrontBuffer>();
  std::unique_ptr<TerminalOutput> out = std::make_unique<TerminalOutput>(-1);
  std::unique_ptr<TerminalEmulator> terminal;
  int columns = 80;
  int rows = 25;

  // A resize, as the console learns of it (SIGWINCH): what the terminal kept is unknown, so
  // the next frame draws all again.
  void Resize(int newColumns, int newRows) {
    columns = newColumns;
    rows = newRows;
    front->valid = false;
    if (columns * rows > EmulatedCells) {
      terminal.reset();
    } else if (terminal) {
      terminal->Resize(columns, rows);
    } else {
      terminal = std::make_unique<TerminalEmulator>(columns, rows, caps.backColourErase, caps.lastCellSafe, caps.utf8);
    }
  }

  void Frame() {
    out->Clear();
    RenderFrame(*screen, *front, caps, columns, rows, *out);
    FuzzCheck(out->View().size() < TerminalOutput::Capacity, "a frame fits its buffer");
    const bool notice = front->notice == FrontBuffer::Notice::Showing;
    const int viewColumns = std::min(columns, screen->columns);
    const int viewRows = std::min(rows - (notice ? 1 : 0), screen->rows);
    FuzzCheck(viewRows >= 1, "the view has a row");
    FuzzCheck(viewRows == ShownModelRows(*front, columns, rows), "the view is as many rows as said");
    const int shownColumn = screen->cursorColumn - front->viewColumn;
    const int shownRow = screen->cursorRow - front->viewRow;
    FuzzCheck(shownColumn >= 1 && shownColumn <= viewColumns && shownRow >= 1 && shownRow <= viewRows,
              "the cursor's cell is in the view");
    FuzzCheck(front->viewColumn >= 0 && front->viewColumn + viewColumns <= screen->columns && front->viewRow >= 0 &&
                  front->viewRow + viewRows <= screen->rows,
              "the view lies within the model");
    if (notice) FuzzCheck(static_cast<int>(SmallTerminalMessage(columns).size()) <= columns - 1, "the message fits");
    if (!terminal) return;
    terminal->Feed(out->View());
    FuzzCheck(terminal->Errors().empty(), "every byte sent is understood");
    FuzzCheck(terminal->CursorColumn() == shownColumn && terminal->CursorRow() == shownRow, "the cursor is on its cell");
    for (int row = 1; row <= rows; ++row) {
      if (notice && row == rows) continue;
      const int lastColumn = row <= viewRows ? viewColumns : 0;
      for (int column = 1; column <= columns; ++column) {
        const TerminalEmulator::Cell& shown = terminal->At(column, row);
        if (column > lastColumn) {
          FuzzCheck(shown == TerminalEmulator::Cell{}, "nothing outside the view is written");
          continue;
        }
        if (!caps.lastCellSafe && column == columns && row == rows) continue;
        const Cell& cell = screen->cells[ModelIndex(*screen, column + front->viewColumn, row + front->viewRow)];
        static constexpr int Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        if (caps.colours == TerminalCaps::Colours::Sixteen) {
          FuzzCheck(shown.background == Ansi[(cell.attribute >> 4) & 7], "every cell in its own background");
          if (cell.character != ' ' && cell.character != 0) {
            const int foreground = cell.attribute & 0x0F;
            FuzzCheck(shown.foreground == Ansi[foreground & 7] + (foreground >= 8 ? 8 : 0), "and its own foreground");
          }
        }
        if (cell.character >= 33 && cell.character < 127) {
          FuzzCheck(shown.character == cell.character, "every character where the model has it");
        }
      }
    }
  }

  void HandBack() {
    out->Clear();
    AppendHandBack(*front, *out);
    if (!terminal) return;
    terminal->Feed(out->View());
    FuzzCheck(terminal->Errors().empty(), "the hand-back is understood");
    FuzzCheck(terminal->DefaultAttributes() && terminal->CursorVisible(), "the hand-back gives the terminal's own");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Input input(data, size);
  Check check;
  const std::uint8_t abilities = input.Byte();
  check.caps.backColourErase = (abilities & 1) != 0;
  check.caps.eraseCharacters = (abilities & 2) != 0;
  check.caps.lastCellSafe = (abilities & 4) != 0;
  check.caps.utf8 = (abilities & 8) != 0;
  if ((abilities & 16) != 0) {
    check.caps.enterAlt.Assign("\x1b(0");
    check.caps.leaveAlt.Assign("\x1b(B");
    for (char c : std::string_view("ajklmnqtuvwx")) check.caps.altCharacter[static_cast<unsigned char>(c)] = c;
  }
  static constexpr TerminalCaps::Colours Colours[] = {TerminalCaps::Colours::Sixteen, TerminalCaps::Colours::Eight,
                                                       TerminalCaps::Colours::None, TerminalCaps::Colours::Sixteen};
  check.caps.colours = Colours[(abilities >> 5) & 3];
  if ((abilities & 128) != 0) {
    const int modelColumns = input.Skewed(1, 300);
    check.screen = std::make_unique<ScreenModel>(modelColumns, input.Skewed(1, 120));
  }
  ScreenModel& screen = *check.screen;
  const int columns = input.Number(1, 100);
  check.Resize(columns, input.Number(1, 40));
  while (!input.Empty()) {
    switch (input.Byte() % 7) {
      case 0: {
        const int at = input.Number(0, screen.columns * screen.rows - 1);
        screen.cells[at] = Cell{input.Byte(), input.Byte()};
        break;
      }
      case 1: {
        const int top = input.Number(1, screen.rows);
        const int bottom = std::min(screen.rows, top + input.Byte() % 8);
        const std::uint8_t attribute = input.Byte();
        for (int row = top; row <= bottom; ++row) {
          for (int column = 1; column <= screen.columns; ++column) screen.cells[ModelIndex(screen, column, row)] = Cell{' ', attribute};
        }
        break;
      }
      case 2:
        screen.cursorColumn = input.Number(1, screen.columns);
        screen.cursorRow = input.Number(1, screen.rows);
        break;
      case 3:
        screen.cursorVisible = !screen.cursorVisible;
        break;
      case 4: {
        const int newColumns = input.Number(1, 1000);
        check.Resize(newColumns, input.Number(1, 1000));
        break;
      }
      case 5:
        SmallTerminalNoticeSeen(*check.front);
        break;
      default:
        check.Frame();
        break;
    }
  }
  check.Frame();
  check.HandBack();
  return 0;
}
