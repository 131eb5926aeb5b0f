// SPDX-License-Identifier: MIT
// The console's displays, one for each way its output reaches the terminal: lines (a pipe, a
// file, a terminal not taken yet: plain text where the writes go, no escape code ever), the
// screen (the model drawn by the renderer on a terminal that places its cursor) and plain
// rows (the model told as plain text on one that cannot). The console chooses one when it
// takes the terminal and asks it alone; each does what its mode needs and nothing for what
// it does not.
#pragma once

#include "host/terminal/output_buffer.h"
#include "host/terminal/plain_rows.h"
#include "host/terminal/renderer.h"
#include "host/terminal/screen_model.h"
#include "host/terminal/terminfo.h"

// What a display need not do is nothing by default.
class ConsoleDisplay {
 public:
  // True where the terminal shows the screen model (the screen, plain rows).
  virtual bool ShowsModel() const = 0;
  // The console takes the terminal: what it shows is unknown.
  virtual void Take() = 0;
  // Brings the terminal up to the model and writes it (`waitsForKey`: the program is about to
  // wait for a key, so the cursor must stand where the model has it). The bytes that would
  // hand the terminal back now go to the signal handlers.
  virtual void Present(bool waitsForKey) = 0;
  // Before an operation that can take time.
  virtual void BeforeSlowOperation() {}
  // Before (`before`) and after a program run as a child.
  virtual void AroundChild(bool /*before*/) {}
  // The last frame and the hand-back, written: the terminal as the program leaves it.
  virtual void HandBack() = 0;
  // Whether the plain text of a write goes out (`echo`: the echo of a typed key).
  virtual bool WritesPlainText(bool echo) const = 0;
  // A typed key was echoed on the model (`lineEnd`: and the cursor moved down a line).
  virtual void Echoed(bool /*lineEnd*/) {}
  // Keys are about to be read in raw mode; `typedAhead`: keys typed before were echoed by
  // the terminal itself.
  virtual void StartsReading(bool /*typedAhead*/) {}
  // A key was read from the terminal.
  virtual void KeyRead() {}
  // True once after the terminal was drawn afresh for a new size (or after a stop).
  virtual bool TakeResized() { return false; }
  // How many rows of the model the terminal shows.
  virtual int ShownRows() const = 0;
  // Ctrl-L: what the terminal shows is forgotten, and the next frame sends it all again.
  virtual void Redraw() {}
  // From now on the model is shown on the terminal's alternate screen where it has one
  // (`use`), or on its own screen; the hand-back leaves the alternate screen.
  virtual void UseAlternateScreen(bool /*use*/) {}

 protected:
  ~ConsoleDisplay() = default;
};

class LinesDisplay final : public ConsoleDisplay {
 public:
  explicit LinesDisplay(const ScreenModel& screen) : screen_(screen) {}
  bool ShowsModel() const override { return false; }
  void Take() override {}
  void Present(bool) override {}
  void HandBack() override {}
  bool WritesPlainText(bool) const override { return true; }
  int ShownRows() const override { return screen_.rows; }

 private:
  const ScreenModel& screen_;
};

// `caps`: the terminal's capabilities (nullptr: $TERM's, loaded when first drawn).
class ScreenDisplay final : public ConsoleDisplay {
 public:
  ScreenDisplay(const ScreenModel& screen, TerminalOutput& out, const TerminalCaps* caps = nullptr)
      : screen_(screen), out_(out), caps_(caps) {}
  bool ShowsModel() const override { return true; }
  void Take() override;
  void Present(bool waitsForKey) override;
  void BeforeSlowOperation() override;
  void AroundChild(bool before) override;
  void HandBack() override;
  bool WritesPlainText(bool) const override { return false; }
  void StartsReading(bool typedAhead) override;
  void KeyRead() override;
  bool TakeResized() override;
  int ShownRows() const override;
  void Redraw() override;
  void UseAlternateScreen(bool use) override;
  // The model takes the terminal's size: a terminal smaller than it is never said to be.
  void FollowTerminal() { front_.saysSmall = false; }

 private:
  void Render();
  const TerminalCaps& Caps() const;
  void EnterScreen();
  void LeaveScreen();
  const ScreenModel& screen_;
  TerminalOutput& out_;
  const TerminalCaps* caps_;
  bool alternate_ = false;    // the alternate screen was asked for
  bool taken_ = false;        // the terminal is taken (since Take, until HandBack)
  bool onAlternate_ = false;  // the terminal shows its alternate screen now
  FrontBuffer front_;
  // The cells as last presented: an operation that can take time presents only when they
  // changed since.
  CellPlane<Cell> presented_;
  bool presentedValid_ = false;
  bool resized_ = false;
};

class PlainRowsDisplay final : public ConsoleDisplay {
 public:
  PlainRowsDisplay(const ScreenModel& screen, TerminalOutput& out, bool utf8) : screen_(screen), out_(out), utf8_(utf8) {}
  bool ShowsModel() const override { return true; }
  void Take() override { front_.valid = false; }
  void Present(bool waitsForKey) override;
  void HandBack() override;  // (told at the waits for a key only, not before an operation)
  bool WritesPlainText(bool echo) const override { return echo; }
  void Echoed(bool lineEnd) override { PlainEchoTold(screen_, front_, lineEnd); }
  int ShownRows() const override { return screen_.rows; }
  void Redraw() override { front_.valid = false; }

 private:
  const ScreenModel& screen_;
  TerminalOutput& out_;
  bool utf8_;
  PlainFront front_;
};
