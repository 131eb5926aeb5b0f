// SPDX-License-Identifier: MIT
#include "host/terminal/console_display.h"

#include <cstddef>

#include "host/terminal/terminal_device.h"

namespace {

// The bytes appended to `out` after its first `written` (what a test's buffer keeps of what
// was written) hand the terminal back: they are the signal handlers' now, never written.
void KeepHandBackForSignals(TerminalOutput& out, std::size_t written) {
  SetSignalHandBack(out.View().substr(written));
  out.Truncate(written);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The screen

const TerminalCaps& ScreenDisplay::Caps() const { return caps_ != nullptr ? *caps_ : LoadTerminalCaps(); }

void ScreenDisplay::EnterScreen() {
  if (onAlternate_ || Caps().enterScreen.Empty()) return;
  out_.Append(Caps().enterScreen.View());
  onAlternate_ = true;
  front_.valid = false;
}

// Leaves the alternate screen in the terminal's own colours and with its cursor shown: the
// user's screen comes back as it was.
void ScreenDisplay::LeaveScreen() {
  if (!onAlternate_) return;
  if (front_.look != DefaultLook) out_.Append("\x1b[0m");
  if (!front_.cursorVisible) out_.Append("\x1b[?25h");
  out_.Append(Caps().leaveScreen.View());
  onAlternate_ = false;
  front_ = FrontBuffer{};
}

void ScreenDisplay::Take() {
  taken_ = true;
  front_.valid = false;
  presentedValid_ = false;
  if (alternate_) EnterScreen();
}

void ScreenDisplay::UseAlternateScreen(bool use) {
  alternate_ = use;
  if (!taken_) return;
  if (use) {
    EnterScreen();
  } else {
    LeaveScreen();
  }
  presentedValid_ = false;
}

void ScreenDisplay::Redraw() {
  front_.valid = false;
  presentedValid_ = false;
}

// Brings the front buffer up to the model into the output buffer, without writing it.
void ScreenDisplay::Render() {
  int columns = screen_.columns;
  int rows = screen_.rows;
  TerminalSize(columns, rows);
  const Retake retake = TakeRedraw();
  if (retake != Retake::None) {
    front_.valid = false;
    resized_ = true;
  }
  // A stop left the alternate screen: it is taken again.
  if (retake == Retake::Continued && onAlternate_) out_.Append(Caps().enterScreen.View());
  RenderFrame(screen_, front_, Caps(), columns, rows, out_);
  presented_ = screen_.cells;
  presentedValid_ = true;
}

void ScreenDisplay::Present(bool) {
  InstallTerminalSignals();
  Render();
  out_.Flush();
  const std::size_t written = out_.View().size();
  AppendHandBack(front_, out_);
  if (onAlternate_) out_.Append(Caps().leaveScreen.View());
  KeepHandBackForSignals(out_, written);
}

// The terminal shows what the model holds, unless no cell changed since it was last brought
// up to date (a cursor that moved alone waits for the next frame).
void ScreenDisplay::BeforeSlowOperation() {
  if (presentedValid_ && presented_ == screen_.cells) return;
  Present(false);
}

void ScreenDisplay::AroundChild(bool before) {
  if (before) {
    Present(false);
    AppendChildHandOver(front_, out_);
    out_.Flush();
    SetSignalHandBack({});  // the child has the terminal now
  } else {
    front_.valid = false;  // what the child wrote is unknown: draw it all again
    presentedValid_ = false;
  }
}

void ScreenDisplay::HandBack() {
  taken_ = false;
  if (onAlternate_) {
    // The user's screen comes back as it was: nothing of the last frame stays.
    LeaveScreen();
    out_.Flush();
    presentedValid_ = false;
    return;
  }
  // The last frame and the hand-back go out in one write.
  if (LastNonBlankRow(screen_) == 0) {
    AppendBlankEnding(front_, out_);
  } else {
    Render();
  }
  AppendHandBack(front_, out_);
  out_.Flush();
  presentedValid_ = false;
}

void ScreenDisplay::StartsReading(bool typedAhead) {
  if (typedAhead) front_.valid = false;  // what the terminal shows is unknown now
}

void ScreenDisplay::KeyRead() { SmallTerminalNoticeSeen(front_); }

bool ScreenDisplay::TakeResized() {
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

int ScreenDisplay::ShownRows() const {
  int columns = screen_.columns;
  int rows = screen_.rows;
  if (!TerminalSize(columns, rows)) return screen_.rows;
  return ShownModelRows(front_, columns, rows);
}

// ---------------------------------------------------------------------------------------
// Plain rows

void PlainRowsDisplay::Present(bool waitsForKey) {
  InstallTerminalSignals();
  if (TakeRedraw() != Retake::None) front_.valid = false;
  RenderPlainRows(screen_, front_, utf8_, waitsForKey, out_);
  out_.Flush();
  const std::size_t written = out_.View().size();
  AppendPlainHandBack(front_, out_);
  KeepHandBackForSignals(out_, written);
}

void PlainRowsDisplay::HandBack() {
  RenderPlainRows(screen_, front_, utf8_, false, out_);
  AppendPlainHandBack(front_, out_);
  out_.Flush();
}
