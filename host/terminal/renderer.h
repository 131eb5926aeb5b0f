// SPDX-License-Identifier: MIT
// The renderer: brings what an addressable terminal shows (the front buffer) up to the screen
// model, sending only the cells that changed and a colour code only when the colour changes,
// and hands the terminal back after the last frame or to a program about to run.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/terminal/looks.h"
#include "host/terminal/output_buffer.h"
#include "host/terminal/screen_model.h"
#include "host/terminal/terminfo.h"

// A cell as the terminal shows it.
struct ShownCell {
  std::uint8_t character = ' ';
  std::uint16_t look = DefaultLook;
  bool operator==(const ShownCell&) const = default;
};

// What the terminal shows now, as far as the renderer knows it. The terminal shows a window
// of the model (the view) at its top-left: the model's cell (viewColumn + c, viewRow + r) at
// the terminal's (c, r). The view is at most the model's size, so `cells`, in the terminal's
// own columns and rows, is numbered like the model's cells (row by row, modelColumns a row).
struct FrontBuffer {
  enum class Notice { NotYet, Showing, Said };
  CellPlane<ShownCell> cells{ScreenCells};
  int modelColumns = ScreenColumns;  // the size of the model last drawn
  int modelRows = ScreenRows;
  bool valid = false;         // false: the terminal's content is unknown (clear it first)
  int cursorColumn = 0;       // the terminal's cursor, 0 when unknown
  int cursorRow = 0;
  int look = -1;              // the look its last colour code set, -1 when unknown
  bool cursorVisible = true;
  int columns = 0;            // the terminal's size when the frame was drawn
  int rows = 0;
  int viewColumn = 0;         // the view: model columns and rows before its first
  int viewRow = 0;
  // The message of a terminal smaller than the model (an 80x25 one: than 80x24) is said once: it stands on the terminal's
  // last row from the first small frame until a key has been read after it.
  Notice notice = Notice::NotYet;
  bool noticeOnScreen = false;
  bool altEnabled = false;    // enableAlt was sent since the terminal was last cleared
  // False for a model that takes the terminal's size whenever it changes: a terminal
  // smaller than it for a moment is never said to be small.
  bool saysSmall = true;
};

// The message for a terminal of `columns`: the longest form that fits in one column less
// than its width (so that it never wraps or scrolls); empty when none fits.
std::string_view SmallTerminalMessage(int columns);

// How many rows of the model (the one last drawn, as `front` says; 80x25 before the first
// frame) a terminal of `columns` by `rows` shows in its view: all of them on one of as many
// rows or more (all 25 of an 80x25 model), one fewer on a terminal one row short (24 on an
// 80x24 one), and on a smaller one all of its rows but the last while the message stands
// there (from the first frame at that size until a key has been read after it, as `front`
// says), never fewer than one.
int ShownModelRows(const FrontBuffer& front, int columns, int rows);

// Brings the terminal (of `columns` by `rows`, any size from 1x1) from `front` to `screen`
// (a model of any size). A terminal at least as large as the model shows it whole at its top
// left; a smaller one shows the part of the model that holds the cursor (for an 80x25 model,
// an 80x24 terminal rows 1 to 24, or 2 to 25 while the cursor is on row 25), and says once
// that it is smaller than 80x24 when it is smaller than the model less its last row. Only cells
// of the model are ever read; only the terminal's cells within the view are ever written,
// besides the message's row.
void RenderFrame(const ScreenModel& screen, FrontBuffer& front, const TerminalCaps& caps, int columns, int rows,
                 TerminalOutput& out);
// A key has been read: a message that is showing has been seen, and its row goes back to
// the view at the next frame.
void SmallTerminalNoticeSeen(FrontBuffer& front);
// The bytes that hand the terminal back after the last frame: colours reset, cursor shown,
// the cursor on the row below the last one that shows something (at the top left when
// nothing shows). Only what `front` says is not so already is sent.
void AppendHandBack(const FrontBuffer& front, TerminalOutput& out);
// The program ends with a blank screen: the terminal is cleared in its own colours, so that
// it comes back as it looks without the program. The cursor is left at the top left.
void AppendBlankEnding(FrontBuffer& front, TerminalOutput& out);
// Hands the terminal to a program about to run: default colours, cursor shown. What it
// shows after the program is unknown (`front` is no longer valid).
void AppendChildHandOver(FrontBuffer& front, TerminalOutput& out);

// The fixed start of a frame that takes the terminal: colours reset, screen cleared.
constexpr std::string_view ClearSequence = "\x1b[0m\x1b[H\x1b[2J";
