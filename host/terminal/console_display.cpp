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

// The mouse reports asked for: presses (the wheel's notches among them) in the SGR form.
constexpr std::string_view WheelReportsOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view WheelReportsOff = "\x1b[?1006l\x1b[?1000l";

}  // namespace

// ---------------------------------------------------------------------------------------
// The screen

void ScreenDisplay::Take() {
  front_.valid = false;
  presentedValid_ = false;
}

// Brings the front buffer up to the model into the output buffer, without writing it.
void ScreenDisplay::Render() {
  int columns = screen_.columns;
  int rows = screen_.rows;
  TerminalSize(columns, rows);
  bool handedBack = false;
  if (TakeRedraw(&handedBack)) {
    front_.valid = false;
    resized_ = true;
    // A stop left the alternate screen and the mouse reports: they are taken again.
    if (handedBack) onAlternate_ = wheelOn_ = false;
  }
  const TerminalCaps& caps = Caps();
  if (alternate_ && !onAlternate_ && !caps.enterScreen.Empty()) {
    out_.Append(caps.enterScreen.View());
    onAlternate_ = true;
    front_.valid = false;
  }
  if (wheel_ && !wheelOn_ && reading_) {
    out_.Append(WheelReportsOn);
    wheelOn_ = true;
  }
  RenderFrame(screen_, front_, caps, columns, rows, out_);
  presented_ = screen_.cells;
  presentedValid_ = true;
}

void ScreenDisplay::Present(bool) {
  InstallTerminalSignals();
  Render();
  out_.Flush();
  const std::size_t written = out_.View().size();
  AppendHandBack(front_, out_);
  AppendLeaving();
  KeepHandBackForSignals(out_, written);
}

void ScreenDisplay::AppendLeaving() {
  if (wheelOn_) out_.Append(WheelReportsOff);
  if (onAlternate_) out_.Append(Caps().leaveScreen.View());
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
    AppendLeaving();
    onAlternate_ = wheelOn_ = reading_ = false;
    out_.Flush();
    SetSignalHandBack({});  // the child has the terminal now
  } else {
    front_.valid = false;  // what the child wrote is unknown: draw it all again
    presentedValid_ = false;
  }
}

void ScreenDisplay::HandBack() {
  // The last frame and the hand-back go out in one write.
  if (LastNonBlankRow(screen_) == 0) {
    AppendBlankEnding(front_, out_);
  } else {
    Render();
  }
  AppendHandBack(front_, out_);
  AppendLeaving();
  onAlternate_ = wheelOn_ = reading_ = false;
  out_.Flush();
  presentedValid_ = false;
}

void ScreenDisplay::StartsReading(bool typedAhead) {
  reading_ = true;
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
  if (TakeRedraw()) front_.valid = false;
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
